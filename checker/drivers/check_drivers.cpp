/*
 * Reads a font character by character, hands each one to the checks of its format and, when
 * correcting, saves it to a temporary font that replaces the target only after a run without
 * errors. One template, check_font, serves both formats: a FontLibrary table supplies the file
 * functions, and a BEChecks or ZKChecks object supplies the check calls. All characters pass
 * through one reused record, which the checks may change in place before it is saved.
 * ProcessFontFile puts the copy and the cleanup around the driver.
 */
#include "checker/drivers/check_drivers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "checker/drivers/option_texts.h"
#include "fontfiles/cha_table.h"
#include "memory/haspin/haspin.h"
#include "outside/contourcheck/chardata.h"
#include "outside/jastro/jastro.h"
#include "outside/krastel/krastel.h"
#include "outside/molvar/molvar.h"
#include "outside/plindo/font_access.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"

#if __has_include("stems/width_check.h")
#include "stems/width_check.h"
// Defined only when the header is found; otherwise the call of the width check in
// CheckStemsAndSerifs is left out of the build.
#define ORLISK_HAVE_WIDTH_CHECK 1
#endif

namespace orlisk {
namespace {

// Source and target are open at the same time in a correcting run, so their units must differ.
constexpr int kSourceUnit = 99;
constexpr int kTargetUnit = 98;
constexpr int kWorkCapacity = 1000;  // entries of each work array, shared with the check functions
constexpr int kHeaderTextByte = 18;  // the header's text area: bytes 18 to 95
constexpr int kHeaderTextEnd = 96;
// These nine words go from the source header to the target header. The em word 60 lies among them,
// so the corrected font keeps the em square of its source.
constexpr int kFirstMetricWord = 59, kLastMetricWord = 67;
constexpr int kEmWord = 60;

// Copies exactly five bytes and no terminating zero, so the mode text must have five characters.
// This is why "read " and "next " end in a blank.
void set_mode(BrennoFileAccessParam& acc, const char* mode) { std::memcpy(acc.m_szMode, mode, 5); }

// A path too long for the field is cut, and the field is terminated in either case.
void set_path(BrennoFileAccessParam& acc, const std::string& path) {
  std::snprintf(acc.m_szFilePath, sizeof acc.m_szFilePath, "%s", path.c_str());
}

// The outside library of one format.
struct FontLibrary {
  // All four functions return a status, with 0 for success. The driver also takes 18 from get as
  // the normal end of the font.
  int (*open)(BrennoFileAccessParam*, std::uint16_t*);
  int (*get)(BrennoFileAccessParam*, std::int32_t, ZKCharData*);
  int (*save)(BrennoFileAccessParam*, std::int32_t, const ZKCharData*);
  int (*close)(BrennoFileAccessParam*);
  bool zk_kind;  // the ZK driver sets the file kind 0 on both records
};

const FontLibrary kZeprin{Zeprin_OpenFont, Zeprin_GetCharKXY, Zeprin_SaveCharKXY, Zeprin_CloseFont, false};
const FontLibrary kKrastel{Krastel_OpenFont, Krastel_GetCharKXY, Krastel_SaveCharKXY, Krastel_CloseFont, true};

// The three work arrays of one character's checks: marks x, y (floats) and
// codes (int32), 1000 entries each.
class CheckWorkArrays {
 public:
  CheckWorkArrays() {
    // Floats and int32 values both take 4 bytes, so each block has 4000 bytes.
    for (HGLOBAL& h : handles_) GetMemory(&h, kWorkCapacity * 4);
  }
  ~CheckWorkArrays() {
    for (HGLOBAL& h : handles_) FreeHandle(&h);
  }
  CheckWorkArrays(const CheckWorkArrays&) = delete;
  CheckWorkArrays& operator=(const CheckWorkArrays&) = delete;

  bool ok() const { return handles_[0] && handles_[1] && handles_[2]; }
  HGLOBAL handle(int i) const { return handles_[i]; }
  // Passed by address to the check functions. The extreme-point insertion and the main BE check
  // share it, and it is not reset between them.
  std::int32_t count = 0;

