// The causes of a failed file open as the class library names them, and the
// open probe of an editor: open a file for writing without creating or
// truncating it, and close it again at once.
//
//   switch (orl::ProbeOpenForWrite(path)) {
//     case orl::FileProbeResult::kNotFound: ...  // no such file (or folder)
//     case orl::FileProbeResult::kInUse: ...     // busy (ETXTBSY, EBUSY)
//     case orl::FileProbeResult::kDenied: ...    // read-only, no permission
//     ...
//   }
//
// CFileExceptionCause maps an errno (CFileException::m_cause of cfile.h) to
// the class library's cause numbers; ThrowIfOpenFails throws a
// CFileException whose m_cause is that errno, for callers written around
// the exception.
#pragma once

#include "platform/core/cfile.h"

namespace orl {

enum class FileExceptionCause {
  none = 0,
  genericException = 1,
  fileNotFound = 2,
  badPath = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  invalidFile = 6,
  removeCurrentDir = 7,
  directoryFull = 8,
  badSeek = 9,
  hardIO = 10,
  sharingViolation = 11,
  lockViolation = 12,
  diskFull = 13,
  endOfFile = 14,
};

FileExceptionCause CauseOfErrno(int err);

enum class FileProbeResult { kOk, kNotFound, kInUse, kDenied, kOther };

// Opens `path` for writing (no create, no truncate) and closes it.
FileProbeResult ProbeOpenForWrite(const char* path);

// Opens `file` with `flags`; on failure throws CFileException (m_cause the
// errno, m_strFileName the path).
void ThrowIfOpenFails(CFile& file, const char* path, UINT flags);

}  // namespace orl
