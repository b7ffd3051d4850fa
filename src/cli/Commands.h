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

int CmdPseudoText(const TArgs& args);
int CmdKeys(const TArgs& args);
// The entry of `verb` in the general usage text as a usage of its own
// ("usage: pagorin-cli VERB ..." and its continuation lines); "" when the
// text has no such entry.
std::string CommandUsage(const std::string& usage, const std::string& verb);