 private:
  HGLOBAL handles_[3] = {0, 0, 0};
};

// The character names of a layout table, when it has both columns.
class CharacterNames {
 public:
  explicit CharacterNames(const std::string& layout_path) {
    if (layout_path.empty()) return;
    ChaInit(&table_);
    // Set before the result of the read is known, so that a table whose read failed is freed as
    // well.
    loaded_ = true;
    bool read = ChaRead(layout_path.c_str(), &table_) == 0;
    key_ = ChaGetKeyId(table_, "BrennoNum");
    value_ = ChaGetKeyId(table_, "PSName");
    available_ = read && key_ >= 0 && value_ >= 0;
    // Without both columns no lookup is possible, so the table is freed at once and name returns
    // empty texts from then on.
    if (!available_) release();
  }
  ~CharacterNames() { release(); }
  CharacterNames(const CharacterNames&) = delete;
  CharacterNames& operator=(const CharacterNames&) = delete;

  // The PostScript name of character `number`, or empty.
  std::string name(unsigned number) const {
    if (!available_) return {};
    std::int32_t key = static_cast<std::int32_t>(number);
    std::int16_t count = 0;
    const char* result[1] = {nullptr};
    // Asks for one name at most. An unknown number or a null text gives an empty string, and the
    // driver then lists the character by its number alone.
    ChaLookup(table_, key_, value_, &key, &count, result, 1);
    if (count < 1 || !result[0]) return {};
    return result[0];
  }

 private:
  void release() {
    // The flag is cleared after the table is freed, so the destructor does not free it again when
    // the constructor has already done so.
    if (loaded_) ChaFree(&table_);
    loaded_ = false;
  }
  ChaTable table_{};
  bool loaded_ = false, available_ = false;
  int key_ = -1, value_ = -1;
};

// The listing writer of the environment, or nothing.
class Listing {
 public:
  explicit Listing(const CheckEnvironment& env) : env_(env) {}
  void line(const std::string& text) const {
    if (env_.write) env_.write(text.c_str(), 1);
  }
  void error(const std::string& what) const { line("*** error: " + what + " ***"); }

 private:
  // Held by reference, so the environment must outlive the listing.
  const CheckEnvironment& env_;
};

// Writes the status only when it returns false. A directory or another path that is not a regular
// file counts as missing too.
bool is_nonempty_file(const std::string& path, int* status) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *status = 2;  // missing
    return false;
  }
  if (st.st_size == 0) {
    *status = 3;  // not a font
    return false;
  }
  return true;
}

