// Memory files (memfile.h).
#include "platform/core/memfile.h"

#include <algorithm>
#include <cstring>

CMemFile::CMemFile(UINT growBytes) : grow_(growBytes) {}
CMemFile::CMemFile(const BYTE* buffer, UINT size, UINT growBytes)
    : data_(buffer, buffer + (buffer ? size : 0)), grow_(growBytes) {}
// The derived part of a CSharedFile is already gone here, so only the byte buffer is released; its
// block is freed by its own destructor.
CMemFile::~CMemFile() { CMemFile::Close(); }

void CMemFile::Close() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  // Seek may leave pos_ past the end; returning here also keeps the unsigned subtraction below
  // from wrapping.
  if (!buffer || pos_ >= data_.size()) return 0;
  std::size_t n = std::min<std::size_t>(count, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<UINT>(n);
}

bool CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return true;
  if (!buffer) return false;
  std::size_t end = pos_ + count;
  if (end > data_.size()) {
    if (grow_ == 0) return false;
    // Capacity in whole steps of the growth size.
    std::size_t cap = (end + grow_ - 1) / grow_ * grow_;
    // With grow_ 1024 and end 1500, cap is 2048. Only the capacity is rounded; the length becomes
    // exactly end, and resize zeroes any gap left by a seek past the old end.
    if (data_.capacity() < cap) data_.reserve(cap);
    data_.resize(end, 0);
  }
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ = end;
  return true;
}

std::int64_t CMemFile::Seek(std::int64_t offset, UINT from) {
  std::int64_t base = from == begin ? 0 : from == current ? static_cast<std::int64_t>(pos_)
                                                         : static_cast<std::int64_t>(data_.size());
  // Tested before adding, as signed overflow is undefined; base is not negative, so only a
  // positive offset can overflow.
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
  pos_ = static_cast<std::size_t>(base + offset);
  return base + offset;
}

bool CMemFile::SetLength(std::int64_t length) {
  if (length < 0) return false;
  if (static_cast<std::uint64_t>(length) > data_.size() && grow_ == 0) return false;
  data_.resize(static_cast<std::size_t>(length), 0);
  pos_ = std::min(pos_, data_.size());
  return true;
}

CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes)
    : CMemFile(growBytes), flags_(allocFlags), growStep_(growBytes) {}
CSharedFile::~CSharedFile() { CSharedFile::Close(); }

void CSharedFile::SetHandle(HGLOBAL block, BOOL allowGrow) {
  Close();
  block_ = block;
  if (const void* p = GlobalLock(block)) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    data_.assign(b, b + GlobalSize(block));
    GlobalUnlock(block);
  }
  // A step of 0 would make Write refuse to grow, so 4096 stands in when growth is allowed.
  grow_ = allowGrow ? (growStep_ ? growStep_ : 4096) : 0;
}

HGLOBAL CSharedFile::Detach() {
  HGLOBAL h = block_;
  const std::size_t n = data_.size();
  // An attached block is reallocated only when its size differs from the file's length.
  if (h && GlobalSize(h) != n) {
    HGLOBAL r = GlobalReAlloc(h, n, flags_);
    if (!r) return nullptr;  // the block stays the file's
    h = block_ = r;
  }
  if (!h) h = GlobalAlloc(flags_, n);
  if (!h) return nullptr;
  if (n) {
    void* p = GlobalLock(h);
    if (!p) return nullptr;
    std::memcpy(p, data_.data(), n);
    GlobalUnlock(h);
  }
  // The caller owns the block from here; a block_ left set would be freed by the next Close.
  block_ = nullptr;
  CMemFile::Close();
  // SetHandle may have set grow_ to 0, so the constructor's step is put back for reuse.
  grow_ = growStep_;
  return h;
}

void CSharedFile::Close() {
  if (block_) GlobalFree(block_);
  block_ = nullptr;
  CMemFile::Close();
}
