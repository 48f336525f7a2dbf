#include "archiver/format/archive_reader.h"

#include <cstring>
#include <memory>
#include <new>

#include "archiver/codec/crc16.h"
#include "archiver/codec/lh_codec.h"
#include "archiver/format/file_offset.h"
#include "archiver/format/header_read.h"
#include "archiver/format/result.h"

namespace lzh {
namespace {

// How far into the file (a self-extracting program, or other bytes) the archive may start.
constexpr size_t kStubScan = 64 * 1024;
constexpr size_t kCopyBuffer = 64 * 1024;

// Passes the data on and keeps the CRC of everything that went through.
class CrcSink : public ByteSink {
 public:
  explicit CrcSink(ByteSink& inner) : inner_(inner) {}
  bool Write(const uint8_t* data, size_t size) override {
    crc = UpdateCrc16(crc, data, size);
    return inner_.Write(data, size);
  }
  uint16_t crc = 0;

 private:
  ByteSink& inner_;
};

bool LooksLikeMethod(const uint8_t* id) {
  return id[0] == '-' && id[1] == 'l' && id[4] == '-';
}

[[nodiscard]] Result CopyBytes(ByteSource& in, uint64_t size, ByteSink& out) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBuffer]);
  if (!buffer)
    return kErrorMemory;
  while (size > 0) {
    size_t want = size < kCopyBuffer ? static_cast<size_t>(size) : kCopyBuffer;
    size_t got = in.Read(buffer.get(), want);
    if (got == 0)
      return kErrorArchiveRead;
    if (!out.Write(buffer.get(), got))
      return kErrorWrite;
    size -= got;
  }
  return kOk;
}

[[nodiscard]] Result FromDecodeStatus(DecodeStatus s) {
  switch (s) {
    case DecodeStatus::kOk:
      return kOk;
    case DecodeStatus::kBrokenData:
      return kErrorHuffman;
    case DecodeStatus::kWriteFailed:
      return kErrorWrite;
    case DecodeStatus::kReadFailed:
      return kErrorArchiveRead;
    case DecodeStatus::kNoMemory:
      return kErrorMemory;
  }
  return kErrorHuffman;
}

// Counts what it passes on, so that the reader knows where the stream stands after a header.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(ByteSource& inner) : inner_(inner) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    size_t n = inner_.Read(buffer, size);
    count += n;
    return n;
  }
  bool failed() const override { return inner_.failed(); }
  uint64_t count = 0;

 private:
  ByteSource& inner_;
};

}  // namespace

ArchiveReader::ArchiveReader(FILE* in) : in_(in) {}

bool ArchiveReader::SeekTo(uint64_t offset) {
  // A read that ran into the end or an error leaves a flag that only a seek clears.
  if (at_ == offset && !std::feof(in_) && !std::ferror(in_))
    return true;
  at_ = kUnknown;
  if (!SeekFile(in_, offset))
    return false;
  at_ = offset;
  return true;
}

// Finds the first header: at offset 0, or within the first 64 KiB (behind a self-extracting
// program or any other bytes) at a method id whose header a checksum or CRC confirms.
Result ArchiveReader::Start() {
  int64_t size = FileSize(in_);
  if (size < 0 || !SeekFile(in_, 0))
    return kErrorArchiveRead;
  file_size_ = static_cast<uint64_t>(size);
  uint8_t head[7] = {};
  size_t got = std::fread(head, 1, sizeof head, in_);
  if (got == 0 || (got >= 7 && LooksLikeMethod(head + 2)))
    return kOk;  // nothing at all, or a header at the start
  std::unique_ptr<uint8_t[]> stub(new (std::nothrow) uint8_t[kStubScan]);
  if (!stub || !SeekFile(in_, 0))
    return kErrorArchiveRead;
  size_t n = std::fread(stub.get(), 1, kStubScan, in_);
  for (size_t p = 1; p + 7 <= n; ++p) {
    if (!LooksLikeMethod(stub.get() + p + 2) || stub[p + 4] != 'h')
      continue;
    if (!SeekFile(in_, p))
      return kErrorArchiveRead;
    FileSource source(in_);
    MemberHeader m;
    bool end = false, verified = false;
    std::vector<uint8_t> raw;
    if (ReadMemberHeaderVerified(source, m, end, raw, verified) == kOk && !end && verified &&
        m.method != Method::kUnknown) {
      next_offset_ = p;
      return kOk;
    }
  }
  if (head[0] == 0)
    return kOk;  // an empty archive: just the end mark (and whatever follows it)
  return kErrorNotArchive;
}

