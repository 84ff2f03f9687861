#include "driver/folderlock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool FolderLock::take(const char* folder, void (*waiting)()) { return lock(folder, true, waiting); }

bool FolderLock::try_take(const char* folder) { return lock(folder, false, nullptr); }

bool FolderLock::lock(const char* folder, bool wait, void (*waiting)()) {
  release();
  // The folder itself carries the lock: opened for reading only, it needs
  // no right to write and leaves nothing behind. The descriptor is not
  // handed to other programs, so the lock ends with this run.
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0 && errno == EWOULDBLOCK && wait) {
    if (waiting) waiting();
    do r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
  }
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  fd_ = fd;
  return true;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  // Closing the only descriptor of the lock ends it.
  ::close(fd_);
  fd_ = -1;
}
