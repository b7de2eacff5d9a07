/*
 * Copies chosen characters into a small font file of their own and passes a list of character
 * numbers with two paths through the system clipboard. The font is built record by record under a
 * temporary name, using the process-wide table of open units, and takes the place of the old one
 * only when every write, the save and the close have succeeded. The list is turned into bytes and
 * back by a matching pair of functions, and a second pair moves such bytes to and from the
 * clipboard without looking inside them.
 */
#include "editor/app/admin_clipboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "fontfiles/be_codec.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"
#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/archive.h"
#include "platform/core/memfile.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"
#include "platform/gui/clipboard.h"

namespace glimret {

namespace {

// Sizes count array elements, not bytes: 16-bit words for the first three, points for the last.
// They are also handed to the record calls as capacities, so they must match the vectors' lengths.
constexpr int kFontWords = 100000, kAreaWords = 100000, kDirWords = 30002, kPoints = 30000;
constexpr int kPathLength = 256;
constexpr int kPreferredUnit = 10;

// Whether an open unit of the process has the file at `path` open.
bool OpenOnSomeUnit(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  // Comparing device and inode finds the file even when it was opened under another spelling of
  // the path or through a link.
  for (int u = 1; u < 100; ++u) {
    std::FILE* f = fp_rwsrwb[u];
    if (f == nullptr) continue;
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
  }
  return false;
}

// The record calls take a fixed field of 256 characters filled up with blanks, so the path itself
// must fit in that length.
std::string Padded(const std::string& path) {
  std::string p = path;
  p.resize(kPathLength, ' ');
  return p;
}

}  // namespace

// Returns the preferred unit if it is free, otherwise the highest free one, or -1 when 1 to 99 are
// all taken. Nothing is reserved: the unit counts as free until a file is opened on it.
int FreeUnit(int preferred) {
  if (preferred >= 1 && preferred < 100 && fp_rwsrwb[preferred] == nullptr) return preferred;
  for (int u = 99; u >= 1; --u)
    if (fp_rwsrwb[u] == nullptr) return u;
  return -1;
}

std::string ClipboardFontPath() {
  const std::string dir = orl::UserDataDir("glimret");
  orl::EnsureDirectory(dir);
  return dir + "/clipboard.be";
}

// A character that cannot be read is reported and skipped, and the others are still copied. A
// failed write, save or close marks the whole file as bad, and the old clipboard font then stays
// in place.
void WriteClipboardFont(BrennoFileAccessParam* source, const std::int32_t* numbers, int count, int* status,
                        const std::string& pathIn) {
  int dummy = 0;
  int& st = status ? *status : dummy;
  st = kClipWritten;
  if (source == nullptr || (count > 0 && numbers == nullptr)) {
    st = kClipNotReplaced;
    return;
  }
  const std::string path = pathIn.empty() ? ClipboardFontPath() : pathIn;
  HandleClass sourceBuffer(source->m_hIOBuffer, 1);
  auto* srcBuf = static_cast<std::int16_t*>(sourceBuffer.Lock());
  const int srcCap = static_cast<int>(GlobalSize(source->m_hIOBuffer) / sizeof(std::int16_t));

  std::vector<std::int16_t> font, area, dir, codes;
  std::vector<float> x, y;
  // All work arrays are allocated before any file is touched, so running out of memory leaves
  // nothing to undo.
  try {
    font.assign(kFontWords, 0);
    area.assign(kAreaWords, 0);
    dir.assign(kDirWords, 0);
    codes.assign(kPoints, 0);
    x.assign(kPoints, 0.0f);
    y.assign(kPoints, 0.0f);
  } catch (const std::bad_alloc&) {
    st = kClipNoMemory;
    return;
  }
  // An old file that is open as a font cannot be replaced under it.
  if (OpenOnSomeUnit(path)) {
    st = kClipNotReplaced;
    return;
  }
  // The temporary file sits beside the target, so the final rename stays within one directory and
  // replaces the old font in one step.
  const std::string temp = path + ".new";
  std::remove(temp.c_str());
  const int unit = FreeUnit(kPreferredUnit);
  const std::string padded = Padded(temp);
  const int fontCap = kFontWords;
  char mode = ' ';
  int rs = 0;
  // The calls take their arguments by address, so even the action codes need variables. The
  // trailing numbers in each call are the lengths of its text arguments.
  const int create = 2, save = 3, close = 5;
  if (unit > 0) rws_file(&create, &unit, padded.c_str(), font.data(), &fontCap, &mode, &rs, kPathLength, 1);
  if (unit <= 0 || rs != 0) {
    AfxMessageBox("Sorry, could open new clipboard file", MB_OK);
    std::remove(temp.c_str());
    st = kClipNotCreated;
    return;
  }
  rws_init_header(font.data(), "cl        ", "be", 10, 2);
  const int dirCap = kDirWords, areaCap = kAreaWords, pointCap = kPoints;
  const float p = 0.0f;
  for (int k = 0; k < count; ++k) {
    std::array<float, orl::rws::kCharHeaderSlots> header{};
    int number = numbers[k];
    int cs = 0;
    char srcMode = source->m_cAccess;
    if (srcBuf == nullptr || srcCap <= 0 || source->m_nUnit < 1 || source->m_nUnit > 99) {
      // A missing buffer or a unit outside 1 to 99 is treated like a failed read and takes the
      // same path below.
      cs = 2;
    } else {
      const int srcUnit = source->m_nUnit;
      rwbbe_("read ", &srcUnit, &number, &srcMode, "be", &p, srcBuf, &srcCap, header.data(), dir.data(), &dirCap,
             area.data(), &areaCap, codes.data(), x.data(), y.data(), &pointCap, &cs, 5, 1, 2);
    }
    // The number goes in by address, so comparing it afterwards catches a read that came back with
    // a different character.
    if (cs != 0 || number != numbers[k]) {
      AfxMessageBox("Sorry, could not read a character for copying", MB_OK);
      continue;
    }
    rwbbe_("write", &unit, &number, &mode, "be", &p, font.data(), &fontCap, header.data(), dir.data(), &dirCap,
           area.data(), &areaCap, codes.data(), x.data(), y.data(), &pointCap, &cs, 5, 1, 2);
    if (cs != 0) st = kClipNotReplaced;
  }
  rws_file(&save, &unit, padded.c_str(), font.data(), &fontCap, &mode, &rs, kPathLength, 1);
  if (rs != 0) st = kClipNotReplaced;
  int cl = 0;
  // Runs even after a failed save, so that the unit is released; its own status variable keeps the
  // two results apart.
  rws_file(&close, &unit, padded.c_str(), font.data(), &fontCap, &mode, &cl, kPathLength, 1);
  if (cl != 0) st = kClipNotReplaced;
  if (st == kClipWritten && std::rename(temp.c_str(), path.c_str()) != 0) st = kClipNotReplaced;
  if (st != kClipWritten) std::remove(temp.c_str());
}

// The order is the format: count, font path, layout path, then the numbers as shorts. LoadClipData
// must read in the same order.
std::vector<std::uint8_t> StoreClipData(const AdminClipData& data) {
  std::vector<std::uint8_t> out;
  CArchive ar(out);
  ar << static_cast<int>(data.numbers.size());
  ar << CString(data.fontPath);
  ar << CString(data.layoutPath);
  for (std::int16_t n : data.numbers) ar << static_cast<short>(n);
  ar.Close();
  return out;
}

bool LoadClipData(std::span<const std::uint8_t> bytes, AdminClipData* out) {
  if (out == nullptr) return false;
  AdminClipData d;
  try {
    CArchive ar(bytes);
    int n = 0;
    ar >> n;
    // The limit keeps a damaged count from driving the loop; a list of more than 256 numbers is
    // refused as a whole.
    if (n < 0 || n > 256) return false;
    CString font, layout;
    ar >> font;
    ar >> layout;
    d.fontPath = font.GetString();
    d.layoutPath = layout.GetString();
    for (int k = 0; k < n; ++k) {
      short v = 0;
      ar >> v;
      d.numbers.push_back(v);
    }
  } catch (const CArchiveException&) {
    // A block that ends too early throws here. *out is assigned only after everything has been
    // read, so the caller's data stays as it was.
    return false;
  }
  *out = std::move(d);
  return true;
}

bool PutClipboardBlock(UINT format, const std::vector<std::uint8_t>& bytes, HWND owner) {
  CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  // Detach takes the memory away from the file object, and after SetClipboardData it belongs to
  // the system, so it must not be freed here.
  HGLOBAL block = file.Detach();
  if (block) SetClipboardData(format, block);
  CloseClipboard();
  return true;
}

int GetClipboardBlock(UINT format, std::vector<std::uint8_t>* bytes, HWND owner) {
  if (!OpenClipboard(owner)) return 113;
  HGLOBAL h = GetClipboardData(format);
  if (h == nullptr) {
    CloseClipboard();
    return 114;
  }
  // GlobalSize may report more than was stored, so the result can carry extra bytes at the end.
  // LoadClipData stops after its own count and ignores them.
  const std::size_t size = GlobalSize(h);
  const auto* p = static_cast<const std::uint8_t*>(GlobalLock(h));
  if (p == nullptr) {
    CloseClipboard();
    return 114;
  }
  // The handle belongs to the clipboard, so the bytes are copied before it is unlocked and the
  // clipboard closed.
  bytes->assign(p, p + size);
  GlobalUnlock(h);
  CloseClipboard();
  return 0;
}

}  // namespace glimret
