/*
 * Opens, reads, edits, saves and closes a font whose header and index live in the caller's I/O
 * buffer while the character data stays in a record file. OpenFont hangs an OpenFontState on the
 * parameter block; the calls that follow find the font through it, and CloseFont takes it back and
 * frees it. Record files go through the rws codecs, picked by the format in the header words,
 * while ZI fonts are read through their own library and converted to the same arrays, so
 * fill_character serves both. SaveChar and DeleteChar only mark the font dirty; the header is
 * written by SaveFont or CloseFont.
 */
#include "outside/plindo/font_access.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <string_view>
#include <vector>

#include "fontfiles/be_codec.h"
#include "fontfiles/char_access.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "fontfiles/zk_codec.h"
#include "memory/haspin/haspin.h"
#include "platform/core/msgbox.h"

namespace plindo {

using namespace orl::rws;

// What the library keeps of an open font.
struct OpenFontState {
  // Path and unit are copies taken at open, so a later save, close or message still refers to the
  // font that was opened even when the caller has changed the parameter block since.
  std::string path;
  int unit = 0;
  bool read_only = false;
  bool dirty = false;          // characters written or deleted since the last save
  bool damage_shown = false;   // one box per font for damaged characters
  std::vector<std::int16_t> saved_header;  // the header words as last saved
  // Scratch arrays of the character codecs, sized for the largest character.
  std::vector<std::int16_t> dir, area, codes;
  std::vector<float> x, y;
  // A ZI tagged font (read only) instead of a record file.
  ZiFile* zi = nullptr;
  // The ZI file belongs to this state, so deleting the state is what closes it; CloseFont relies
  // on that and does no closing of its own for a ZI font.
  ~OpenFontState() {
    if (zi) {
      zi_file_close(*zi);
      delete zi;
    }
  }
};

namespace {

// Units held by open records: a second font on a held unit would silently
// close the first one's file.
std::vector<int>& held_units() {
  // OpenFont adds a unit after a record file has opened and CloseFont removes it again. ZI fonts
  // take no unit and never appear here.
  static std::vector<int> units;
  return units;
}
void release_unit(int unit) {
  auto& u = held_units();
  u.erase(std::remove(u.begin(), u.end(), unit), u.end());
}

// The point limit sizes the scratch arrays in GetChar. Character numbers end at 65534, so the word
// value 65535 is not accepted as a number; operation names go to the codecs as exactly five
// characters, blank padded.
constexpr int kMaxPoints = 65535;
constexpr int kOpLen = 5;
constexpr int kMaxNumber = 65534;

// The I/O buffer, locked for one operation.
class LockedBuffer {
 public:
  // The capacity counts 16-bit words, not bytes: a block of 144 bytes gives 72. A null handle or a
  // failed lock leaves words() null, which callers have to test before they read the header.
  explicit LockedBuffer(HGLOBAL h) : h_(h) {
    if (h_) {
      words_ = static_cast<std::int16_t*>(GlobalLock(h_));
      capacity_ = static_cast<int>(std::min<std::size_t>(GlobalSize(h_) / 2, 0x7fffffff));
    }
  }
  ~LockedBuffer() {
    if (words_) GlobalUnlock(h_);
  }
  LockedBuffer(const LockedBuffer&) = delete;
  LockedBuffer& operator=(const LockedBuffer&) = delete;
  std::int16_t* words() const { return words_; }
  int capacity() const { return capacity_; }

