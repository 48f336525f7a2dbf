#pragma once
// Byte streams between the codec, the archive format and the files. Every stage pulls from a
// ByteSource and pushes to a ByteSink, so nothing ever holds a whole member in memory.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace lzh {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns how many, 0 at the end. A read error also returns 0 and makes
  // failed() true.
  virtual size_t Read(uint8_t* buffer, size_t size) = 0;
  virtual bool failed() const { return false; }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all size bytes or returns false (a full disk, a write error, a refused size).
  virtual bool Write(const uint8_t* data, size_t size) = 0;
};

// Reads from a FILE* (binary mode) from its current position.
class FileSource : public ByteSource {
 public:
  explicit FileSource(FILE* file) : file_(file) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    size_t n = std::fread(buffer, 1, size, file_);
    if (n < size && std::ferror(file_))
      failed_ = true;
    return n;
  }
  bool failed() const override { return failed_; }

 private:
  FILE* file_;
  bool failed_ = false;
};

// Gives at most limit bytes of another source: one member's data inside an archive.
class LimitedSource : public ByteSource {
 public:
  LimitedSource(ByteSource& inner, uint64_t limit) : inner_(inner), left_(limit) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    if (left_ == 0)
      return 0;
    if (size > left_)
      size = static_cast<size_t>(left_);
    size_t n = inner_.Read(buffer, size);
    left_ -= n;
    return n;
  }
  bool failed() const override { return inner_.failed(); }
  uint64_t left() const { return left_; }

 private:
  ByteSource& inner_;
  uint64_t left_;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    size_t n = size < size_ - position_ ? size : size_ - position_;
    for (size_t i = 0; i < n; ++i)
      buffer[i] = data_[position_ + i];
    position_ += n;
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(FILE* file) : file_(file) {}
  bool Write(const uint8_t* data, size_t size) override {
    return std::fwrite(data, 1, size, file_) == size;
  }

 private:
  FILE* file_;
};

// Collects bytes in memory, refusing to grow past limit (a guard against hostile archives).
class MemorySink : public ByteSink {
 public:
  explicit MemorySink(size_t limit = SIZE_MAX) : limit_(limit) {}
  bool Write(const uint8_t* data, size_t size) override {
    if (size > limit_ - bytes.size())
      return false;
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  std::vector<uint8_t> bytes;

 private:
  size_t limit_;
};

// Counts and drops: for testing an archive without writing anything.
class NullSink : public ByteSink {
 public:
  bool Write(const uint8_t*, size_t size) override {
    count += size;
    return true;
  }
  uint64_t count = 0;
};

}  // namespace lzh
