/*
 * Moves typed values between the program and a flat little-endian byte stream, in one direction
 * fixed at construction. Typed loads go through load_exact, which asks can_load for the bytes; for
 * a file, fill tops up buf_, while a memory span is read in place. Stores go through put, which
 * either appends to the caller's vector or collects bytes in buf_ until Flush hands them to the
 * file. pos_ marks the next unread byte of whichever source is in use.
 */
#include "platform/core/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

CArchive::CArchive(CFile* file, UINT mode, int bufSize)
    : file_(file),
      loading_((mode & load) != 0),
      no_flush_on_delete_((mode & bNoFlushOnDelete) != 0),
      buf_size_(bufSize > 0 ? static_cast<std::size_t>(bufSize) : 4096) {
  if (!loading_) buf_.reserve(buf_size_);
}

CArchive::CArchive(std::span<const std::uint8_t> bytes) : loading_(true), mem_(bytes) {}

CArchive::CArchive(std::vector<std::uint8_t>& out) : loading_(false), out_(&out) {}

CArchive::~CArchive() {
  // With bNoFlushOnDelete set, bytes still in buf_ are dropped here unless Flush or Close ran
  // first.
  if (closed_ || loading_ || no_flush_on_delete_) return;
  try {
    Flush();
  } catch (const CArchiveException&) {
    // A destructor cannot report; Close is the way to see the failure.
  }
}

void CArchive::need_loading() const {
  if (closed_ || !loading_) throw CArchiveException(closed_ ? CArchiveException::genericException
                                                            : CArchiveException::writeOnly,
                                                    file_ ? file_->GetFilePath() : CString());
}

void CArchive::need_storing() const {
  if (closed_ || loading_) throw CArchiveException(closed_ ? CArchiveException::genericException
                                                           : CArchiveException::readOnly,
                                                   file_ ? file_->GetFilePath() : CString());
}

void CArchive::Flush() {
  if (loading_ || closed_ || file_ == nullptr || buf_.empty()) return;
  const bool ok = file_->Write(buf_.data(), static_cast<UINT>(buf_.size()));
  // The buffer is emptied before the result is checked, so the bytes of a failed write are not
  // offered again by a later Flush or by the destructor.
  buf_.clear();
  if (!ok) throw CArchiveException(CArchiveException::genericException, file_->GetFilePath());
}

void CArchive::Close() {
  if (closed_) return;
  if (!loading_) Flush();
  closed_ = true;
}

void CArchive::Abort() {
  buf_.clear();
  closed_ = true;
}

// ---- loading ---------------------------------------------------------------

void CArchive::fill() {
  // Keeps the unread bytes and appends up to one buffer more from the file.
  if (file_ == nullptr || eof_) return;
  // Unread bytes move to the front so that a value split across two file reads ends up contiguous:
  // with 4096 bytes held and pos_ at 4094, the last 2 move to index 0 and up to 4096 new ones
  // follow.
  if (pos_ > 0) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
  }
  const std::size_t have = buf_.size();
  buf_.resize(have + buf_size_);
  const UINT got = file_->Read(buf_.data() + have, static_cast<UINT>(buf_size_));
  buf_.resize(have + got);
  if (got == 0) eof_ = true;
}

bool CArchive::can_load(std::uint64_t n) {
  // Comparing n with the remainder, instead of adding it to pos_, keeps a huge 64-bit length from
  // wrapping around; pos_ never exceeds the size, so the subtraction cannot go below zero.
  if (file_ == nullptr) return n <= mem_.size() - pos_;
  while (buf_.size() - pos_ < n && !eof_) fill();
  return buf_.size() - pos_ >= n;
}

void CArchive::load_exact(void* out, std::size_t n) {
  need_loading();
  if (n == 0) return;
  if (!can_load(n)) throw CArchiveException(CArchiveException::endOfFile, file_ ? file_->GetFilePath() : CString());
  // The pointer is taken only after can_load, because fill may shift or reallocate buf_.
  const std::uint8_t* src = file_ == nullptr ? mem_.data() + pos_ : buf_.data() + pos_;
  std::memcpy(out, src, n);
  pos_ += n;
}

UINT CArchive::Read(void* buffer, UINT count) {
  need_loading();
  UINT done = 0;
  auto* dst = static_cast<std::uint8_t*>(buffer);
  while (done < count) {
    // can_load(1) refills only when nothing unread is left, so a large request is served piece by
    // piece and ends early at the end of the data.
    const std::size_t avail =
        file_ == nullptr ? mem_.size() - pos_ : (can_load(1) ? buf_.size() - pos_ : 0);
    if (avail == 0) break;
    const std::size_t n = std::min<std::size_t>(avail, count - done);
    std::memcpy(dst + done, (file_ == nullptr ? mem_.data() : buf_.data()) + pos_, n);
    pos_ += n;
    done += static_cast<UINT>(n);
  }
  return done;
}

