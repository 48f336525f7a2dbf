#pragma once
// Restore of a job's archive into its source folder, and the folder creation that restore and the
// settings dialog share.

#include <cstdint>

#include "platform/window_handle.h"

// Creates path and its missing parents, prefix by prefix. True when path is a folder at the end;
// otherwise the user has been told "%sは存在しないか、または作れません" in a box owned by owner.
bool CreateFolderPath(WindowHandle owner, const char* path);

// Extracts the archive of slot into its Backup folder, creating that folder first. A held slot
// does nothing; a failed extraction is told to the user with the archiver's text.
void RunRestore(WindowHandle owner, int slot);

// True when the dialog may go on: the slot is incomplete, or its Store folder exists or was
// made; false when Store cannot be created (the user has been told).
bool EnsureStoreFolder(WindowHandle owner, int slot);
