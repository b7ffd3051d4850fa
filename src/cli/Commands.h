// The sub-commands of pagorin-cli. Each returns the exit code: 0 success,
// 1 a file could not be read or written, 2 a usage error.
#pragma once

#include <string>
#include <vector>

using TArgs = std::vector<std::string>;

int CmdInfo(const TArgs& args);
int CmdDump(const TArgs& args);
int CmdConvert(const TArgs& args);
int CmdAnalyse(const TArgs& args);
int CmdSample(const TArgs& args);
int CmdEdit(const TArgs& args);
int CmdComment(const TArgs& args);

// Prints "pagorin-cli: <message>" to stderr and returns `code`.
int CliFail(const std::string& message, int code);