std::uint64_t CArchive::load_le(int bytes) {
  std::uint8_t b[8];
  load_exact(b, static_cast<std::size_t>(bytes));
  std::uint64_t v = 0;
  // Starts at the highest byte: 34 12 gives 0x12 first and then 0x1234. The array limits bytes to
  // 8.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

CArchive& CArchive::operator>>(BYTE& v) { v = static_cast<BYTE>(load_le(1)); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = static_cast<WORD>(load_le(2)); return *this; }
CArchive& CArchive::operator>>(short& v) { v = static_cast<short>(static_cast<WORD>(load_le(2))); return *this; }
CArchive& CArchive::operator>>(int& v) { v = static_cast<int>(static_cast<std::uint32_t>(load_le(4))); return *this; }
CArchive& CArchive::operator>>(UINT& v) { v = static_cast<UINT>(load_le(4)); return *this; }
CArchive& CArchive::operator>>(float& v) {
  v = std::bit_cast<float>(static_cast<std::uint32_t>(load_le(4)));
  return *this;
}
CArchive& CArchive::operator>>(double& v) {
  v = std::bit_cast<double>(load_le(8));
  return *this;
}

std::uint64_t CArchive::ReadStringLength() {
  const std::uint64_t b = load_le(1);
  if (b < 0xFF) return b;
  // 0xFF is an escape to the next wider form, as is each all-ones value after it: FF 2C 01 yields
  // 0x012C, a length of 300.
  const std::uint64_t w = load_le(2);
  // This must come before the next test, which would otherwise accept 0xFFFE as an ordinary
  // length.
  if (w == 0xFFFE) throw CArchiveException(CArchiveException::badSchema, file_ ? file_->GetFilePath() : CString());
  if (w < 0xFFFF) return w;
  const std::uint64_t d = load_le(4);
  if (d < 0xFFFFFFFFu) return d;
  return load_le(8);
}

CArchive& CArchive::operator>>(CString& s) {
  const std::uint64_t n = ReadStringLength();
  // The bytes are checked to be there before the string is made.
  if (!can_load(n)) throw CArchiveException(CArchiveException::endOfFile, file_ ? file_->GetFilePath() : CString());
  std::string text(static_cast<std::size_t>(n), '\0');
  load_exact(text.data(), text.size());
  s = CString(std::move(text));
  return *this;
}

// ---- storing ---------------------------------------------------------------

void CArchive::put(const void* data, std::size_t n) {
  need_storing();
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (out_ != nullptr) {
    out_->insert(out_->end(), p, p + n);
    return;
  }
  if (file_ == nullptr) throw CArchiveException(CArchiveException::genericException);
  // buf_ is below buf_size_ on entry, since a full buffer is flushed at once, so each pass makes
  // progress. With 4090 of 4096 bytes held, storing 10 puts in 6, flushes, then buffers the other
  // 4.
  while (n > 0) {
    const std::size_t room = buf_size_ - buf_.size();
    const std::size_t k = std::min(room, n);
    buf_.insert(buf_.end(), p, p + k);
    p += k;
    n -= k;
    if (buf_.size() >= buf_size_) Flush();
  }
}

void CArchive::Write(const void* buffer, UINT count) { put(buffer, count); }

void CArchive::store_le(std::uint64_t v, int bytes) {
  std::uint8_t b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  put(b, static_cast<std::size_t>(bytes));
}

CArchive& CArchive::operator<<(BYTE v) { store_le(v, 1); return *this; }
CArchive& CArchive::operator<<(WORD v) { store_le(v, 2); return *this; }
CArchive& CArchive::operator<<(short v) { store_le(static_cast<WORD>(v), 2); return *this; }
CArchive& CArchive::operator<<(int v) { store_le(static_cast<std::uint32_t>(v), 4); return *this; }
CArchive& CArchive::operator<<(UINT v) { store_le(v, 4); return *this; }
CArchive& CArchive::operator<<(float v) { store_le(std::bit_cast<std::uint32_t>(v), 4); return *this; }
CArchive& CArchive::operator<<(double v) { store_le(std::bit_cast<std::uint64_t>(v), 8); return *this; }

void CArchive::WriteStringLength(std::uint64_t n) {
  // The limits mirror ReadStringLength. 254 takes one byte, 255 becomes FF FF 00, and 65534 skips
  // the 16-bit form because 0xFFFE is reserved there, giving FF FF FF FE FF 00 00.
  if (n < 0xFF) {
    store_le(n, 1);
  } else if (n < 0xFFFE) {
    store_le(0xFF, 1);
    store_le(n, 2);
  } else if (n < 0xFFFFFFFFu) {
    store_le(0xFF, 1);
    store_le(0xFFFF, 2);
    store_le(n, 4);
  } else {
    store_le(0xFF, 1);
    store_le(0xFFFF, 2);
    store_le(0xFFFFFFFFu, 4);
    store_le(n, 8);
  }
}

CArchive& CArchive::operator<<(const CString& s) {
  WriteStringLength(static_cast<std::uint64_t>(s.GetLength()));
  put(s.GetString(), static_cast<std::size_t>(s.GetLength()));
  return *this;
}