 private:
  HGLOBAL h_;
  std::int16_t* words_ = nullptr;
  int capacity_ = 0;
};

// Stores the status in the block as well as returning it, so the two agree. It dereferences acc,
// which is why the public functions return kNotOpen directly for a null block.
int finish(BrennoFileAccessParam* acc, int status) {
  acc->m_nStatus = status;
  return status;
}

void show(const char* library, const std::string& what, const std::string& path, int status) {
  std::string text = what + " \"" + path + "\": " + StatusText(status) + ".";
  MessageBox(text.c_str(), library, MB_OK | MB_ICONEXCLAMATION);
}

std::string record_path(const BrennoFileAccessParam* acc) {
  return std::string(acc->m_szFilePath, strnlen(acc->m_szFilePath, sizeof acc->m_szFilePath));
}

// The operations used here are 1 to open for writing, 2 to create, 3 to write the header, 4 to
// open for reading and 5 to close. The two last arguments are the lengths of path and mode, as
// Fortran-style string parameters need them.
int file_op(int op, int unit, const std::string& path, const LockedBuffer& buf, char* mode) {
  int st = 0, cap = buf.capacity();
  rws_file(&op, &unit, path.c_str(), buf.words(), &cap, mode, &st, static_cast<int>(path.size()), 1);
  return st;
}

// The comparison is by whole two-letter codes in upper or lower case; whatever is not in the list,
// an empty format included, is handled as BE.
Family family_of(std::string_view format) {
  static constexpr std::string_view zk[] = {"ZK", "zk", "RO", "ro", "SB", "sb"};
  for (auto f : zk)
    if (format == f) return Family::ZK;
  return Family::BE;
}

// One call of the character codec of the font's format.
int codec_call(const char* op, BrennoFileAccessParam* acc, int* number, const LockedBuffer& buf, float* header,
               std::int16_t* dir, int dir_cap, std::int16_t* area, int area_cap, std::int16_t* codes, float* x,
               float* y, int point_cap) {
  // The codecs take the format as two characters with a length of 2, not as a terminated string,
  // so a shorter one is filled up with blanks.
  char format[2] = {' ', ' '};
  std::string_view f = header_format(buf.words());
  for (std::size_t i = 0; i < 2 && i < f.size(); ++i) format[i] = f[i];
  int unit = acc->m_nUnit, cap = buf.capacity(), st = 0;
  const float precision = 1000.0f;
  // The number goes in by pointer because NEXT answers with the number it found, which GetChar
  // then stores in the character. Within the BE family, CN goes to rws_char_be and the other
  // formats to rwbbe; both take the same arguments, so one call serves either.
  if (family_of(std::string_view(format, 2)) == Family::ZK) {
    rws_char_zk(op, &unit, number, &acc->m_cAccess, format, buf.words(), &cap, header, dir, &dir_cap, area,
                &area_cap, codes, x, y, &point_cap, &st, kOpLen, 1, 2);
  } else {
    const bool conic = std::string_view(format, 2) == "CN" || std::string_view(format, 2) == "cn";
    auto call = conic ? rws_char_be : rwbbe;
    call(op, &unit, number, &acc->m_cAccess, format, &precision, buf.words(), &cap, header, dir, &dir_cap, area,
         &area_cap, codes, x, y, &point_cap, &st, kOpLen, 1, 2);
  }
  return st;
}

bool header_changed(const OpenFontState& s, const LockedBuffer& buf) {
  // A different length already means a change, and testing it first keeps the comparison below
  // within words that both sides have. This also catches header words the caller edited directly
  // in the buffer, which the dirty flag does not know about.
  const long h = header_length(buf.words());
  if (static_cast<long>(s.saved_header.size()) != h) return true;
  return !std::equal(s.saved_header.begin(), s.saved_header.end(), buf.words());
}

void remember_header(OpenFontState& s, const LockedBuffer& buf) {
  // The length comes from the header itself, so it is limited to the buffer before the words are
  // copied.
  long h = std::min<long>(header_length(buf.words()), buf.capacity());
  s.saved_header.assign(buf.words(), buf.words() + h);
}

bool mode_is_next(const BrennoFileAccessParam* acc) {
  return orl::ftn::padded_is_any(acc->m_szMode, kOpLen, {"NEXT", "next"});
}

// Rounds first and clamps after, so 40000.0 becomes 32767 instead of wrapping to a negative word.
std::int16_t clamp_word(float v) { return orl::ftn::to_word(std::clamp(orl::ftn::nint(v), -32768, 32767)); }

// Fills ch from the codec's arrays of a character of n points.
int fill_character(ZKCharData* ch, int number, const float* header, const std::int16_t* dir, int n,
                   const std::int16_t* codes, const float* x, const float* y) {
  // The old handles of ch are overwritten here without being freed, so the caller must have called
  // ReleaseAll. The new blocks are obtained before ch is touched: when one of them fails, those
  // already obtained are freed and ch stays as it was.
  const int nc = static_cast<int>(directory_contours(dir));
  HGLOBAL hk = nullptr, hx = nullptr, hy = nullptr, hs = nullptr, hc = nullptr;
  const bool ok = n == 0 || (GetMemory(&hk, n * 2) && GetMemory(&hx, n * 4) && GetMemory(&hy, n * 4) &&
                             GetMemory(&hs, n * 4) && GetMemory(&hc, nc * 12));
  if (!ok) {
    for (HGLOBAL* h : {&hk, &hx, &hy, &hs, &hc}) FreeHandle(h);
    return kNoRoom;
  }
  if (n > 0) {
    HandleClass k(hk, 1), xs(hx, 1), ys(hy, 1), c(hc, 1);
    std::memcpy(k.Lock(), codes, static_cast<std::size_t>(n) * 2);
    std::memcpy(xs.Lock(), x, static_cast<std::size_t>(n) * 4);
    std::memcpy(ys.Lock(), y, static_cast<std::size_t>(n) * 4);
    // The directory begins with two words of its own; the contour entries follow, six words or 12
    // bytes each, and are copied unchanged as the contour table.
    if (nc > 0) std::memcpy(c.Lock(), dir + 2, static_cast<std::size_t>(nc) * 12);
  }
  ch->m_hKind = hk;
  ch->m_hX = hx;
  ch->m_hY = hy;
  ch->m_hSelect = hs;
  ch->m_hContours = hc;
  ch->m_nContours = nc;
  // The codec's header comes first and the number, point count and extrema are laid over it, so
  // the order matters: those later values are the ones that count.
  for (int i = 0; i < kCharHeaderSlots; ++i) ch->m_header[i] = static_cast<std::uint16_t>(clamp_word(header[i]));
  ch->m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
  ch->m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  // The extrema of the points (a BE record keeps the x offset in its place).
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  coord_min_max(codes, x, &n, &xmin, &xmax);
  coord_min_max(codes, y, &n, &ymin, &ymax);
  ch->m_header[ZKCharData::kXMin] = static_cast<std::uint16_t>(clamp_word(xmin));
  ch->m_header[ZKCharData::kXMax] = static_cast<std::uint16_t>(clamp_word(xmax));
  ch->m_header[ZKCharData::kYMin] = static_cast<std::uint16_t>(clamp_word(ymin));
  ch->m_header[ZKCharData::kYMax] = static_cast<std::uint16_t>(clamp_word(ymax));
  const auto dl = orl::ftn::to_block_word(2 + 6L * nc);
  ch->m_header[ZKCharData::kDirectoryBlock] = static_cast<std::uint16_t>(dl.block);
  ch->m_header[ZKCharData::kDirectoryWord] = static_cast<std::uint16_t>(dl.word);
  // Uses the extreme just stored, so it has to follow the lines above. With an XMin of 50 and a
  // left side bearing of 30 the left line is at 20, and an advance of 600 puts the right line at
  // 620. Without an advance, an XMax of 560 and a right side bearing of 60 give 620 too.
  ch->m_leftLine = ch->SignedWord(ZKCharData::kXMin) - ch->SignedWord(ZKCharData::kLeftSideBearing);
  // The right line lies one advance from the left one: an import that
  // rounded advance, side bearings and extent each on its own keeps its
  // advance through every edit (a record without an advance takes the right
  // side bearing from the extreme).
  const int advance = ch->m_header[ZKCharData::kAdvanceWidth];
  ch->m_rightLine = advance != 0 ? ch->m_leftLine + advance
                                 : ch->SignedWord(ZKCharData::kXMax) + ch->SignedWord(ZKCharData::kRightSideBearing);
  return kOk;
}

void empty_character(ZKCharData* ch) {
  // The number is saved before the header is cleared, so a character that failed to load still
  // tells which one it was. The part lengths 3 and 12 and the scale 1 are the same constants
  // take_character writes.
  const std::uint16_t number = ch->m_header[ZKCharData::kCharNumber];
  ch->ReleaseAll();
  ch->m_nContours = 0;
  std::fill(std::begin(ch->m_header), std::end(ch->m_header), std::uint16_t{0});
  ch->m_header[ZKCharData::kFirstPartLength] = 3;
  ch->m_header[ZKCharData::kSecondPartLength] = 12;
  ch->m_header[ZKCharData::kScale] = 1;
  ch->m_header[ZKCharData::kDirectoryWord] = 2;
  ch->m_header[ZKCharData::kCharNumber] = number;
  ch->m_leftLine = ch->m_rightLine = 0;
}

// A character as the codec takes it for writing.
struct WriteArrays {
  float header[kCharHeaderSlots]{};
  std::vector<std::int16_t> dir, area, codes;
  std::vector<float> x, y;
};

// Whether a character's widths are still those its header words hold: the
// metric lines lie where fill_character derives them from those words (the
// left side bearing from the extreme, the advance from the left line), and
// the outline's extremes round to the stored ones.
bool metrics_as_read(const ZKCharData* ch, float xmin, float xmax) {
  // Both lines at 0 count as lines that were never placed, even when the header words would put
  // them there.
  if (ch->m_leftLine == 0 && ch->m_rightLine == 0) return false;
  const int x0 = ch->SignedWord(ZKCharData::kXMin), x1 = ch->SignedWord(ZKCharData::kXMax);
  if (ch->m_leftLine != x0 - ch->SignedWord(ZKCharData::kLeftSideBearing)) return false;
  if (ch->m_rightLine != ch->m_leftLine + ch->m_header[ZKCharData::kAdvanceWidth]) return false;
  return orl::ftn::nint(xmin) == x0 && orl::ftn::nint(xmax) == x1;
}

bool take_character(const ZKCharData* ch, int number, WriteArrays* w) {
  const int n = static_cast<int>(ch->PointCount());
  // One element more than there are points keeps the arrays non-empty for a character without
  // points, so the codec still gets valid pointers.
  w->codes.assign(static_cast<std::size_t>(n) + 1, 0);
  w->x.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  w->y.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  std::vector<ContourEntry> table;
  if (n > 0) {
    const auto need = static_cast<std::size_t>(n);
    // The blocks are checked against the point count before copying, since that count comes from
    // the header words and not from the blocks. For 100 points they must hold at least 200, 400
    // and 400 bytes; larger blocks are fine. A false return makes SaveChar refuse the character
    // before anything is written.
    if (!ch->m_hKind || !ch->m_hX || !ch->m_hY || GlobalSize(ch->m_hKind) < need * 2 ||
        GlobalSize(ch->m_hX) < need * 4 || GlobalSize(ch->m_hY) < need * 4)
      return false;
    HandleClass k(ch->m_hKind, 1), xs(ch->m_hX, 1), ys(ch->m_hY, 1);
    const void *pk = k.Lock(), *px = xs.Lock(), *py = ys.Lock();
    if (!pk || !px || !py) return false;
    std::memcpy(w->codes.data(), pk, need * 2);
    std::memcpy(w->x.data(), px, need * 4);
    std::memcpy(w->y.data(), py, need * 4);
    // The contour table is optional: when it is absent or too short the character is still
    // written, with the orientation and nesting that pack_contour_directory leaves in the
    // directory.
    const auto nc = static_cast<std::size_t>(std::max(0, static_cast<int>(ch->m_nContours)));
    if (nc > 0 && ch->m_hContours && GlobalSize(ch->m_hContours) >= nc * sizeof(ContourEntry)) {
      HandleClass c(ch->m_hContours, 1);
      if (const auto* e = static_cast<const ContourEntry*>(c.Lock())) table.assign(e, e + nc);
    }
  }
  // The directory from the contour starts; the orientation and nesting the
  // character's own table gives where its contours are the same.
  w->dir.assign(6 * static_cast<std::size_t>(n) + 8, 0);
  int cap = static_cast<int>(w->dir.size()), st = 0;
  pack_contour_directory(w->codes.data(), w->x.data(), w->y.data(), &n, w->dir.data(), &cap, &st);
  if (st != 0) return false;
  const long nc = directory_contours(w->dir.data());
  // The table is trusted only if the number of contours and the points in each agree with the
  // rebuilt directory. A table of 4 and 3 points against contours of 3 and 4 is dropped as a
  // whole, because its entries would describe other contours.
  if (static_cast<long>(table.size()) == nc) {
    bool same = true;
    for (auto c : contours(w->dir.data()))
      same = same && table[static_cast<std::size_t>(c.index - 1)].points == c.last - c.first + 1;
    if (same)
      for (long c = 1; c <= nc; ++c) {
        // Contours count from 1 and the first entry starts at word 2, so for c = 1 these are words
        // 4 and 5, the third and fourth word of the entry.
        w->dir[static_cast<std::size_t>(6 * c - 2)] = table[static_cast<std::size_t>(c - 1)].orientation;
        w->dir[static_cast<std::size_t>(6 * c - 1)] = table[static_cast<std::size_t>(c - 1)].level;
      }
  }
  w->area.assign(2 * static_cast<std::size_t>(n) + 4, 0);

  float* h = w->header;
  // Starts from the character's own words so that slots not recomputed below pass through
  // unchanged; the fixed, counted and measured values then replace theirs.
  for (int i = 0; i < kCharHeaderSlots; ++i) h[i] = static_cast<float>(ch->SignedWord(i));
  h[kSlotM] = 3;
  h[kSlotNumber] = static_cast<float>(stored_number(number));
  h[kSlotPartB] = 12;
  h[kSlotPoints] = static_cast<float>(n);
  h[kSlotScale] = 1;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  coord_min_max(w->codes.data(), w->x.data(), &n, &xmin, &xmax);
  coord_min_max(w->codes.data(), w->y.data(), &n, &ymin, &ymax);
  h[kSlotXMin] = xmin;
  h[kSlotXMax] = xmax;
  h[kSlotYMin] = ymin;
  h[kSlotYMax] = ymax;
  h[kSlotBlack] = xmax - xmin;
  if (metrics_as_read(ch, xmin, xmax)) {
    // The metric lines and the extremes are where the read put them: the
    // stored widths go back as they were (an import may have rounded each
    // of them on its own, so their sum need not be the advance).
    for (int i : {kSlotAdvance, kSlotLsb, kSlotBlack, kSlotRsb}) h[i] = static_cast<float>(ch->SignedWord(i));
  } else if (ch->m_leftLine != 0 || ch->m_rightLine != 0) {
    // Moving the outline keeps the lines and shifts the bearings. With lines at 20 and 620 and an
    // outline from 60 to 560, the bearings are 40 and 60, the black width is 500 and the advance
    // comes to 600. When both lines are 0 this branch is skipped, and the header's advance and
    // bearings stay while only the black width is new.
    h[kSlotLsb] = xmin - static_cast<float>(ch->m_leftLine);
    h[kSlotRsb] = static_cast<float>(ch->m_rightLine) - xmax;
    h[kSlotAdvance] = h[kSlotLsb] + h[kSlotBlack] + h[kSlotRsb];
  }
  return true;
}

bool file_is_empty_or_missing(const std::string& path) {
  struct stat sb {};
  // A stat that fails for whatever reason counts as missing, which makes OpenFont try to create
  // the file. A directory or other special file is never taken for an empty font.
  if (::stat(path.c_str(), &sb) != 0) return true;
  return S_ISREG(sb.st_mode) && sb.st_size == 0;
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last extension is cut, so dir/a.b.be gives a.b, and a name whose only dot is the
  // first character is kept whole.
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

int save_now(BrennoFileAccessParam* acc, OpenFontState& s, const LockedBuffer& buf, const char* library) {
  // An unchanged font returns before the read-only test, so closing a font that was merely read
  // shows no message. A read-only font whose header words were altered in the buffer does report
  // kNoAccess.
  if (!s.dirty && !header_changed(s, buf)) return kOk;
  if (s.read_only) {
    show(library, "The font cannot be saved", s.path, kNoAccess);
    return kNoAccess;
  }
  int st = file_op(3, s.unit, s.path, buf, &acc->m_cAccess);
  if (st != kOk) {
    show(library, "The font could not be saved", s.path, st);
    return st;
  }
  // Reached only after a successful write: a failed one leaves the dirty flag and the old header
  // copy, so the next save tries again.
  s.dirty = false;
  remember_header(s, buf);
  return kOk;
}


// ---- ZI tagged fonts (read only) ----------------------------------------------

int zi_to_rws(int st) {
  switch (st) {
    case zi_status::ok: return kOk;
    case zi_status::not_found: case zi_status::cannot_open: case zi_status::no_read: return kMissing;
    case zi_status::char_not_found: return kNotFound;
    case zi_status::out_of_memory: case zi_status::alloc_failure: case zi_status::array_too_small: return kNoRoom;
    default: return kReadError;
  }
}

// The 72 header words of a ZI font as the record files have them.
void zi_header(const ZiFile& f, const std::string& path, std::int16_t* h) {
  const std::string name = base_name(path);
  rws_init_header(h, name.c_str(), "ZI", static_cast<int>(name.size()), 2);
  // Counts beyond a signed word are capped, so 40000 characters are shown as 32767. A unit size of
  // 0 or below is replaced by 15000 two lines further on.
  h[58] = static_cast<std::int16_t>(std::min<std::uint32_t>(f.char_count, 32767));
  h[59] = clamp_word(static_cast<float>(f.fohd.ascent));
  h[60] = orl::ftn::to_word(f.fohd.unit_size > 0 ? std::min(f.fohd.unit_size, 65535) : 15000);
  h[61] = clamp_word(static_cast<float>(f.fohd.second_height));
  h[62] = clamp_word(static_cast<float>(f.fohd.descent));
}

int open_zi(BrennoFileAccessParam* acc, OpenFontState& s, const LockedBuffer& buf) {
  auto* f = zi_file_new();
  if (!f) return kNoRoom;
  int st = zi_open(*f, 4, s.path.c_str(), 0);
  if (st != zi_status::ok) {
    // The file object passes to the state only on success; until then it has to be closed and
    // deleted here, as the state's destructor does not know it yet.
    zi_file_close(*f);
    delete f;
    return zi_to_rws(st);
  }
  s.zi = f;
  s.read_only = true;
  zi_header(*f, s.path, buf.words());
  return kOk;
}

int zi_get(OpenFontState& s, bool next, int number, ZKCharData* ch) {
  ZiChar c;
  zi_char_init(c);
  std::uint32_t code = static_cast<std::uint32_t>(std::max(number, 0));
  int st;
  // A NEXT from -1 means the first character. Code 0 is tried by an exact read first, because
  // stepping on from 0 would pass over it; if it does not exist, the step from 0 finds the first
  // one after it.
  if (next && number < 0) {
    code = 0;
    st = zi_char_access(1, *s.zi, c, code);
    if (st == zi_status::char_not_found) st = zi_char_access(2, *s.zi, c, code);
  } else {
    st = zi_char_access(next ? 2 : 1, *s.zi, c, code);
  }
  // Codes above the largest number cannot be kept in the 16-bit number word, so they are answered
  // as not found.
  if (st == zi_status::ok && code > static_cast<std::uint32_t>(kMaxNumber)) st = zi_status::char_not_found;
  if (st != zi_status::ok) {
    zi_char_free(c);
    return zi_to_rws(st);
  }
  const int n = c.points.count, nc = c.contours.count;
  std::vector<std::int16_t> dir(2 + 6 * static_cast<std::size_t>(std::max(nc, 0)), 0);
  auto dl = orl::ftn::to_block_word(2 + 6L * nc);
  dir[0] = orl::ftn::to_word(dl.block);
  dir[1] = orl::ftn::to_word(dl.word);
  int first = 0;
  for (int k = 0; k < nc; ++k) {
    const int last = c.contours.last[static_cast<std::size_t>(k)];
    // Turns inclusive last-point indexes into directory entries. With last points 3 and 6, the
    // first contour has 4 points at word position 2 * 1 + 1 = 3, and the second has 3 points at 2
    // * 5 + 1 = 11. The fifth word of an entry stays 0.
    auto pos = orl::ftn::to_block_word(2L * (first + 1) + 1);
    std::int16_t* e = dir.data() + 2 + 6 * k;
    e[0] = orl::ftn::to_word(pos.block);
    e[1] = orl::ftn::to_word(pos.word);
    e[2] = c.contours.orientation[static_cast<std::size_t>(k)];
    e[3] = c.contours.nesting[static_cast<std::size_t>(k)];
    e[5] = orl::ftn::to_word(last - first + 1);
    first = last + 1;
  }
  float header[kCharHeaderSlots]{};
  header[kSlotM] = 3;
  header[kSlotPartB] = 12;
  header[kSlotPoints] = static_cast<float>(n);
  header[kSlotAdvance] = c.advance;
  header[kSlotLsb] = c.lsb;
  header[kSlotBlack] = c.extent;
  header[kSlotRsb] = c.rsb;
  header[kSlotScale] = 1;
  // After the loop, first is one past the last contour's end, so comparing it with n rejects an
  // outline with points left over or missing. The character is freed only afterwards, since its
  // arrays are read directly here.
  int result = first == n || nc == 0 ? fill_character(ch, static_cast<int>(code), header, dir.data(), n,
                                                      c.points.code.data(), c.points.x.data(), c.points.y.data())
                                     : kReadError;
  zi_char_free(c);
  return result;
}

}  // namespace

std::string StatusText(int status) {
  switch (status) {
    case kOk: return "done";
    case kNoAccess: return "the file cannot be read or written";
    case kMissing: return "the file is missing or cannot be opened";
    case kReadError: return "the file is damaged or could not be read";
    case kWriteError: return "the file could not be written (disk full?)";
    case kBadUnit: return "bad unit number, or the file cannot be created";
    case kNotOpen: return "no font is open";
    case kNoBuffer: return "no I/O buffer";
    case kNoRoom: return "no room (buffer, index or memory too small)";
    case kNotFound: return "no such character";
    case kExists: return "the character exists already";
    default: return "status " + std::to_string(status);
  }
}

int OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header, NewFontFormat fmt, const char* library,
             bool read_zi) {
  if (!acc) return kNotOpen;
  // Must come before the buffer is filled again: closing may still have to save the previous
  // font's header from that buffer. It also frees the unit, so reopening on the same unit passes
  // the test below.
  if (acc->m_pOpen) CloseFont(acc, library);
  if (!acc->m_hIOBuffer) return finish(acc, kNoBuffer);
  LockedBuffer buf(acc->m_hIOBuffer);
  if (!buf.words()) return finish(acc, kNoBuffer);
  auto s = std::make_unique<OpenFontState>();
  s->path = record_path(acc);
  s->unit = acc->m_nUnit;
  const bool reading_only = acc->m_nFlag == 4;
  acc->m_cAccess = ' ';
  const bool zi = read_zi && acc->m_nFileKind == kFileKindZI;
  if (!zi && std::find(held_units().begin(), held_units().end(), s->unit) != held_units().end()) {
    if (header) std::fill(header, header + kFontHeaderWords, std::uint16_t{0});
    show(library, "The unit " + std::to_string(s->unit) + " is in use by another font; cannot open", s->path, kBadUnit);
    return finish(acc, kBadUnit);
  }
  int st;
  if (zi) {
    st = open_zi(acc, *s, buf);
  } else if (!reading_only && file_is_empty_or_missing(s->path)) {
    st = file_op(2, s->unit, s->path, buf, &acc->m_cAccess);
    if (st == kOk) {
      const std::string name = base_name(s->path);
      const char* code = fmt == NewFontFormat::ZK ? "ZK" : "BE";
      // A new font gets its header in the buffer and is written at once, so the file on disk is
      // complete before OpenFont returns. The word at 60 is set after the initialisation, 15000
      // for ZK and 1000 for BE.
      rws_init_header(buf.words(), name.c_str(), code, static_cast<int>(name.size()), 2);
      buf.words()[60] = static_cast<std::int16_t>(fmt == NewFontFormat::ZK ? 15000 : 1000);
      st = file_op(3, s->unit, s->path, buf, &acc->m_cAccess);
      // Gives the unit back after a failed first write; the result of the close is ignored so that
      // the caller sees the reason for the failure.
      if (st != kOk) file_op(5, s->unit, s->path, buf, &acc->m_cAccess);
    }
  } else {
    st = file_op(reading_only ? 4 : 1, s->unit, s->path, buf, &acc->m_cAccess);
    s->read_only = reading_only;
    if (st == kNoAccess && !reading_only) {
      // A font that cannot be written is still read: its writes then fail.
      acc->m_cAccess = ' ';
      st = file_op(4, s->unit, s->path, buf, &acc->m_cAccess);
      s->read_only = true;
    }
  }
  if (st != kOk) {
    if (header) std::fill(header, header + kFontHeaderWords, std::uint16_t{0});
    show(library, "The font could not be opened", s->path, st);
    return finish(acc, st);
  }
  // Taken once the buffer holds the header as it is on disk, so that only later changes make a
  // save necessary. Ownership of the state passes to the parameter block below, and CloseFont
  // takes it back.
  remember_header(*s, buf);
  if (!s->zi) held_units().push_back(s->unit);
  if (header) std::memcpy(header, buf.words(), kFontHeaderWords * 2);
  acc->m_pOpen = s.release();
  return finish(acc, kOk);
}

int GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index, const char* library) {
  (void)library;
  // Cleared before any test, so a failed call never leaves the caller with an old handle. On
  // success the handle is the caller's.
  if (index) *index = nullptr;
  if (!acc) return kNotOpen;
  if (!acc->m_pOpen || !index) return finish(acc, kNotOpen);
  LockedBuffer buf(acc->m_hIOBuffer);
  if (ZiFile* zi = acc->m_pOpen->zi) {
    // The ZI directory in code order: number, 0, position in the directory.
    std::vector<std::uint16_t> entries;
    ZiCharEntry e;
    std::uint32_t code = 0;
    // The loop below steps to codes after 0, so character 0 has to be looked up on its own. Three
    // words are added per character, which is why the count is the size divided by 3.
    if (zi_find_char(*zi, 0, e) == zi_status::ok) entries.insert(entries.end(), {0, 0, static_cast<std::uint16_t>(e.index)});
    while (zi_next_char(*zi, code, e) == zi_status::ok && code <= static_cast<std::uint32_t>(kMaxNumber))
      entries.insert(entries.end(), {static_cast<std::uint16_t>(code), 0, static_cast<std::uint16_t>(e.index)});
    HGLOBAL h = nullptr;
    if (!GetMemory(&h, static_cast<int>(entries.size() * 2))) return finish(acc, kNoRoom);
    HandleClass lock(h, 1);
    if (void* out = lock.Lock()) std::memcpy(out, entries.data(), entries.size() * 2);
    *index = h;
    if (header) header[58] = static_cast<std::uint16_t>(entries.size() / 3);
    return finish(acc, kOk);
  }
  HeaderLayout l;
  if (buf.words()) orl::rws::settle_index(buf.words());  // entries in their stored order
  if (!buf.words() || !header_layout(buf.words(), &l)) return finish(acc, kReadError);
  HGLOBAL h = nullptr;
  if (!GetMemory(&h, static_cast<int>(l.n * 6))) return finish(acc, kNoRoom);
  HandleClass lock(h, 1);
  if (auto* out = static_cast<std::uint16_t*>(lock.Lock())) {
    const std::int16_t* e = buf.words() + l.entries;
    for (long i = 0; i < l.n; ++i) {
      // The index keeps numbers in their stored form; actual_number undoes what stored_number does
      // when a character is written. The other two words are copied unchanged.
      out[3 * i] = static_cast<std::uint16_t>(actual_number(e[3 * i]));
      out[3 * i + 1] = static_cast<std::uint16_t>(e[3 * i + 1]);
      out[3 * i + 2] = static_cast<std::uint16_t>(e[3 * i + 2]);
    }
  }
  *index = h;
  if (header) header[58] = static_cast<std::uint16_t>(l.n);
  return finish(acc, kOk);
}

