// Streams for the codecs, and a bounded reader over bytes in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/Imgdefs.h"

// Reading past the end, writing to a read-only stream, a failed seek.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A file that cannot be opened or created.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to `count` bytes; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual int64_t Position() const = 0;
  virtual void Seek(int64_t position) = 0;
  virtual int64_t Size() const = 0;
  // Cuts or extends the stream.
  virtual void SetSize(int64_t size) = 0;

  // Reads exactly `count` bytes or throws EStreamError.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count) { Write(buffer, count); }
  int64_t Remaining() const { return Size() - Position(); }
  // Reads min(count, remaining) bytes into a fresh vector.
  std::vector<uint8_t> ReadUpTo(int64_t count);
  // Little-endian helpers.
  void WriteU8(uint8_t v) { Write(&v, 1); }
  void WriteU16LE(uint16_t v);
  void WriteU32LE(uint32_t v);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  TMemoryStream(const uint8_t* data, size_t size) : data_(data, data + size) {}
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Position() const override { return pos_; }
  void Seek(int64_t position) override;
  int64_t Size() const override { return int64_t(data_.size()); }
  void SetSize(int64_t size) override;
  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t>& Data() { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

enum class TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite };

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Position() const override;
  void Seek(int64_t position) override;
  int64_t Size() const override;
  void SetSize(int64_t size) override;
  // Flushes and closes; throws when the data could not be written.
  void Close();
  const std::string& FileName() const { return name_; }

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
};

// Writes a file so that the previous one survives a failure: everything goes
// to a temporary file in the same folder, renamed over the target by Commit.
// Destroyed without Commit, the temporary file is removed.
class TSafeFileWriter {
 public:
  explicit TSafeFileWriter(const std::string& target);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;
  TFileStream& Stream() { return *stream_; }
  const std::string& TempName() const { return tempName_; }
  void Commit();

 private:
  std::string target_;
  std::string tempName_;
  TFileStream* stream_ = nullptr;
  bool committed_ = false;
};

// Whole file into memory (throws EFOpenError).
std::vector<uint8_t> ReadWholeFile(const std::string& fileName);
bool FileExists(const std::string& fileName);

// Edits a file in place safely: `edit` gets a writer whose temporary file
// already holds the file's bytes (its stream at the start), and the copy
// replaces the file only when `edit` returned; a failing edit leaves the
// file untouched. `edit` may also work on the copy by its name (TempName).
template <class F>
auto EditFileCopy(const std::string& name, F&& edit) {
  const std::vector<uint8_t> old = ReadWholeFile(name);
  TSafeFileWriter w(name);
  if (!old.empty()) w.Stream().Write(old.data(), old.size());
  w.Stream().Seek(0);
  (void)w.Stream().Size();  // flushes, so a second handle on the copy sees it all
  auto result = edit(w);
  w.Commit();
  return result;
}

// Bounded little/big-endian reader over a byte span: it can never step past
// the data it was given. Every overrun throws EInvalidGraphic with `message`.
class TByteReader {
 public:
  TByteReader(const uint8_t* data, size_t size, std::string message = "Unexpected end of data")
      : data_(data), size_(size), message_(std::move(message)) {}
  explicit TByteReader(const std::vector<uint8_t>& v, std::string message = "Unexpected end of data")
      : TByteReader(v.data(), v.size(), std::move(message)) {}

  size_t Size() const { return size_; }
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }
  const uint8_t* Data() const { return data_; }

  void Seek(uint64_t pos) {
    if (pos > size_) Fail();
    pos_ = size_t(pos);
  }
  void Skip(uint64_t n) {
    if (n > Remaining()) Fail();
    pos_ += size_t(n);
  }
  uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16LE() {
    Need(2);
    const uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint16_t U16BE() {
    Need(2);
    const uint16_t v = uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t U32LE() {
    Need(4);
    const uint32_t v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) |
                       (uint32_t(data_[pos_ + 2]) << 16) | (uint32_t(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  uint32_t U32BE() {
    Need(4);
    const uint32_t v = (uint32_t(data_[pos_]) << 24) | (uint32_t(data_[pos_ + 1]) << 16) |
                       (uint32_t(data_[pos_ + 2]) << 8) | uint32_t(data_[pos_ + 3]);
    pos_ += 4;
    return v;
  }
  void Bytes(void* out, size_t n) {
    Need(n);
    std::copy(data_ + pos_, data_ + pos_ + n, static_cast<uint8_t*>(out));
    pos_ += n;
  }
  // Pointer to the next n bytes, which are then skipped.
  const uint8_t* Take(size_t n) {
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // A checked slice [offset, offset + length) of the whole span.
  TByteReader Slice(uint64_t offset, uint64_t length) const {
    if (offset > size_ || length > size_ - offset) Fail();
    return TByteReader(data_ + offset, size_t(length), message_);
  }
  bool Fits(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  [[noreturn]] void Fail() const { throw EInvalidGraphic(message_); }

 private:
  void Need(size_t n) const {
    if (n > size_ - pos_) Fail();
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string message_;
};

// Overflow-checked size arithmetic for allocations sized from file data.
bool CheckedMul(uint64_t a, uint64_t b, uint64_t& out);
