#include "Batch.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "JsonText.h"
#include "analysis/Lists.h"

namespace fs = std::filesystem;

bool IsBatch(const TParsedArgs& a, size_t singleFiles) {
  return a.positional.size() > singleFiles || a.Has("--jobs");
}

unsigned BatchJobs(const TParsedArgs& a) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const long jobs = a.Int("--jobs", long(cores));
  if (jobs < 1 || jobs > 4096) throw EUsage("--jobs must be 1..4096");
  return unsigned(jobs);
}

namespace {

struct TResult {
  std::string line;   // the JSON line with its newline
  std::string error;  // the message for standard error, "" when the file went well
  bool skipped = false;
};

// The progress line: files done of all, failures, skips and pages per second.
class TBatchProgress {
 public:
  explicit TBatchProgress(size_t total) : total_(total), enabled_(isatty(STDERR_FILENO) != 0) {}

  void Update(size_t done, size_t failed, size_t skipped, bool force) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r%zu/%zu files  %zu failed  %zu skipped  %.1f files/s \033[K", done, total_, failed,
                 skipped, seconds > 0 ? double(done) / seconds : 0.0);
  }
  // Takes the line off before an error message is written.
  void Clear() {
    if (enabled_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }
  void Finish() {
    if (enabled_ && drawn_) std::fputs("\n", stderr);
  }

 private:
  const size_t total_;
  const bool enabled_;
  bool drawn_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int RunBatch(const std::vector<std::string>& files, unsigned jobs,
             const std::function<TBatchItem(const std::string& file)>& work) {
  const size_t n = files.size();
  std::vector<std::optional<TResult>> results(n);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<size_t> next{0};
  size_t finished = 0;  // guarded by `mutex`

  const auto worker = [&] {
    for (;;) {
      const size_t i = next.fetch_add(1);
      if (i >= n) return;
      const std::string head = "{\"file\": " + JsonString(files[i]);
      TResult r;
      try {
        const TBatchItem item = work(files[i]);
        r.line = head + (item.fields.empty() ? "" : ", " + item.fields) + "}\n";
        r.skipped = item.skipped;
      } catch (const std::exception& e) {
        const std::string message = *e.what() ? e.what() : "failed";
        r.line = head + ", \"error\": " + JsonString(message) + "}\n";
        // Standard error names the file when the message does not.
        r.error = message.find(files[i]) == std::string::npos ? files[i] + ": " + message : message;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        results[i] = std::move(r);
        ++finished;
      }
      ready.notify_one();
    }
  };

  const unsigned threads = unsigned(std::min<size_t>(jobs, std::max<size_t>(n, 1)));
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);

  // This thread writes the lines in the order of `files` as they become
  // ready, and keeps the progress line.
  TBatchProgress progress(n);
  size_t written = 0, done = 0, failed = 0, skipped = 0;
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (written < n) {
      ready.wait_for(lock, std::chrono::milliseconds(200), [&] { return results[written].has_value(); });
      // Every finished file counts, also one waiting behind an earlier one.
      done = finished;
      while (written < n && results[written]) {
        TResult r = std::move(*results[written]);
        results[written].reset();
        ++written;
        lock.unlock();
        std::fputs(r.line.c_str(), stdout);
        if (!r.error.empty()) {
          ++failed;
          std::fflush(stdout);
          progress.Clear();
          std::fprintf(stderr, "pagorin-cli: %s\n", r.error.c_str());
        }
        skipped += r.skipped;
        lock.lock();
      }
      lock.unlock();
      std::fflush(stdout);
      progress.Update(done, failed, skipped, written == n);
      lock.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  progress.Finish();
  std::fflush(stdout);
  return failed ? 1 : 0;
}

bool ListsUpToDate(const std::string& file, int32_t page) {
  // The lists of page k >= 1 are named after FILE with "_page<k+1>" before
  // its extension, as the document names them.
  std::string base = file;
  if (page >= 1) {
    const size_t slash = file.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = file.size();
    base = file.substr(0, dot) + "_page" + std::to_string(page + 1) + file.substr(dot);
  }
  std::error_code ec;
  const auto pageTime = fs::last_write_time(file, ec);
  if (ec) return false;
  for (const std::string& list : {AreaFileName(base), RegionFileName(base)}) {
    const auto listTime = fs::last_write_time(list, ec);
    if (ec || listTime < pageTime) return false;
  }
  return true;
}