int GetChar(BrennoFileAccessParam* acc, int number, ZKCharData* ch, const char* library) {
  if (!acc) return kNotOpen;
  if (!ch) return finish(acc, kNoRoom);
  if (!acc->m_pOpen) {
    empty_character(ch);
    return finish(acc, kNotOpen);
  }
  OpenFontState& s = *acc->m_pOpen;
  const bool next = mode_is_next(acc);
  // NEXT accepts -1 as the place before the first character; an ordinary read starts at 0. A
  // number outside the range empties ch and shows no message.
  if (number > kMaxNumber || number < (next ? -1 : 0)) {
    empty_character(ch);
    return finish(acc, kNotFound);
  }
  // Allocated at the first read and kept for the life of the font, so reading many characters does
  // not allocate these large arrays again.
  if (s.dir.empty()) {
    s.dir.assign(6 * static_cast<std::size_t>(kMaxPoints) + 8, 0);
    s.area.assign(2 * static_cast<std::size_t>(kMaxPoints) + 4, 0);
    s.codes.assign(kMaxPoints, 0);
    s.x.assign(kMaxPoints, 0.0f);
    s.y.assign(kMaxPoints, 0.0f);
  }
  int st;
  if (s.zi) {
    ch->ReleaseAll();
    st = zi_get(s, next, number, ch);
  } else {
    LockedBuffer buf(acc->m_hIOBuffer);
    float header[kCharHeaderSlots]{};
    int n = number;
    st = codec_call(next ? "NEXT " : "READ ", acc, &n, buf, header, s.dir.data(), static_cast<int>(s.dir.size()),
                    s.area.data(), static_cast<int>(s.area.size()), s.codes.data(), s.x.data(), s.y.data(),
                    kMaxPoints);
    const int points = static_cast<int>(header[kSlotPoints]);
    // The count comes from the file and decides how much fill_character copies, so it is checked
    // against the scratch arrays first.
    if (st == kOk && (points < 0 || points > kMaxPoints)) st = kReadError;
    if (st == kOk) {
      ch->ReleaseAll();
      st = fill_character(ch, n, header, s.dir.data(), points, s.codes.data(), s.x.data(), s.y.data());
    }
  }
  if (st != kOk) {
    empty_character(ch);
    // A missing character is an ordinary answer and shows nothing. Other failures show one box per
    // open font, so a run through a damaged font does not stop at every character; the status is
    // still returned each time.
    if (st != kNotFound && !s.damage_shown) {
      s.damage_shown = true;
      show(library, "A character of the font could not be read", s.path, st);
    }
  }
  return finish(acc, st);
}

