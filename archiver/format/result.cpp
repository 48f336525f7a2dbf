/*
 * Turns a result code into fixed English text through a single switch, with no state and no
 * allocation.
 */
#include "archiver/format/result.h"

namespace lzh {

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed. Null is never returned, so callers can print the result directly.
const char* ResultText(Result code) {
  switch (code) {
    case kOk:
      return "OK";
    case kErrorDiskFullExtract:
      return "not enough disk space to extract";
    case kErrorReadOnlyTarget:
      return "the target file is read-only";
    case kErrorChecksum:
      return "CRC error: the member's data is damaged";
    case kErrorOpenForExtract:
      return "cannot create the file to extract";
    case kErrorNewerExists:
      return "a newer file already exists";
    case kErrorMakeFolder:
      return "cannot create a folder";
    case kErrorWrite:
      return "write error";
    case kErrorHuffman:
      return "the compressed data is broken";
    case kErrorHeaderChecksum:
      return "header checksum error";
    case kErrorHeaderBroken:
      return "broken or unsupported member header";
    case kErrorArchiveOpen:
      return "cannot open the archive";
    case kErrorNoArchiveName:
      return "no archive name given";
    case kErrorArchiveRead:
      return "read error in the archive (it may be truncated)";
    case kErrorNotArchive:
      return "not an LZH archive";
    case kErrorCommand:
      return "wrong command or switch";
    case kErrorMemory:
      return "out of memory";
    case kErrorWorkFile:
      return "cannot open a file to work on";
    case kErrorCancelled:
      return "cancelled by the user";
    case kErrorPathTooLong:
      return "path too long";
    case kErrorFileNameRequired:
      return "a file name is required";
    case kErrorBusy:
      return "another command is still running";
    // Reached by values that have no enumerator, such as 0x8007 cast to Result. A code newly added
    // to the enum also lands here until it gets its own case, and this default can keep compilers
    // from warning about the gap.
    default:
      return "unknown error";
  }
}

}  // namespace lzh
