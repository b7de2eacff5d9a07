/*
 * Translates errno values into the class library's causes, and reports a failed open either as a
 * short result code or as an exception carrying the errno. The probe sorts its failures through
 * CauseOfErrno, so moving an errno to another cause there can change the probe's answer too.
 */
#include "platform/core/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orl {

FileExceptionCause CauseOfErrno(int err) {
  switch (err) {
    case 0: return FileExceptionCause::none;
    case ENOENT: return FileExceptionCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return FileExceptionCause::badPath;
    case EMFILE:
    case ENFILE: return FileExceptionCause::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return FileExceptionCause::accessDenied;
    case ETXTBSY:
    case EBUSY: return FileExceptionCause::sharingViolation;
    case EDEADLK:
    case ENOLCK: return FileExceptionCause::lockViolation;
    case ENOSPC:
    case EDQUOT: return FileExceptionCause::diskFull;
    case EIO: return FileExceptionCause::hardIO;
    case ESPIPE: return FileExceptionCause::badSeek;
    default: return FileExceptionCause::genericException;
  }
}

FileProbeResult ProbeOpenForWrite(const char* path) {
  if (path == nullptr || *path == '\0') return FileProbeResult::kNotFound;
  // O_NONBLOCK: a FIFO or device never blocks the probe.
  const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return FileProbeResult::kOk;
  }
  // errno still holds the error of the open. A directory gives EISDIR, hence accessDenied and
  // kDenied; a FIFO without a reader gives ENXIO, which ends as genericException and kOther.
  switch (CauseOfErrno(errno)) {
    case FileExceptionCause::fileNotFound:
    case FileExceptionCause::badPath: return FileProbeResult::kNotFound;
    case FileExceptionCause::sharingViolation:
    case FileExceptionCause::lockViolation: return FileProbeResult::kInUse;
    case FileExceptionCause::accessDenied: return FileProbeResult::kDenied;
    default: return FileProbeResult::kOther;
  }
}

void ThrowIfOpenFails(CFile& file, const char* path, UINT flags) {
  CFileException e;
  if (file.Open(path, flags, &e)) return;
  // A failure that recorded no cause must not be thrown as 0, which CauseOfErrno reads as none.
  if (e.m_cause == 0) e.m_cause = EIO;
  e.m_strFileName = path ? path : "";
  throw e;
}

}  // namespace orl
