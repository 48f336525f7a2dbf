#pragma once
// The file functions below the Windows file system (platform/file_system_win.cpp), for it, its
// tests and the Windows-only tools. Paths are Shift_JIS (code page 932) bytes, as everywhere inside
// the program; they are converted with code page 932 and the W functions are called, so Japanese
// paths are right whatever the system code page is. Portable code uses platform/file_system.h.

// <windows.h> maps ReplaceFile to ReplaceFileW; undo that when it came first, so that
// platform::ReplaceFile and FileSystem::ReplaceFile keep their names (platform/window_text_win.h
// undoes it when it comes later).
#ifdef ReplaceFile
#undef ReplaceFile
#endif

#include <cstdint>
#include <cstdio>

#include "platform/file_flush.h"   // FlushFile
#include "platform/file_system.h"  // the attribute bits, ListedEntry, IsReadOnlyFile

namespace platform {

// fopen with the usual mode letters ("rb", "wb", "r", "rt", ...).
FILE* OpenFile(const char* path, const char* mode);

// True when path opens for reading, as fopen(path, "r") opens it (denying other programs no
// access), and closes it again at once: a file another program holds without sharing does not.
bool CanOpenForReading(const char* path);

// Moves from over to, replacing an existing file, and makes the move durable.
bool ReplaceFile(const char* from, const char* to);

bool RemoveFile(const char* path);

// Gives the file at from the name to, in the same folder, never over an existing file, and makes
// the move durable. False, with both names as they were, when to exists or the move failed.
bool RenameFile(const char* from, const char* to);

// The attribute bits of a file or folder, or kInvalidAttributes when they cannot be read.
uint32_t GetAttributes(const char* path);

bool CreateFolder(const char* path);

// The current directory, at most size - 1 bytes and a NUL; false, and empty, when it does not fit
// (or, on Windows, when its name has a character without a Shift_JIS form).
bool GetCurrentFolder(char* buffer, int size);

struct FolderListing;

// Starts a listing of the entries that match search ("folder\\pattern", Windows wildcards).
// Returns null when nothing matches or the folder cannot be listed; else fills first.
FolderListing* OpenListing(const char* search, ListedEntry* first);
// The next entry; false at the end.
bool NextEntry(FolderListing* listing, ListedEntry* entry);
void CloseListing(FolderListing* listing);

}  // namespace platform