std::string file_name_of(const std::string& path) {
  // Both kinds of separator count, so "out/a.be" gives "a.be". A path without a separator is
  // returned whole.
  std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Puts the target's file name into the header's text area, cut to fit with
// its terminating zero.
void put_header_name(std::uint16_t* header, const std::string& name) {
  auto* bytes = reinterpret_cast<char*>(header);
  // 96 - 18 - 1 leaves 77 characters. A name of 80 characters loses its last three, and its
  // terminating zero falls on byte 95, the last of the area.
  std::size_t room = kHeaderTextEnd - kHeaderTextByte - 1;
  std::size_t n = std::min(name.size(), room);
  std::memcpy(bytes + kHeaderTextByte, name.data(), n);
  bytes[kHeaderTextByte + n] = '\0';
}

// The per-character checks of one format.
struct BEChecks {
  const BEOptionSet& o;
  bool stem_check() const { return o.StemOrSerifCheck(); }
  template <class Stem>
  void run(ZKCharData& ch, CheckWorkArrays& work, float* mx, float* my, std::int32_t* mc, std::int32_t correct,
           MsgProcedure cb, const Listing& listing, Stem&& stem) const {
    // Both records are built anew for each character, so the switch cleared below stays cleared
    // for this character only.
    BECheckOptions opt = MakeBECheckOptions(o);
    BECheckTolerances tol = MakeBECheckTolerances(o);
    // Runs first, so the widths are measured on the points as they were read, before a correction
    // moves or adds any.
    if (stem_check()) stem(1, o);
    if (opt.CheckExtremInsert) {
      // Taken before the insertion to work out the number of added points: 24 before and 28 after
      // are listed as 4. The unsigned difference is formed only when the count has grown.
      unsigned before = ch.PointCount();
      Jastro_SetExtrema(&ch, o.ExtremTol, mx, my, mc, &work.count, correct, cb);
      if (correct && ch.PointCount() > before)
        listing.line(FormatText("corrected by adding %ld points", static_cast<long>(ch.PointCount() - before)));
      // The insertion has just been done, so the main check below is not asked for it again.
      opt.CheckExtremInsert = 0;
    }
    Jastro_ImproveBEPoints1(&ch, &tol, &opt, mx, my, mc, &work.count, correct, cb);
  }
};

struct ZKChecks {
  const ZKOptionSet& o;
  bool stem_check() const { return o.StemOrSerifCheck(); }
  template <class Stem>
  void run(ZKCharData& ch, CheckWorkArrays& work, float* mx, float* my, std::int32_t* mc, std::int32_t correct,
           MsgProcedure cb, const Listing&, Stem&& stem) const {
    ZKCheckOptions opt = MakeZKCheckOptions(o);
    ZKCheckTolerances tol = MakeZKCheckTolerances(o);
    // The first argument tells the width check the format: 0 here, 1 in BEChecks.
    if (stem_check()) stem(0, o);
    Molvar_ImproveBEPoints1(&ch, &tol, &opt, mx, my, mc, &work.count, correct, cb);
  }
};

// While a font is checked, the font-file libraries' own message boxes are
// answered at once without being shown: every failure of theirs that the
// driver sees ends the font with an error line in the listing, and a batch
// of many damaged fonts must run unattended. Other boxes pass on.
class QuietFontLibraries {
 public:
  QuietFontLibraries() {
    // The hook captures this object's address, so the object must stay where it is while the hook
    // is set; copying is deleted for that reason.
    previous_ = orl::SetMessageBoxHook([this](const orl::MessageBoxRequest& r) {
      if (r.caption == "Zeprin" || r.caption == "Krastel") return orl::DefaultMessageBoxAnswer(r.type);
      return pass_on(r);
    });
  }
  // Puts the earlier hook back however check_font is left, including its early returns.
  ~QuietFontLibraries() { orl::SetMessageBoxHook(std::move(previous_)); }
  QuietFontLibraries(const QuietFontLibraries&) = delete;
  QuietFontLibraries& operator=(const QuietFontLibraries&) = delete;

 private:
  int pass_on(const orl::MessageBoxRequest& r) {
    if (previous_) return previous_(r);
    // The default (no hook): shown as the process would without this one.
    orl::MessageBoxHook self = orl::SetMessageBoxHook({});
    // Called while no hook is set. With this object's hook still in place the call would come
    // straight back here and never end.
    const int answer = MessageBox(r.text.c_str(), r.caption.c_str(), r.type);
    orl::SetMessageBoxHook(std::move(self));
    return answer;
  }
  orl::MessageBoxHook previous_;
};

template <class Checks>
void check_font(const FontLibrary& lib, const FontCheckJob& job, const Checks& checks, const CheckEnvironment& env) {
  // Declared first and so destroyed last: the hook still holds while the other locals are cleaned
  // up.
  QuietFontLibraries quiet;
  std::int32_t local = 0, local_corrected = 0;
  // The caller may leave either pointer null; the values then go to the locals, and the code below
  // needs no further tests.
  std::int32_t& result = job.result ? *job.result : local;
  std::int32_t& corrected = job.corrected ? *job.corrected : local_corrected;
  result = 0;
  corrected = 0;
  Listing listing(env);
  MsgProcedure cb = env.callback;
  CharacterNames names(job.layout_path);

  BrennoFileAccessParam source;
  BrennoFileAccessParam target;
  ZKCharData work;
  std::uint16_t source_header[kFontHeaderWords] = {};
  std::uint16_t target_header[kFontHeaderWords] = {};

  // Source. A path that holds no font is refused before the open, which
  // would otherwise make a new, empty font there.
  int status = 0;
  if (!is_nonempty_file(job.source_path, &status)) {
    listing.error(FormatText("font file \"%s\" cannot be opened: %s", job.source_path.c_str(),
                             plindo::StatusText(status).c_str()));
    result = status;
    return;
  }
  if (lib.zk_kind) source.m_nFileKind = kFileKindZK;
  set_path(source, job.source_path);
  source.m_nUnit = kSourceUnit;
  source.m_nFlag = 1;
  // The library is opened only when the I/O buffer was obtained; otherwise the run ends with the
  // status for a missing buffer.
  status = source.AllocIOBuffer() ? lib.open(&source, source_header) : plindo::kNoBuffer;
  if (status != 0) {
    listing.error(FormatText("font file \"%s\" cannot be opened: %s", job.source_path.c_str(),
                             plindo::StatusText(status).c_str()));
    lib.close(&source);
    result = status;
    return;
  }
  const unsigned em = source_header[kEmWord];
  listing.line(FormatText(CheckerString(IDS_EM_SQUARE).c_str(), static_cast<int>(em)));

  // Temporary target: always a fresh font, its header completed at once.
  if (job.correct) {
    std::remove(job.temp_path.c_str());
    if (lib.zk_kind) target.m_nFileKind = kFileKindZK;
    set_path(target, job.temp_path);
    target.m_nUnit = kTargetUnit;
    target.m_nFlag = 1;
    status = target.AllocIOBuffer() ? lib.open(&target, target_header) : plindo::kNoBuffer;
    if (status == 0) {
      set_mode(target, "read ");
      std::copy(source_header + kFirstMetricWord, source_header + kLastMetricWord + 1,
                target_header + kFirstMetricWord);
      put_header_name(target_header, file_name_of(job.target_path));
      // Lives only in this block, so it is gone before the target is closed below. The words
      // changed above are still only in target_header until they are passed on together with the
      // locked buffer.
      HandleClass buffer(target.m_hIOBuffer, 1);
      void* locked = buffer.Lock();
      status = locked ? Plindo_UpdateFontHeader(target_header, locked) : plindo::kNoBuffer;
    }
    if (status != 0) {
      listing.error(FormatText("temporary font for \"%s\" cannot be written: %s", job.target_path.c_str(),
                               plindo::StatusText(status).c_str()));
      lib.close(&source);
      lib.close(&target);
      result = status;
      return;
    }
  }

  // These stay zero when the stem check is off, and nothing reads them in that case.
  float guides[4] = {0, 0, 0, 0};
  const int guide_count = 4;
  if (checks.stem_check()) {
    // A reader supplied by the environment takes precedence over ReadGuideLines. A guide character
    // that is not found only adds a note to the listing; the checks still run.
    int found = env.guide_lines ? env.guide_lines(&source, source_header, guides, guide_count, 4)
                                : ReadGuideLines(&source, source_header, guides, guide_count, 4);
    if (!found) listing.line(CheckerString(IDS_NOTE_GUIDELINES));
  }
  // Must follow the guide lookup, because ReadGuideLines leaves the source in mode "read ", while
  // the loop below steps from one character to the next.
  set_mode(source, "next ");

  long current = -1;
  for (;;) {
    // Asks for the character after current, starting from -1. In a font with characters 108 and
    // 324 the calls pass -1, 108 and 324, and the third returns 18.
    status = lib.get(&source, static_cast<std::int32_t>(current), &work);
    unsigned number = work.m_header[ZKCharData::kCharNumber];
    if (status == 18) break;  // no character after the current one: the end
    if (status != 0) {
      listing.error(FormatText("font file \"%s\" cannot be read after character %ld: %s", job.source_path.c_str(),
                               current, plindo::StatusText(status).c_str()));
      result = status;
      break;
    }
    // A repeated number or a zero also ends the loop, without an error, so a read that does not
    // advance cannot keep it running for ever.
    if (static_cast<long>(number) == current || number == 0) break;
    current = number;

    std::string name = names.name(number);
    if (name.empty())
      listing.line(FormatText("Processing Character %ld", current));
    else
      listing.line(FormatText("Processing Character %ld (%s)", current, name.c_str()));

    {
      // Made for each character and freed at the end of this block, so no marks carry over to the
      // next one.
      CheckWorkArrays arrays;
      if (!arrays.ok()) {
        // The check functions are never handed a missing array; the
        // character is still written unchanged.
        listing.error(FormatText("not enough memory to check character %ld", current));
      } else {
        // Declared after arrays and so destroyed before it: the locks are gone by the time the
        // memory is freed.
        HandleClass hx(arrays.handle(0), 1), hy(arrays.handle(1), 1), hc(arrays.handle(2), 1);
        auto* mx = static_cast<float*>(hx.Lock());
        auto* my = static_cast<float*>(hy.Lock());
        auto* mc = static_cast<std::int32_t*>(hc.Lock());
        arrays.count = 0;
        // The points as read, to tell whether the checks changed the
        // character (the listing's summary counts corrected characters).
        contourcheck::PointArrays before;
        // When the points cannot be loaded, the character is still checked and saved but not
        // counted as corrected.
        const bool compare = job.correct && contourcheck::load_points(work, before);
        // The options parameter is generic because the two formats pass different option types
        // with the same stem and serif members. A measure that is switched off goes in as
        // direction -1.
        checks.run(work, arrays, mx, my, mc, job.correct, cb, listing, [&](std::int32_t be, const auto& o) {
          CheckStemsAndSerifs(&work, be, static_cast<float>(em), guides, guide_count,
                              o.CheckStemWidth ? o.HVStemWidth : -1, o.StemWidth,
                              o.CheckSerifWidth ? o.HVSerifWidth : -1, o.SerifWidth,
                              o.CheckSerifLength ? o.HVSerifLength : -1, o.SerifLength, cb);
        });
        contourcheck::PointArrays after;
        // Any exact difference in kinds or coordinates counts, and a character counts once however
        // many of its points changed.
        if (compare && contourcheck::load_points(work, after) &&
            (after.kinds != before.kinds || after.x != before.x || after.y != before.y))
          ++corrected;
      }
    }

    if (job.correct) {
      // Characters without changes are saved too, since the temporary font starts empty and has to
      // become a complete copy.
      status = lib.save(&target, static_cast<std::int32_t>(current), &work);
      if (status != 0) {
        listing.error(FormatText("character %ld cannot be written to the corrected font: %s", current,
                                 plindo::StatusText(status).c_str()));
        result = status;
        // Leaves the loop rather than the function, so that both fonts are still closed below.
        break;
      }
    }
  }

  lib.close(&source);
  if (job.correct) {
    status = lib.close(&target);
    // Closing can fail too, but an error found earlier is the one that is kept and reported.
    if (status != 0 && result == 0) {
      listing.error(FormatText("corrected font for \"%s\" cannot be written: %s", job.target_path.c_str(),
                               plindo::StatusText(status).c_str()));
      result = status;
    }
  }
}

// Copies the finished temporary font over the target through a temporary
// file beside it, so a failed copy leaves the old target whole.
bool copy_font(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::string data{std::istreambuf_iterator<char>(in), {}};
  // An empty temporary file counts as a failure, so it can never replace the target.
  if (in.bad() || data.empty()) return false;
  return orl::ReplaceFileContents(to, data);
}

}  // namespace