int SaveChar(BrennoFileAccessParam* acc, int number, const ZKCharData* ch, AddHow how, const char* library) {
  if (!acc) return kNotOpen;
  if (!acc->m_pOpen) return finish(acc, kNotOpen);
  OpenFontState& s = *acc->m_pOpen;
  if (!ch || number < 0 || number > kMaxNumber) return finish(acc, kNoRoom);
  if (s.read_only) {
    show(library, "The font is read-only", s.path, kNoAccess);
    return finish(acc, kNoAccess);
  }
  WriteArrays w;
  if (!take_character(ch, number, &w)) {
    show(library, "The character to be written is incomplete", s.path, kReadError);
    return finish(acc, kReadError);
  }
  LockedBuffer buf(acc->m_hIOBuffer);
  int n = number;
  // With AddOnly an existing character is not replaced and kExists comes back without a message,
  // leaving the caller to decide. The capacity passed last is one more than the point count,
  // matching the arrays in w.
  int st = codec_call(how == AddHow::AddOnly ? "NEW  " : "WRITE", acc, &n, buf, w.header, w.dir.data(),
                      static_cast<int>(w.dir.size()), w.area.data(), static_cast<int>(w.area.size()), w.codes.data(),
                      w.x.data(), w.y.data(), static_cast<int>(w.codes.size()));
  if (st == kOk) s.dirty = true;
  if (st != kOk && st != kExists) show(library, "The character could not be written", s.path, st);
  return finish(acc, st);
}

