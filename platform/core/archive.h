// CArchive: binary serialisation on the model of the class library's archive,
// over a CFile or over a byte buffer in memory (the clipboard's blocks).
//
//   CFile f;
//   if (!f.Open(path, CFile::modeRead)) return 1;
//   CArchive ar(&f, CArchive::load);
//   try {
//     CString head; int n; float x;
//     ar >> head >> n >> x;
//   } catch (const CArchiveException& e) {   // truncated or damaged stream
//     return 2;
//   }
//
// Byte layout (the class library's, so files stay exchangeable):
// little-endian; BYTE 1 byte, WORD and short 2, int (LONG) and UINT (DWORD) 4,
// float IEEE 754 single (4), double (8). A CString is a length prefix and
// its bytes, without terminator:
//   length < 255              one byte
//   length < 0xFFFE           0xFF, then a 16-bit length
//   length < 0xFFFFFFFF       0xFF, 0xFFFF, then a 32-bit length
//   longer                    0xFF, 0xFFFF, 0xFFFFFFFF, then a 64-bit length
// (the 16-bit value 0xFFFE after 0xFF marks a string of 16-bit characters,
// which this archive never writes and refuses to load: badSchema).
//
// Errors: every load checks the bytes left first and throws
// CArchiveException (endOfFile) instead of reading past the end; a string
// length beyond what the source still holds throws before anything is
// allocated for it. A store whose file write fails throws
// CArchiveException (genericException); loading from a storing archive or
// storing into a loading one throws writeOnly / readOnly. The exception is
// thrown by value; every user of an archive catches it inside its own
// component and turns it into a status.
//
// Stores are buffered (bufSize bytes, 4096 by default) and reach the file
// on Flush or Close; the destructor of a storing archive flushes without
// throwing (call Close to see a write failure). Abort drops what is
// buffered. Closing an archive never closes its file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/cfile.h"
#include "platform/core/cstring.h"
#include "platform/core/windef.h"

class CArchiveException {
 public:
  enum Cause {
    none = 0,
    genericException = 1,  // the file could not be written
    readOnly = 2,          // a store into a loading archive
    endOfFile = 3,         // a load ran past the end of the data
    writeOnly = 4,         // a load from a storing archive
    badIndex = 5,
    badClass = 6,
    badSchema = 7,         // data this archive cannot take (16-bit strings)
  };
  explicit CArchiveException(int cause = none, CString file = CString()) : m_cause(cause), m_strFileName(file) {}
  int m_cause;
  CString m_strFileName;
};

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

  // An archive over an open file; the file stays owned by the caller.
  CArchive(CFile* file, UINT mode, int bufSize = 4096);
  // A loading archive over bytes in memory (they must outlive the archive).
  explicit CArchive(std::span<const std::uint8_t> bytes);
  // A storing archive that appends to `out`.
  explicit CArchive(std::vector<std::uint8_t>& out);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return loading_; }
  bool IsStoring() const { return !loading_; }
  CFile* GetFile() const { return file_; }

  // Writes what is buffered to the file (storing); throws on failure.
  void Flush();
  // Flush, then the archive is done; further use throws.
  void Close();
  // Done without flushing.
  void Abort();

  // Raw bytes. Read returns the bytes read (fewer only at the end of the
  // data; it never throws for that); Write throws as a store does.
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);

  CArchive& operator<<(BYTE v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(short v);
  CArchive& operator<<(int v);
  CArchive& operator<<(UINT v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(const CString& s);
  CArchive& operator<<(const char* s) { return *this << CString(s); }

  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(short& v);
  CArchive& operator>>(int& v);
  CArchive& operator>>(UINT& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(CString& s);

  // The length prefix alone (as a CString writes it), and its reading.
  void WriteStringLength(std::uint64_t length);
  std::uint64_t ReadStringLength();

 private:
  void need_loading() const;
  void need_storing() const;
  // Loads exactly n bytes or throws endOfFile (nothing is consumed then
  // from the caller's view: the archive is left failed).
  void load_exact(void* out, std::size_t n);
  // True when at least n more bytes can be loaded (reads ahead as needed).
  bool can_load(std::uint64_t n);
  void fill();
  void put(const void* data, std::size_t n);
  void store_le(std::uint64_t v, int bytes);
  std::uint64_t load_le(int bytes);

  CFile* file_ = nullptr;
  bool loading_ = true;
  bool closed_ = false;
  bool no_flush_on_delete_ = false;
  std::size_t buf_size_ = 4096;
  std::vector<std::uint8_t> buf_;   // load: bytes read ahead; store: bytes not yet written
  std::size_t pos_ = 0;             // load: next byte of buf_
  std::span<const std::uint8_t> mem_;  // memory source
  std::vector<std::uint8_t>* out_ = nullptr;  // memory sink
  bool eof_ = false;                // the file has no more bytes
};