void CheckBEFont(FontCheckJob job, const BEOptionSet& options, const CheckEnvironment& env) {
  // The checks object holds the options by reference and lives until check_font returns.
  check_font(kZeprin, job, BEChecks{options}, env);
}

void CheckZKFont(FontCheckJob job, const ZKOptionSet& options, const CheckEnvironment& env) {
  check_font(kKrastel, job, ZKChecks{options}, env);
}

int ProcessFontFile(CheckFormat format, FontCheckJob job, const BEOptionSet& be, const ZKOptionSet& zk,
                    const CheckEnvironment& env) {
  std::int32_t result = 0, corrected = 0;
  std::int32_t* corrected_out = job.corrected;
  // The job is a copy, so the caller's pointers stay as they are. The driver counts into a local
  // because the number is passed on only once the copy has worked.
  job.result = &result;
  job.corrected = &corrected;
  if (format == CheckFormat::ZK)
    CheckZKFont(job, zk, env);
  else
    CheckBEFont(job, be, env);
  if (job.correct && result == 0 && !copy_font(job.temp_path, job.target_path)) {
    result = kCopyFailed;
    if (env.write)
      env.write(FormatText("*** error: the corrected font cannot be copied to \"%s\" ***", job.target_path.c_str())
                    .c_str(),
                1);
  }
  std::remove(job.temp_path.c_str());  // a file that was never made is no error
  // A run that corrected 12 characters but could not copy the font reports 0, since none of them
  // reached the target.
  if (corrected_out) *corrected_out = result == 0 && job.correct ? corrected : 0;
  return result;
}

