#pragma once
// Writes an LZH archive: level-2 headers as Windows archivers write them, members compressed on
// several threads and written in order, so the archive is byte-identical to a one-thread run.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archiver/codec/method.h"
#include "archiver/format/member.h"
#include "archiver/format/result.h"

namespace lzh {

// What the writer needs to know of a file or folder to store.
struct NewMember {
  std::string path;             // components separated by kPathSeparator (see member.h)
  std::u16string unicode_path;  // set only when a name cannot be held in code page 932
  bool is_directory = false;
  uint16_t attributes = kAttributeArchive;
  uint64_t size = 0;
  int64_t mtime = 0;                                                        // Unix seconds, UTC
  uint64_t creation_filetime = 0, write_filetime = 0, access_filetime = 0;  // 0: from mtime
};

// Progress of a running write, reported from the worker threads: several calls can run at the
// same time, so an implementation must be thread-safe.
struct WriteProgress {
  virtual ~WriteProgress() = default;
  virtual void OnMemberStarted(const NewMember& member) = 0;
  virtual void OnBytesDone(uint64_t bytes) = 0;  // original bytes compressed since the last call
  // Asked by every thread between chunks; once true the write stops, the workers end and Finish
  // returns kErrorCancelled. The archive file is then unfinished and must be thrown away.
  virtual bool Cancelled() const { return false; }
};

// A member as another archive stores it (header and data): length bytes from offset of from.
struct StoredCopy {
  FILE* from = nullptr;
  uint64_t offset = 0, length = 0;
};

class ArchiveWriter {
 public:
  // out is opened for binary reading and writing ("wb+"), empty. threads 0 means one per core.
  // With read_ahead, reader threads beside the workers read small files whole before a worker
  // takes them: that pays where opening a file is slow (on Windows, and most of all under Wine,
  // where every open and close waits for its server), and costs time where it is fast.
  ArchiveWriter(FILE* out, Method method, int threads = 0, WriteProgress* progress = nullptr,
                bool read_ahead = false);
  ~ArchiveWriter();

  // A file member whose data is read from the FILE* that open returns (binary mode). open runs on
  // a worker thread and may run twice for one member: the second time to store it uncompressed
  // when compression would make it larger. When open returns null or reading fails, the member
  // is left out and Finish reports kErrorWorkFile; when keep is given, keep is copied raw in its
  // place, so that a file that cannot be read now does not cost the copy an archive has of it.
  void AddFile(const NewMember& member, std::function<FILE*()> open, StoredCopy keep = {});

  // A folder entry (-lhd-).
  void AddDirectory(const NewMember& member);

  // A member of an existing archive, copied as it is stored: length bytes from offset of from.
  void AddRaw(FILE* from, uint64_t offset, uint64_t length);

  // Waits for every member, writes the end mark and flushes. Returns kOk or the first error:
  // kErrorWrite when the archive could not be written, kErrorWorkFile when a file was left out,
  // kErrorCancelled when WriteProgress::Cancelled said so.
  [[nodiscard]] Result Finish();

  // The files left out because they could not be read (their NewMember::path), after Finish;
  // those added with a StoredCopy are among them.
  const std::vector<std::string>& skipped() const;

  // After a kErrorWrite from Finish: true when the write failed because the disk was full.
  bool disk_full() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The level-2 header for a member whose sizes and CRC are known; empty when it would not fit the
// 64 KiB a level-2 header can have (such a member is left out with kErrorPathTooLong).
std::vector<uint8_t> BuildLevel2Header(const NewMember& member, Method method,
                                       uint64_t compressed_size, uint16_t crc);

}  // namespace lzh
