// CFile and CStdioFile: files on the model of the class library's classes.
//
// Neither class throws: Open returns false (and fills the optional
// CFileException with the errno), Read returns the bytes read (0 at the end
// or on error), Write and the other operations return whether they worked.
//
// Open flags (combine with |):
//   modeRead, modeWrite, modeReadWrite   access (modeRead is 0)
//   modeCreate        create the file, truncating an existing one unless
//                     modeNoTruncate is also given
//   typeText, typeBinary  CStdioFile only; text is the default there
//   share* flags      accepted, no effect
// A file opened with modeWrite or modeReadWrite but without modeCreate must
// exist.
//
// CStdioFile in text mode reads lines with the CR of a CRLF line end dropped
// (a lone CR inside a line is kept) and writes lines with LF only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/cstring.h"
#include "platform/core/windef.h"

class CFileException {
 public:
  int m_cause = 0;     // 0 none; otherwise an errno value
  CString m_strFileName;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  CFile(const char* path, UINT flags) { Open(path, flags); }
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual bool Open(const char* path, UINT flags, CFileException* error = nullptr);
  virtual void Close();
  bool IsOpen() const { return m_pStream != nullptr; }

  // Virtual so that memory files (memfile.h) serve an archive alike.
  virtual UINT Read(void* buffer, UINT count);
  virtual bool Write(const void* buffer, UINT count);
  virtual bool Flush();
  // New position, or -1 on failure (the position is then unchanged).
  virtual std::int64_t Seek(std::int64_t offset, UINT from);
  std::int64_t SeekToBegin() { return Seek(0, begin); }
  std::int64_t SeekToEnd() { return Seek(0, end); }
  virtual std::int64_t GetPosition() const;
  virtual std::int64_t GetLength() const;   // -1 when not open
  virtual bool SetLength(std::int64_t length);

  CString GetFilePath() const { return m_path; }
  CString GetFileName() const;       // the last path component

  std::FILE* m_pStream = nullptr;

 protected:
  bool OpenStream(const char* path, UINT flags, CFileException* error);
  CString m_path;
};

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(const char* path, UINT flags) { Open(path, flags); }

  bool Open(const char* path, UINT flags, CFileException* error = nullptr) override;

  // Reads the next line into `line` without its line end; false at the end
  // of the file when nothing was read.
  bool ReadString(CString& line);
  // Reads at most max - 1 bytes of the next line, keeping its '\n'; null at
  // the end of the file. The CR of a CRLF is dropped in text mode.
  char* ReadString(char* buffer, UINT max);
  // Writes the text as it is (put '\n' where a line ends).
  bool WriteString(const char* text);

 private:
  bool m_text = true;
};