int ReadGuideLines(BrennoFileAccessParam* acc, const std::uint16_t* header, float* guides, int count, int maximum) {
  int n = std::min(maximum, 4);
  (void)count;
  int all = 1;
  // The header values go in first and remain wherever a guide character is missing. A descender
  // word of 200 becomes -200, below the baseline.
  if (n > 0) guides[0] = 0.0f;
  if (n > 1) guides[1] = static_cast<float>(header[59]);
  if (n > 2) guides[2] = static_cast<float>(header[61]);
  if (n > 3) guides[3] = -static_cast<float>(header[62]);
  set_mode(*acc, "read ");
  ZKCharData ch;
  const struct {
    unsigned number;
    int slot;
  } kGuideChars[] = {{108, 1}, {324, 2}, {316, 3}};
  for (const auto& g : kGuideChars) {
    // Planted before each read, so a number left over from the previous one cannot pass for a
    // match. The number found afterwards, not the returned status, decides whether the character
    // exists.
    ch.m_header[ZKCharData::kCharNumber] = 65535;
    Zeprin_GetCharKXY(acc, static_cast<std::int32_t>(g.number), &ch);
    if (ch.m_header[ZKCharData::kCharNumber] != g.number) {
      all = 0;
      continue;
    }
    // With a maximum of 2 only slots 0 and 1 are written, yet all three characters are still
    // looked up for the return value. The bottom of slot 3 is read as a signed word because it can
    // lie below zero.
    if (n > g.slot)
      guides[g.slot] = g.slot == 3 ? static_cast<float>(ch.SignedWord(ZKCharData::kYMin))
                                   : static_cast<float>(ch.m_header[ZKCharData::kYMax]);
  }
  return all;
}