int DeleteChar(BrennoFileAccessParam* acc, int number, const char* library) {
  if (!acc) return kNotOpen;
  if (!acc->m_pOpen) return finish(acc, kNotOpen);
  OpenFontState& s = *acc->m_pOpen;
  if (number < 0 || number > kMaxNumber) return finish(acc, kNotFound);
  if (s.read_only) {
    show(library, "The font is read-only", s.path, kNoAccess);
    return finish(acc, kNoAccess);
  }
  LockedBuffer buf(acc->m_hIOBuffer);
  float header[kCharHeaderSlots]{};
  header[kSlotM] = 3;
  header[kSlotPartB] = 12;
  // Deleting needs no outline, yet the codec takes the full argument list, so it gets the smallest
  // valid arrays: block 0, word 2 is the position for a directory without contours.
  std::int16_t dir[8]{0, 2}, area[4]{0, 2}, codes[1]{};
  float x[1]{}, y[1]{};
  int n = number;
  int st = codec_call("DEL  ", acc, &n, buf, header, dir, 8, area, 4, codes, x, y, 1);
  if (st == kOk) s.dirty = true;
  if (st != kOk && st != kNotFound) show(library, "The character could not be deleted", s.path, st);
  return finish(acc, st);
}

int SaveFont(BrennoFileAccessParam* acc, const char* library) {
  if (!acc) return kNotOpen;
  if (!acc->m_pOpen) return finish(acc, kNotOpen);
  LockedBuffer buf(acc->m_hIOBuffer);
  return finish(acc, save_now(acc, *acc->m_pOpen, buf, library));
}

