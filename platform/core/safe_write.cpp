#include "platform/core/safe_write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orl {

namespace {

// The file a path names once symbolic links are followed; the path itself
// when it does not exist yet.
std::string resolved_target(const std::string& path) {
  char buf[PATH_MAX];
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), buf) != nullptr)
    return buf;
  return path;
}

long g_fail_after = -1;  // bytes left before injected failures; -1: none

}  // namespace

void safe_write_fail_after(long bytes) { g_fail_after = bytes < 0 ? -1 : bytes; }

SafeFileWriter::SafeFileWriter(std::string target, std::string suffix)
    : target_(resolved_target(target)), base_(target_ + suffix), temp_(base_) {}

SafeFileWriter::~SafeFileWriter() { abandon(); }

bool SafeFileWriter::open() {
  abandon();
  failed_ = false;
  error_ = 0;
  mode_t mode = 0666;
  struct stat st {};
  bool keep_mode = ::stat(target_.c_str(), &st) == 0;
  if (keep_mode) mode = st.st_mode & 07777;
  // The temporary file is held with a lock while it is written, so that two
  // writers of one target (two processes saving the same font) never write
  // into one file: a writer that finds the name held takes the next free
  // numbered name ("_REO.1", ...). A temporary file left by a writer that
  // died holds no lock and is taken over. O_NOFOLLOW: a link planted under a
  // temporary name is not followed.
  int fd = -1;
  for (int n = 0; n < 1000 && fd < 0; ++n) {
    temp_ = n == 0 ? base_ : base_ + "." + std::to_string(n);
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      error_ = errno;
      return false;
    }
    // The name must still be the file locked: a writer that renamed it over
    // the target in the meantime has left the target under the lock.
    struct stat held {}, named {};
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                        ::lstat(temp_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                        held.st_dev == named.st_dev;
    if (!locked || ::ftruncate(fd, 0) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    if (error_ == 0) error_ = EBUSY;
    return false;
  }
  if (keep_mode) (void)::fchmod(fd, mode);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    error_ = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    return false;
  }
  return true;
}

bool SafeFileWriter::write(const void* data, std::size_t n) {
  if (file_ == nullptr || failed_) return false;
  bool injected = false;
  if (g_fail_after >= 0) {
    injected = static_cast<long>(n) > g_fail_after;
    g_fail_after = injected ? 0 : g_fail_after - static_cast<long>(n);
  }
  if (injected || (n != 0 && std::fwrite(data, 1, n, file_) != n)) {
    failed_ = true;
    error_ = injected ? ENOSPC : (errno ? errno : EIO);
    return false;
  }
  return true;
}

bool SafeFileWriter::commit() {
  if (file_ == nullptr) return false;
  // fdatasync: the bytes and what reading them back needs (the size, the
  // blocks) reach the disk before the rename, which is what leaves a whole
  // file under the target's name after a crash; the times are not waited for.
  bool ok = !failed_ && std::fflush(file_) == 0 && ::fdatasync(::fileno(file_)) == 0;
  if (!ok && error_ == 0) error_ = errno ? errno : EIO;
  // Renamed, or removed, while the lock is held: once the file is closed its
  // name may be taken by another writer.
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error_ = errno;
  }
  if (!ok) ::unlink(temp_.c_str());
  // After a successful sync and rename the target is whole whatever the
  // close says.
  std::fclose(file_);
  file_ = nullptr;
  return ok;
}

void SafeFileWriter::abandon() {
  if (file_ != nullptr) {
    ::unlink(temp_.c_str());  // before the close releases the name's lock
    std::fclose(file_);
    file_ = nullptr;
  }
}

}  // namespace orl
