// The clipboard (clipboard.h).
#include "platform/gui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Keeps one process-wide State that the open, data and close calls share. Data set while the
// clipboard is open gathers as plain bytes in pending and reaches QClipboard in one step on close;
// reads go the other way, from QClipboard's MIME data into a fresh global block. Format ids become
// MIME types by their position in the list of registered names. Emptying, setting and getting fail
// unless OpenClipboard has succeeded first, while registering and asking for a format work at any
// time.
constexpr UINT kFirstRegistered = 0xC000;

struct State {
  std::vector<std::string> names;           // registered formats, from 0xC000
  bool open = false;
  bool emptied = false;
  std::map<UINT, QByteArray> pending;       // set while open
  std::vector<HGLOBAL> handedOut;           // blocks from GetClipboardData
  ~State() { FreeHandedOut(); }
  void FreeHandedOut() {
    for (HGLOBAL h : handedOut) GlobalFree(h);
    handedOut.clear();
  }
};

State& S() {
  static State s;
  return s;
}

// Copies all GlobalSize(h) bytes of the block; one that cannot be locked gives an empty array.
QByteArray BytesOf(HGLOBAL h) {
  QByteArray out;
  if (const void* p = GlobalLock(h)) {
    out = QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(GlobalSize(h)));
    GlobalUnlock(h);
  }
  return out;
}

}  // namespace

namespace orl::gui {
std::string ClipboardMimeType(UINT format) {
  if (format == CF_TEXT) return "text/plain";
  // The subtraction is reached only for ids from 0xC000 up, so it cannot wrap: with two names
  // registered, 0xC001 is index 1 and 0xC002 is unknown.
  if (format < kFirstRegistered || format - kFirstRegistered >= S().names.size()) return {};
  return "application/x-orl-clipboard-" + S().names[format - kFirstRegistered];
}
}  // namespace orl::gui

UINT RegisterClipboardFormat(LPCTSTR name) {
  if (!name || !*name) return 0;
  auto& names = S().names;
  // Names are compared case-sensitively and are not removed again, so a position, and with it the
  // id, holds until the program ends.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return kFirstRegistered + static_cast<UINT>(i);
  names.emplace_back(name);
  return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

BOOL OpenClipboard(HWND) {
  State& s = S();
  if (s.open || !QGuiApplication::clipboard()) return FALSE;
  s.open = true;
  s.emptied = false;
  s.pending.clear();
  s.FreeHandedOut();
  return TRUE;
}

BOOL EmptyClipboard() {
  State& s = S();
  if (!s.open) return FALSE;
  s.emptied = true;
  s.pending.clear();
  s.FreeHandedOut();
  return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
  State& s = S();
  if (!s.open || orl::gui::ClipboardMimeType(format).empty() || !block) return nullptr;
  QByteArray bytes = BytesOf(block);
  // A block may be larger than the string in it, so text ends at the first zero byte;
  // GetClipboardData puts a terminator back.
  if (format == CF_TEXT && bytes.indexOf('\0') >= 0) bytes.truncate(bytes.indexOf('\0'));
  s.pending[format] = bytes;
  GlobalFree(block);  // the clipboard keeps its own copy of the bytes
  // Only a sign of success: the block is already freed, so the caller must not use the handle.
  return block;
}

BOOL CloseClipboard() {
  State& s = S();
  if (!s.open) return FALSE;
  s.open = false;
  // Opened just for reading, so QClipboard is left alone. After EmptyClipboard the code goes on
  // even with nothing pending, which publishes an empty set and so clears the contents.
  if (!s.emptied && s.pending.empty()) return TRUE;
  QClipboard* cb = QGuiApplication::clipboard();
  auto* mime = new QMimeData;
  // setMimeData replaces everything, so the old formats are copied over first; pending data is
  // written after them and wins where the type is the same.
  if (!s.emptied)
    if (const QMimeData* old = cb->mimeData())
      for (const QString& f : old->formats()) mime->setData(f, old->data(f));
  for (const auto& [format, bytes] : s.pending)
    mime->setData(QString::fromStdString(orl::gui::ClipboardMimeType(format)), bytes);
  s.pending.clear();
  // QClipboard takes ownership of mime, so it is not deleted here.
  cb->setMimeData(mime);
  return TRUE;
}

HGLOBAL GetClipboardData(UINT format) {
  State& s = S();
  std::string type = orl::gui::ClipboardMimeType(format);
  if (!s.open || type.empty()) return nullptr;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasFormat(QString::fromStdString(type))) return nullptr;
  QByteArray bytes = mime->data(QString::fromStdString(type));
  if (format == CF_TEXT) bytes.append('\0');  // text comes terminated
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(bytes.size()));
  if (!h) return nullptr;
  if (!bytes.isEmpty()) {
    std::memcpy(GlobalLock(h), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    GlobalUnlock(h);
  }
  s.handedOut.push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::string type = orl::gui::ClipboardMimeType(format);
  QClipboard* cb = QGuiApplication::clipboard();
  if (type.empty() || !cb) return FALSE;
  const QMimeData* mime = cb->mimeData();
  return mime && mime->hasFormat(QString::fromStdString(type));
}
