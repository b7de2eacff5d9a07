#include "memory/haspin/haspin.h"

#include <climits>

#include "memory/haspin/zkchardata.h"
#include "memory/shared/work_data_impl.h"
#include "platform/core/resources.h"

namespace {

// Haspin's own string table: the fallback for programs that define no text
// for the out-of-memory message.
const orl::StringTableRegistration haspin_strings(
    "Haspin", orl::ModuleKind::Library, {{kHaspinOutOfMemoryString, "No Enough Memory"}});

// The point count of a character (header word 7), 0 for none. Reads one
// field of the record without needing its run-time type information, which
// lives in the font-file library that this library does not link.
__attribute__((no_sanitize("vptr"))) unsigned point_count(const ZKCharData* ch) {
  return ch != nullptr ? ch->m_header[ZKCharData::kPointCount] : 0u;
}

}  // namespace

namespace orl::memory {

std::string OutOfMemoryText() {
  std::string text;
  LoadResourceString(kHaspinOutOfMemoryString, text, "Haspin");
  return text;
}

const bool kFreeHandleAlwaysClears = false;

}  // namespace orl::memory

extern "C" void AllocTempArray(ZKCharData* ch) { orl::memory::AllocWorkArrays(point_count(ch)); }

// ---- HandleClass

HandleClass::HandleClass() : m_handle(nullptr), m_unlock(0) {}
HandleClass::HandleClass(HGLOBAL handle, int unlock) : m_handle(handle), m_unlock(unlock) {}
HandleClass::HandleClass(const HandleClass& other) = default;
HandleClass& HandleClass::operator=(const HandleClass& other) = default;

HandleClass::~HandleClass() {
  if (m_unlock != 0) Unlock();
}

void* HandleClass::Lock() { return m_handle != nullptr ? GlobalLock(m_handle) : nullptr; }

void HandleClass::Unlock() {
  if (m_handle != nullptr) GlobalUnlock(m_handle);
}

void HandleClass::Free() {
  if (m_handle == nullptr) return;
  Unlock();
  GlobalFree(m_handle);
  m_handle = nullptr;
}

// ---- GetTempBuffer

GetTempBuffer::GetTempBuffer(int bytes) : HandleClass(), m_size(bytes) { GetMemory(&m_handle, bytes); }

GetTempBuffer::~GetTempBuffer() {
  if (m_handle != nullptr) {
    GlobalUnlock(m_handle);
    GlobalFree(m_handle);
    m_handle = nullptr;
  }
}

// ---- GetTempForZK

namespace {
// The buffer order of LockAll, UnlockAll and ExpandTemp, and the exported
// pointer each buffer publishes.
struct Slot {
  GetTempBuffer GetTempForZK::*buffer;
  std::int32_t** published;
};
const Slot kSlotOrder[] = {
    {&GetTempForZK::s, &ps},  {&GetTempForZK::c, &pc},  {&GetTempForZK::c0, &pc0},
    {&GetTempForZK::ds, &pds}, {&GetTempForZK::g, &pg}, {&GetTempForZK::s0, &ps0},
};
}  // namespace

GetTempForZK::GetTempForZK(ZKCharData* ch)
    : c(static_cast<int>(point_count(ch) * 4)),
      s(static_cast<int>(point_count(ch) * 4)),
      g(static_cast<int>(point_count(ch) * 4)),
      c0(static_cast<int>(point_count(ch) * 4)),
      s0(static_cast<int>(point_count(ch) * 4)),
      ds(static_cast<int>(point_count(ch) * 4)),
      m_capacity(static_cast<int>(point_count(ch))),
      m_char(ch) {
  LockAll();
}

GetTempForZK::~GetTempForZK() { UnlockAll(); }

void GetTempForZK::LockAll() {
  for (const Slot& slot : kSlotOrder) {
    GetTempBuffer& b = this->*slot.buffer;
    // A buffer without memory publishes null rather than a stale address.
    *slot.published = b.m_handle != nullptr ? static_cast<std::int32_t*>(b.Lock()) : nullptr;
  }
}

void GetTempForZK::UnlockAll() {
  for (const Slot& slot : kSlotOrder) (this->*slot.buffer).Unlock();
}

namespace {

// Reallocates the six blocks of `t` to `newCapacity` points; the capacity
// changes only when all six grew.
bool grow(GetTempForZK& t, long long newCapacity) {
  if (newCapacity > INT_MAX / 4) return false;
  t.UnlockAll();
  bool all = true;
  for (const Slot& slot : kSlotOrder) {
    GetTempBuffer& b = t.*slot.buffer;
    if (b.m_handle == nullptr) {
      // A buffer whose first allocation failed gets a fresh block now.
      if (GetMemory(&b.m_handle, static_cast<int>(newCapacity * 4)) == 0) all = false;
      continue;
    }
    HGLOBAL h = GlobalReAlloc(b.m_handle, static_cast<std::size_t>(newCapacity) * 4, GMEM_ZEROINIT);
    if (h != nullptr)
      b.m_handle = h;
    else
      all = false;  // the old block stays valid at its old size
  }
  if (all) t.m_capacity = static_cast<int>(newCapacity);
  t.LockAll();
  return all;
}

}  // namespace

bool GetTempForZK::ExpandTemp() { return grow(*this, 2LL * m_capacity); }

bool GetTempForZK::ExpandTemp(int n) {
  if (n < 0) return false;
  return grow(*this, static_cast<long long>(m_capacity) + n);
}
