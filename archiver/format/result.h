#pragma once
// Result codes of the archiver, the one type every operation that can fail returns. 0 is success;
// every error is 0x8000 or above, so a caller can never mistake one for a small number of its own.

namespace lzh {

enum Result : int {
  kOk = 0,
  kErrorDiskFullExtract = 0x8005,   // not enough free space to extract
  kErrorReadOnlyTarget = 0x8006,    // the file at the extraction target is read-only
  kErrorChecksum = 0x800C,          // a member's data CRC does not match
  kErrorOpenForExtract = 0x800D,    // a file could not be created while extracting
  kErrorNewerExists = 0x800E,       // a newer file exists at the extraction target
  kErrorMakeFolder = 0x8012,        // a folder cannot be created
  kErrorWrite = 0x8013,             // write error (extracting, or writing the archive)
  kErrorHuffman = 0x8014,           // broken compressed data
  kErrorHeaderChecksum = 0x8016,    // a header checksum or header CRC does not match
  kErrorHeaderBroken = 0x8017,      // a broken, truncated or refused (unsafe) header
  kErrorArchiveOpen = 0x8018,       // the archive cannot be opened or created
  kErrorNoArchiveName = 0x8019,     // no archive name was given
  kErrorArchiveRead = 0x801A,       // read error in the archive
  kErrorNotArchive = 0x801B,        // the file is not an LZH archive
  kErrorCommand = 0x801C,           // wrong command or switch
  kErrorMemory = 0x801D,            // out of memory
  kErrorWorkFile = 0x8025,          // a file to work on cannot be opened (a source file)
  kErrorCancelled = 0x8020,         // the user stopped the command (CommandProgress::cancel)
  kErrorPathTooLong = 0x8026,       // a path is too long
  kErrorFileNameRequired = 0x802B,  // a required name is missing
  kErrorBusy = 0x8030,              // another command is still running
};

// A short English description, for the command-line front end.
const char* ResultText(Result code);

}  // namespace lzh
