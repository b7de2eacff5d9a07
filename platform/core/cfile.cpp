/*
 * Wraps a C stdio stream, opened through a POSIX descriptor, in two file classes that report
 * failure by return value. Both Open methods go through OpenStream, which sets m_pStream; the
 * reading, writing and positioning methods test that pointer first, so calls on a closed file fail
 * without touching a stream. Line reading adds the handling of line ends, steered by m_text.
 */
#include "platform/core/cfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CFile::~CFile() { Close(); }

bool CFile::OpenStream(const char* path, UINT flags, CFileException* error) {
  // Whatever was open is closed first, so a failed open leaves the object closed.
  Close();
  if (error != nullptr) *error = CFileException{};
  auto fail = [&](int cause) {
    if (error != nullptr) {
      error->m_cause = cause != 0 ? cause : EINVAL;
      error->m_strFileName = path != nullptr ? path : "";
    }
    return false;
  };
  if (path == nullptr || *path == '\0') return fail(ENOENT);
  const UINT access = flags & 0x3;
  int oflags = access == modeRead ? O_RDONLY : access == modeWrite ? O_WRONLY : O_RDWR;
  if ((flags & modeCreate) != 0) {
    oflags |= O_CREAT;
    if ((flags & modeNoTruncate) == 0) oflags |= O_TRUNC;
  }
  oflags |= O_CLOEXEC;
  const int fd = ::open(path, oflags, 0666);
  if (fd < 0) return fail(errno);
  struct stat st {};
  // open succeeds on a directory when only reading is asked for, so a directory is turned away
  // here as EISDIR.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  const char* mode = access == modeRead ? "rb" : access == modeWrite ? "wb" : "r+b";
  // fdopen with "wb" does not truncate: truncation was decided by open.
  m_pStream = ::fdopen(fd, mode);
  if (m_pStream == nullptr) {
    // Saved first because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return fail(e);
  }
  m_path = path;
  return true;
}

bool CFile::Open(const char* path, UINT flags, CFileException* error) {
  return OpenStream(path, flags, error);
}

void CFile::Close() {
  if (m_pStream != nullptr) std::fclose(m_pStream);
  // m_path is kept, so GetFilePath still names the file after closing.
  m_pStream = nullptr;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (m_pStream == nullptr || buffer == nullptr) return 0;
  return static_cast<UINT>(std::fread(buffer, 1, count, m_pStream));
}

bool CFile::Write(const void* buffer, UINT count) {
  if (m_pStream == nullptr) return false;
  if (count == 0) return true;
  return buffer != nullptr && std::fwrite(buffer, 1, count, m_pStream) == count;
}

bool CFile::Flush() { return m_pStream != nullptr && std::fflush(m_pStream) == 0; }

std::int64_t CFile::Seek(std::int64_t offset, UINT from) {
  if (m_pStream == nullptr || from > end) return -1;
  const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  if (::fseeko(m_pStream, static_cast<off_t>(offset), whence) != 0) return -1;
  return GetPosition();
}

std::int64_t CFile::GetPosition() const {
  return m_pStream != nullptr ? static_cast<std::int64_t>(::ftello(m_pStream)) : -1;
}

std::int64_t CFile::GetLength() const {
  if (m_pStream == nullptr) return -1;
  // fstat sees only what has reached the descriptor, so buffered writes are pushed out before the
  // size is taken.
  std::fflush(m_pStream);
  struct stat st {};
  if (::fstat(::fileno(m_pStream), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool CFile::SetLength(std::int64_t length) {
  if (m_pStream == nullptr || length < 0) return false;
  std::fflush(m_pStream);
  return ::ftruncate(::fileno(m_pStream), static_cast<off_t>(length)) == 0;
}

CString CFile::GetFileName() const {
  const int slash = m_path.ReverseFind('/');
  // For /tmp/a.txt the last slash is at 4 and Mid(5) gives a.txt; without a slash the whole path
  // is the name.
  return slash < 0 ? m_path : m_path.Mid(slash + 1);
}

bool CStdioFile::Open(const char* path, UINT flags, CFileException* error) {
  m_text = (flags & typeBinary) == 0;
  return OpenStream(path, flags, error);
}

bool CStdioFile::ReadString(CString& line) {
  line.Empty();
  if (m_pStream == nullptr) return false;
  std::string text;
  bool any = false;
  for (int c; (c = std::fgetc(m_pStream)) != EOF;) {
    // Set for the newline too, so an empty line returns true with an empty string, and false means
    // the end came before any byte.
    any = true;
    if (c == '\n') break;
    text += static_cast<char>(c);
  }
  if (m_text && !text.empty() && text.back() == '\r') text.pop_back();
  line = CString(std::move(text));
  return any;
}

char* CStdioFile::ReadString(char* buffer, UINT max) {
  if (m_pStream == nullptr || buffer == nullptr || max == 0) return nullptr;
  UINT n = 0;
  bool any = false;
  // One place is held back for the terminator, so a longer line is returned in pieces over several
  // calls.
  while (n + 1 < max) {
    const int c = std::fgetc(m_pStream);
    if (c == EOF) break;
    any = true;
    if (m_text && c == '\r') {
      const int next = std::fgetc(m_pStream);
      if (next == '\n') {
        buffer[n++] = '\n';
        break;
      }
      // The byte after a lone CR is pushed back so that the next read gets it.
      if (next != EOF) std::ungetc(next, m_pStream);
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return any ? buffer : nullptr;
}

bool CStdioFile::WriteString(const char* text) {
  if (m_pStream == nullptr) return false;
  if (text == nullptr) return true;
  return std::fputs(text, m_pStream) >= 0;
}