void CheckStemsAndSerifs(ZKCharData* ch, std::int32_t be, float em, const float* guides, std::int32_t guide_count,
                         std::int32_t stem_direction, float stem_width, std::int32_t serif_width_selector,
                         float serif_width, std::int32_t serif_length_selector, float serif_length,
                         MsgProcedure cb) {
  if (!ch) return;
  const std::int32_t n = static_cast<std::int32_t>(ch->PointCount());
  // Twelve bytes per contour and four more: 3 contours need 40 bytes.
  const std::int32_t dir_bytes = ch->m_nContours * 12 + 4;
  // A character without points or contours has nothing to measure, so it returns before any buffer
  // is requested.
  if (n <= 0 || ch->m_nContours <= 0) return;
  GetTempBuffer dir(dir_bytes);
  void* dest = dir.Lock();
  if (!dest || Plindo_CopyContourHeader(ch, dest) < 0) return;
  HandleClass kinds(ch->m_hKind, 1), xs(ch->m_hX, 1), ys(ch->m_hY, 1);
  auto* k = static_cast<const std::int16_t*>(kinds.Lock());
  auto* x = static_cast<const float*>(xs.Lock());
  auto* y = static_cast<const float*>(ys.Lock());
  // Returns without a message, as do the failures above. The points are reached through const
  // pointers, so this step only measures them.
  if (!k || !x || !y) return;
#ifdef ORLISK_HAVE_WIDTH_CHECK
  orl::stems::StemCheckParams params{guide_count,        stem_direction, stem_width,   serif_width_selector,
                                     serif_width,        serif_length_selector, serif_length, cb};
  orl::stems::check_stem_serif_widths(be, n, k, x, y, dir_bytes, static_cast<const std::int16_t*>(dest), em, guides,
                                      params);
#else
  // The stem and serif width check is not part of this build yet.
  (void)be, (void)em, (void)guides, (void)guide_count, (void)stem_direction, (void)stem_width;
  (void)serif_width_selector, (void)serif_width, (void)serif_length_selector, (void)serif_length, (void)cb;
#endif
}

}  // namespace orlisk