Result ArchiveReader::Next(MemberHeader& member, bool& end) {
  end = false;
  try {
    if (!started_) {
      started_ = true;
      Result r = Start();
      if (r != kOk) {
        next_offset_ = UINT64_MAX;  // nothing more to read
        return r;
      }
    }
    if (next_offset_ == file_size_) {
      end = true;  // the file ends at a member boundary, without the end mark
      return kOk;
    }
    if (next_offset_ > file_size_)
      return kErrorArchiveRead;
    header_at_ = kUnknown;
    if (!SeekTo(next_offset_))
      return kErrorArchiveRead;
    FileSource file(in_);
    CountingSource source(file);
    Result r = ReadMemberHeader(source, member, end, &header_);
    at_ = r == kOk && !file.failed() ? next_offset_ + source.count : kUnknown;
    if (r != kOk || end) {
      if (end)
        next_offset_ = file_size_;
      return r;
    }
    member.header_offset = next_offset_;
    if (header_.size() == member.header_size && at_ == next_offset_ + member.header_size)
      header_at_ = next_offset_;
    uint64_t data = next_offset_ + member.header_size;
    // A member whose data runs past the end of the file is still listed; Extract and the next
    // call of Next report the truncation.
    if (member.compressed_size > file_size_ - data) {
      next_offset_ = file_size_ + 1;
    } else {
      next_offset_ = data + member.compressed_size;
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrorMemory;
  }
}

Result ArchiveReader::Extract(const MemberHeader& member, ByteSink& out) {
  if (member.method == Method::kLhd)
    return kOk;
  if (member.method == Method::kUnknown)
    return kErrorHeaderBroken;
  uint64_t data = member.header_offset + member.header_size;
  if (data > file_size_ || member.compressed_size > file_size_ - data)
    return kErrorArchiveRead;
  if (!SeekTo(data))
    return kErrorArchiveRead;
  at_ = kUnknown;  // the decoder need not read the data to its end
  FileSource file(in_);
  LimitedSource source(file, member.compressed_size);
  return DecodeMemberData(member, source, out);
}

Result DecodeMemberData(const MemberHeader& member, ByteSource& data, ByteSink& out) {
  if (member.method == Method::kLhd)
    return kOk;
  if (member.method == Method::kUnknown)
    return kErrorHeaderBroken;
  CrcSink sink(out);
  Result r = kOk;
  if (member.method == Method::kLh0) {
    if (member.compressed_size != member.original_size)
      return kErrorHeaderBroken;
    r = CopyBytes(data, member.original_size, sink);
  } else {
    r = FromDecodeStatus(DecodeLh(member.method, data, member.original_size, sink));
  }
  if (r != kOk)
    return r;
  if (member.has_crc && sink.crc != member.crc)
    return kErrorChecksum;
  return kOk;
}

Result ArchiveReader::CopyRaw(const MemberHeader& member, ByteSink& out) {
  uint64_t size = member.header_size + member.compressed_size;
  if (member.header_offset > file_size_ || size > file_size_ - member.header_offset) {
    return kErrorArchiveRead;
  }
  // Right after its header, that is at hand and the data follows where the stream stands.
  bool reading_on = member.header_offset == header_at_ && member.header_size == header_.size() &&
                    at_ == member.header_offset + member.header_size;
  if (reading_on) {
    if (!out.Write(header_.data(), header_.size()))
      return kErrorWrite;
  } else if (!SeekTo(member.header_offset)) {
    return kErrorArchiveRead;
  }
  at_ = kUnknown;
  FileSource file(in_);
  Result r = CopyBytes(file, reading_on ? member.compressed_size : size, out);
  if (r == kOk)
    at_ = member.header_offset + size;
  return r;
}

}  // namespace lzh
