#pragma once
// The archiver's file system on Windows: UTF-8 paths with backslashes, handed to the W functions as
// UTF-16, with the \\?\ form for long absolute paths.

#include <string>

#include "archiver/command/file_system.h"

namespace unlha32 {

lzh::FileSystem& WindowsFileSystem();

// Closes the folders that the last command made and still holds open (see MakeFolder); called
// once each command has returned.
void CloseMadeFolders();

// The UTF-16 form of a UTF-8 path as Windows functions take it: long paths made absolute and
// prefixed with \\?\ (or \\?\UNC\), so they are not cut at MAX_PATH.
std::wstring WindowsPath(const std::string& path);

}  // namespace unlha32