int CloseFont(BrennoFileAccessParam* acc, const char* library) {
  if (!acc) return kNotOpen;
  if (!acc->m_pOpen) return finish(acc, kOk);
  // From here the state is freed on every return, and the block no longer refers to it, so a
  // second CloseFont simply returns kOk.
  std::unique_ptr<OpenFontState> s(acc->m_pOpen);
  acc->m_pOpen = nullptr;
  if (s->zi) return finish(acc, kOk);  // read only; the state closes the file
  release_unit(s->unit);
  LockedBuffer buf(acc->m_hIOBuffer);
  // A failed save does not stop the close: the unit is closed in any case and the changes not yet
  // written are lost with the state. The save's status is returned in preference to that of the
  // close.
  int st = buf.words() ? save_now(acc, *s, buf, library) : kNoBuffer;
  // The unit is released even when the caller took the buffer away.
  int op = 5, unit = s->unit, closed = 0, cap = kRecordWords;
  std::vector<std::int16_t> spare(buf.words() ? 0 : kRecordWords);
  std::int16_t* words = buf.words() ? buf.words() : spare.data();
  if (buf.words()) cap = buf.capacity();
  rws_file(&op, &unit, "", words, &cap, &acc->m_cAccess, &closed, 0, 1);
  return finish(acc, st != kOk ? st : closed);
}

int CharacterCount(const BrennoFileAccessParam* acc) {
  // Returns -1 rather than 0 when the count cannot be found, so an empty font can be told from one
  // that is not open or has no usable header.
  if (!acc || !acc->m_pOpen || !acc->m_hIOBuffer) return -1;
  LockedBuffer buf(acc->m_hIOBuffer);
  HeaderLayout l;
  if (!buf.words() || !header_layout(buf.words(), &l)) return -1;
  return static_cast<int>(l.n);
}

}  // namespace plindo
