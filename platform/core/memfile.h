// CMemFile and CSharedFile: files in memory, so that a CArchive stores into
// and loads from a memory block (the clipboard's data) as from a disk file.
//
//   CSharedFile out;                        // store
//   { CArchive ar(&out, CArchive::store); ar << n << name; ar.Close(); }
//   HGLOBAL h = out.Detach();               // a movable block holding the bytes
//
//   CSharedFile in;                         // load (the block is outside data)
//   in.SetHandle(h, FALSE);
//   try { CArchive ar(&in, CArchive::load); ar >> n >> name; }
//   catch (const CArchiveException&) { ... truncated or damaged ... }
//   in.Detach();                            // hand the block back unchanged
//
// Reads never pass the end: Read returns what is left (0 at the end), so an
// archive over a short block raises CArchiveException (endOfFile). Seek to a
// negative position fails (-1, position unchanged); a position past the end
// reads nothing, and a write there first fills the gap with zeros. The file
// grows in steps of growBytes (a file with growBytes 0 over a fixed buffer
// cannot grow: such a write fails).
//
// Ownership: a CMemFile owns its buffer; CSharedFile::SetHandle makes the
// file own the block until Detach, which returns a block holding the file's
// bytes (the attached one, resized, or a new one) and leaves the file empty.
// Closing or destroying a file that still owns a block frees it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/cfile.h"
#include "platform/core/winmem.h"

constexpr UINT GMEM_DDESHARE = 0x2000;

class CMemFile : public CFile {
 public:
  explicit CMemFile(UINT growBytes = 1024);
  // A file over a copy of `size` bytes; growBytes 0 keeps it at that size.
  CMemFile(const BYTE* buffer, UINT size, UINT growBytes = 0);
  ~CMemFile() override;

  bool Open(const char*, UINT, CFileException* = nullptr) override { return false; }
  void Close() override;
  UINT Read(void* buffer, UINT count) override;
  bool Write(const void* buffer, UINT count) override;
  bool Flush() override { return true; }
  std::int64_t Seek(std::int64_t offset, UINT from) override;
  std::int64_t GetPosition() const override { return static_cast<std::int64_t>(pos_); }
  std::int64_t GetLength() const override { return static_cast<std::int64_t>(data_.size()); }
  bool SetLength(std::int64_t length) override;

  // The bytes (valid until the next write).
  const std::vector<std::uint8_t>& Bytes() const { return data_; }

 protected:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
  UINT grow_;
};

class CSharedFile : public CMemFile {
 public:
  explicit CSharedFile(UINT allocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT growBytes = 4096);
  ~CSharedFile() override;
  // Attaches a block: the file holds its GlobalSize bytes and owns it.
  // allowGrow FALSE keeps the file at the block's size.
  void SetHandle(HGLOBAL block, BOOL allowGrow = TRUE);
  // The block holding the file's bytes; the file is empty after. 0 when a
  // block cannot be made.
  HGLOBAL Detach();
  void Close() override;

 private:
  UINT flags_;
  UINT growStep_;
  HGLOBAL block_ = nullptr;
};
