// Many files in one process: the batch forms of info, analyse and convert.
//
// The work of each file runs on one of `jobs` threads; each thread has its
// own document, so the files share nothing but the output. Lines reach
// standard output whole and in the order the files were given, so a batch
// run's output does not depend on the number of jobs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "JsonText.h"

// True when the arguments ask for the batch form: more than `singleFiles`
// positional arguments, or --jobs.
bool IsBatch(const TParsedArgs& a, size_t singleFiles);

// --jobs N (at least 1); the machine's cores when absent.
unsigned BatchJobs(const TParsedArgs& a);

// What one file gave: the members of its JSON line after "file" (", "-joined
// `"key": value` pairs, may be empty), and whether it was skipped.
struct TBatchItem {
  std::string fields;
  bool skipped = false;
};

// Runs `work` on every file of `files` on `jobs` threads. Each file's line
// is {"file": NAME, FIELDS} on standard output; a file whose work throws
// gets {"file": NAME, "error": MESSAGE} there and a "pagorin-cli: " line
// naming the file on standard error, and the others go on. When standard
// error is a terminal a progress line is kept on it. Returns 1 when any
// file failed, else 0.
int RunBatch(const std::vector<std::string>& files, unsigned jobs,
             const std::function<TBatchItem(const std::string& file)>& work);

// The rule of analyse --skip-existing: both list files of page `page` of
// `file` exist and neither is older than the file.
bool ListsUpToDate(const std::string& file, int32_t page);
