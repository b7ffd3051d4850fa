#include "Stream.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (Read(buffer, count) != count) throw EStreamError("Stream read error");
}

std::vector<uint8_t> TStream::ReadUpTo(int64_t count) {
  const int64_t rem = Remaining();
  if (count > rem) count = rem;
  if (count < 0) count = 0;
  std::vector<uint8_t> out(static_cast<size_t>(count));
  if (count) out.resize(Read(out.data(), out.size()));
  return out;
}

void TStream::WriteU16LE(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  Write(b, 2);
}

void TStream::WriteU32LE(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Write(b, 4);
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (pos_ >= int64_t(data_.size())) return 0;
  const size_t n = std::min(count, size_t(int64_t(data_.size()) - pos_));
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += int64_t(n);
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (!count) return;
  const size_t end = size_t(pos_) + count;
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ = int64_t(end);
}

void TMemoryStream::Seek(int64_t position) {
  if (position < 0) throw EStreamError("Stream seek error");
  pos_ = position;
}

namespace {
// The message of an errno value; strerror_r, as several threads may fail at once.
std::string ErrorText(int error) {
  char buf[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(error, buf, sizeof buf);
#else
  return strerror_r(error, buf, sizeof buf) == 0 ? buf : "error " + std::to_string(error);
#endif
}
}  // namespace

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Stream size error");
  data_.resize(size_t(size));
  if (pos_ > size) pos_ = size;
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : name_(fileName) {
  const char* m = mode == TFileMode::fmOpenRead ? "rb" : (mode == TFileMode::fmCreate ? "w+b" : "r+b");
  f_ = std::fopen(fileName.c_str(), m);
  if (!f_) {
    const char* what = mode == TFileMode::fmCreate ? "Cannot create file \"" : "Cannot open file \"";
    throw EFOpenError(std::string(what) + fileName + "\". " + ErrorText(errno));
  }
}

TFileStream::~TFileStream() {
  if (f_) std::fclose(f_);
}

size_t TFileStream::Read(void* buffer, size_t count) { return std::fread(buffer, 1, count, f_); }

void TFileStream::Write(const void* buffer, size_t count) {
  if (count && std::fwrite(buffer, 1, count, f_) != count) throw EStreamError("Stream write error");
}

int64_t TFileStream::Position() const { return ftello(f_); }

void TFileStream::Seek(int64_t position) {
  if (position < 0 || fseeko(f_, position, SEEK_SET) != 0) throw EStreamError("Stream seek error");
}

int64_t TFileStream::Size() const {
  std::fflush(f_);
  struct stat st {};
  if (fstat(fileno(f_), &st) != 0) return 0;
  return int64_t(st.st_size);
}

void TFileStream::SetSize(int64_t size) {
  std::fflush(f_);
  if (ftruncate(fileno(f_), size) != 0) throw EStreamError("Stream size error");
  if (Position() > size) Seek(size);
}

void TFileStream::Close() {
  if (!f_) return;
  const bool ok = std::fflush(f_) == 0;
  const bool closed = std::fclose(f_) == 0;
  f_ = nullptr;
  if (!ok || !closed) throw EStreamError("Stream write error");
}

TSafeFileWriter::TSafeFileWriter(const std::string& target) : target_(target) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  tempName_ = dir + "." + base + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  try {
    stream_ = new TFileStream(tempName_, TFileMode::fmCreate);
  } catch (const EFOpenError& e) {
    // The user asked for the target; the scratch name means nothing to them.
    std::string message = e.what();
    if (const size_t at = message.find(tempName_); at != std::string::npos)
      message.replace(at, tempName_.size(), target_);
    throw EFOpenError(message);
  }
}

TSafeFileWriter::~TSafeFileWriter() {
  delete stream_;
  if (!committed_) std::remove(tempName_.c_str());
}

void TSafeFileWriter::Commit() {
  stream_->Close();
  // Keep the permissions of the file being replaced.
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) chmod(tempName_.c_str(), st.st_mode & 07777);
  if (std::rename(tempName_.c_str(), target_.c_str()) != 0)
    throw EFOpenError("Cannot create file \"" + target_ + "\". " + ErrorText(errno));
  committed_ = true;
}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  TFileStream f(fileName, TFileMode::fmOpenRead);
  std::vector<uint8_t> data(size_t(f.Size()));
  if (!data.empty()) data.resize(f.Read(data.data(), data.size()));
  return data;
}

bool FileExists(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CheckedMul(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
