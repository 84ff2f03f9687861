// One compile of a folder at a time.
//
// A build script started twice or an editor's on-save hook can start two
// compiles of one folder together; their outputs would then be replaced and
// removed under each other. The compile holds a lock on the project folder
// itself (no lock file is left in the user's folder) from before its first
// output until its last one is in place; a second compile waits for it.
// The system's locking itself is SYS_Zablokuj (base/platform.h).
#pragma once

#include "base/platform.h"

class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { release(); }

  // Takes the lock of `folder`, waiting while another compile holds it;
  // `waiting` (when given) is called once before the wait begins. False
  // when the folder cannot be locked at all (errno tells why): the caller
  // decides whether to go on without the lock.
  bool take(const char* folder, void (*waiting)() = nullptr);
  // Without waiting: false when another compile holds the lock (errno
  // EWOULDBLOCK) or it cannot be taken.
  bool try_take(const char* folder);
  void release();
  bool held() const { return lock_.uchwyt != -1; }

 private:
  SysBlokada lock_;
};
