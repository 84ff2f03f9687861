/*
 * Forwards folder locking to the platform layer, sharing lock_.
 */
#include "driver/folderlock.h"

bool FolderLock::take(const char* folder, void (*waiting)()) { return SYS_Zablokuj(lock_, folder, true, waiting); }

bool FolderLock::try_take(const char* folder) { return SYS_Zablokuj(lock_, folder, false, nullptr); }

// The destructor also calls this when no lock was taken.
void FolderLock::release() { SYS_Odblokuj(lock_); }
