/*
 * Runs Type 1 generation jobs from a command loop, turning the characters of a ZI or ZB font into
 * a font program and its delivery files. t1gen owns the state that lives across jobs and builds a
 * fresh Job for each round; Job::run reads the parameters, encoding and VTM values, measures the
 * reference characters, then sends the rows through do_character, which appends to the job's
 * strings and widens its box. Job::finish comes last, since it needs the final glyph count, box
 * and Subrs count. Messages travel through g_call to the caller's callback.
 */
#include "type1/gen/t1gen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/command_loop.h"
#include "cmdsys/messages.h"
#include "fontfiles/zi_file.h"
#include "truetype/job/tt_job.h"
#include "type1/files/font_program.h"
#include "type1/files/metrics.h"
#include "type1/gen/charstrings.h"
#include "type1/gen/dumps.h"
#include "type1/gen/encoding.h"
#include "type1/gen/job_params.h"
#include "type1/gen/prepare.h"
#include "type1/gen/statistics.h"
#include "cmdsys/type1_hints/hint_stream.h"

namespace orl::type1 {

namespace {

// A message number with its template. t1_message_text fills the %d and %s marks itself, so these
// strings do not pass through printf.
struct TableRow {
  int code;
  const char* text;
};
constexpr TableRow kMessages[] = {
    {0, "successful completion\n"},
    {1002, "Unable to open file %s\n"},
    {1003, "Unable to read from file %s\n"},
    {1004, "!f%d! Not enough memory during processing file %s\n"},
    {1005, "Unable to write to file %s\n"},
    {1010, "Impossible to process this format\n"},
    {1015, "Cannot read %s because the byte order is wrong\n"},
    {4332, "!f%d! Not enough memory for conversion!\n"},
    {4340, "No characters in typeface %s !!  Typeface deleted\n"},
    {4341, "Error in zstobs - Status: %s\n"},
    {4342, "Error in bsout - Status: %s\n"},
    {4343, "%s :first white vector is missing\n"},
    {4344, "Wrong format! Conversion not possible!\n"},
    {4345, "\nnumber of categories is exceeded \n"},
    {4360, "Brenno VTM-file: %s not found!\n"},
    {4370, "Encoding-File %s not found !\n"},
    {4371, "Encoding-Key \"%s\" not found !\n"},
    {4380, "Brenno statistic-file: %s not found!\n"},
    {4420, "character %s converted to Type1-Format \n"},
    {4421, "composite character %s converted to Type1-Format!\n"},
};

// Upper sizes for the collected text of one job. They are tested after a glyph has been added, and
// reaching them ends the job before a font is written.
constexpr std::size_t kCharStringsLimit = 749001, kSubrsLimit = 199001;
constexpr std::size_t kMetricsLimit = 59975, kMetrics2Limit = 599950;
constexpr std::uint32_t kWholeLoadLimit = 32u << 20;
constexpr std::int16_t kLenIV = 4;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The result passes through float, so
// round_i is exact for whole values up to 2^24.
float round_half_away(double v) { return static_cast<float>(v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)); }
std::int32_t round_i(double v) { return static_cast<std::int32_t>(round_half_away(v)); }
// Holds the value to the 16-bit range and then cuts the fraction, so callers with a fractional
// value round it first.
std::int16_t clamp16(double v) { return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// What the generator keeps for one call.
struct T1GenCall {
  MsgProcedure callback = nullptr;
  T1CharstringState charstrings;
  T1PrivateParams priv;
  bool first_job = true;
  // 0 until a job has set it from its VTM values; later jobs of the same call then keep that size.
  std::int32_t body_size = 0;
  std::unique_ptr<ZiChar> chr, scaled, part1, part2;
};
// Lets the free functions say and t1_message find the callback. It is null outside t1gen, and text
// said then is dropped.
T1GenCall* g_call = nullptr;

void say(const std::string& text) {
  if (g_call && g_call->callback) g_call->callback(0, text.c_str());
}

// One glyph's flattened form: arrays, stem references and its stream.
struct Flat {
  HintArrays arrays;
  StemRefList href, vref;
  std::vector<std::uint8_t> stream;
  std::vector<std::int16_t> xout, yout;
  T1GlyphMetrics metrics;
  int n() const { return static_cast<int>(arrays.codes.size()); }
};

// get_hint_arrays and intbs2extbs; a stream that does not fit gets more
// room, one that cannot be packed with its hints is packed without them.
bool flatten(ZiChar& c, bool with_stems, Flat& f) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    f.href.pairs.clear();
    f.vref.pairs.clear();
    std::unique_ptr<ZiHintBlock> held;
    // Taking the hints out makes the second try see a character without them; they are put back
    // right after the arrays are built, so the caller's character keeps its hints.
    if (attempt == 1) held = std::move(c.hints);  // the second try packs the outline alone
    get_hint_arrays(c, f.arrays, with_stems ? 1 : 0, f.href, f.vref);
    if (attempt == 1) c.hints = std::move(held);
    const int n = f.n();
    f.xout.assign(static_cast<std::size_t>(n), 0);
    f.yout.assign(static_cast<std::size_t>(n), 0);
    // Status 17 asks for more room: the sizes tried are 100000, 400000 and 1600000 bytes, and the
    // last one is final because it lies above 2^20.
    std::size_t capacity = 100000;
    int st = 0;
    for (;;) {
      f.stream.assign(capacity, 0);
      // Fresh copies for each size, so a repeated call starts from the same flags and references
      // whatever the one before did to its arguments.
      std::vector<std::uint16_t> flags = f.arrays.flags;
      std::vector<std::int32_t> refs = f.arrays.refs;
      st = intbs2extbs(f.arrays.x.data(), f.arrays.y.data(), flags.data(), refs.data(), n, f.stream.data(),
                       f.stream.size(), -4, n > 251 ? 2 : 0, f.xout.data(), f.yout.data());
      if (st != 17 || capacity >= (1u << 20)) break;
      capacity *= 4;
    }
    // With hints switched off the stem lists go out empty, whatever was collected.
    if (!with_stems) {
      f.href.pairs.clear();
      f.vref.pairs.clear();
    }
    if (st == 0) {
      t1_debug_dump(f.stream.data(), n);
      return true;
    }
    // A second try makes sense just for a character that has hints; without them the same outline
    // would fail again.
    if (attempt == 0 && c.hints) {
      say("hints of character " + std::to_string(c.code) + " left out (stream status " + std::to_string(st) +
          ")\n");
      continue;
    }
    return false;
  }
  return false;
}

T1GlyphMetrics metrics_of(const ZiChar& c, int n) {
  T1GlyphMetrics m;
  m.points = n;
  m.advance = static_cast<std::int32_t>(c.advance);
  m.lsb = static_cast<std::int32_t>(c.lsb);
  m.extent = static_cast<std::int32_t>(c.extent);
  m.ymin = static_cast<std::int32_t>(c.ymin);
  m.ymax = static_cast<std::int32_t>(c.ymax);
  return m;
}

std::vector<float> as_floats(const std::vector<std::int16_t>& v) { return {v.begin(), v.end()}; }

// The result of reading and scaling one character.
enum class Read { ok, missing, failed, no_memory };

// One conversion job. It is built anew for each round of the command loop, so the strings, counts
// and box below start empty, while everything reached through call_ carries over.
class Job {
 public:
  explicit Job(T1GenCall& call) : call_(call) {}
  void run();

 private:
  Read read_scaled(std::int32_t number, ZiChar& into);
  bool do_character(const T1EncodingRow& row, bool composite_pass, bool& end_job);
  bool write_notdef_if_missing();
  void finish();

  T1GenCall& call_;
  T1JobValues job_;
  // zb_ selects the scaling and charstring routines for ZB input, and counter_ is the second half
  // of hint mode 3.
  bool zb_ = false, counter_ = false;
  std::int16_t hint_mode_ = 1;
  int kern_kind_ = 0;
  std::string vtm_path_;
  ZiFile* zi_ = nullptr;
  // Source units to grid units, grid_ divided by the body size of the call.
  float scale_ = 1.0f;
  std::int32_t grid_ = 1000;
  T1EncodingList rows_;
  int specific_ = 0;
  std::string encoding_, subrs_, charstrings_;
  // An absent value means that the font gets no such dictionary; an empty string means that it is
  // wanted and still has no entries.
  std::optional<std::string> metrics_, metrics2_;
  T1VtmValues vtm_;
  T1SnapArray snap_h_{}, snap_v_{};
  // Left, bottom, right, top in grid units. run() starts it inside out, for a grid of 1000 as
  // 1000, 1000, -1000, -1000, so that the first glyph with points pulls the edges to itself.
  std::array<float, 4> box_{};
  // Slots 0 to 9 come from the reference pass and slot 12 from the baseline, before the first
  // glyph is made. Slots 10 and 11 are filled in finish, so they are still 0 while charstrings are
  // built.
  std::array<std::int16_t, 13> align_{};
  std::int32_t glyphs_ = 0;
  std::set<std::string> written_;  // the names of the glyphs written
  bool notdef_written_ = false;
};

// Reads into the shared buffer chr and scales from there into the given character, so one call may
// not target chr itself. The caller decides what the result means: a missing glyph is skipped, a
// failed read ends the current pass, and lack of memory ends the job.
Read Job::read_scaled(std::int32_t number, ZiChar& into) {
  // Numbers of 0 or less stand for no character, so the unsigned conversion below sees positive
  // values.
  if (number <= 0) return Read::missing;
  std::uint32_t code = static_cast<std::uint32_t>(number);
  const int st = zi_char_access(1, *zi_, *call_.chr, code);
  if (st == zi_status::char_not_found) return Read::missing;
  if (st != 0) {
    char text[40];
    // The call is told one byte less than the buffer holds, which keeps the last byte free for the
    // closing zero. Trailing blanks are trimmed afterwards so that the status number follows the
    // words directly.
    zi_status_text(st, text, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    std::string why(text);
    while (!why.empty() && why.back() == ' ') why.pop_back();
    say("character " + std::to_string(number) + " cannot be read: " + why + " (status " + std::to_string(st) +
        "); the pass ends\n");
    return Read::failed;
  }
  t1_char_dump(*call_.chr);
  std::vector<std::uint32_t> map;
  const int s = zb_ ? t1_scale_char(*call_.chr, scale_, into, map)
                    : t1_scale_char_curves(*call_.chr, scale_, job_.tolerance, into, map);
  return s == 0 ? Read::ok : Read::no_memory;
}

// The order matters: the scale needs the grid and the VTM body size, the statistics need the scale
// and the rows, and the charstrings need the alignment values and stem widths found before them.
void Job::run() {
  // 1. The reference characters and the job's values.
  std::array<std::int32_t, 11> refs = kT1DefaultReferences;
  t1_reference_chars(refs);
  // The parameters are stored in call_.priv, which outlives this job, and the flag tells the
  // reader whether this is the first job of the call.
  t1_job_params(job_, call_.priv, call_.first_job);
  call_.first_job = false;
  if (job_.error != 0) return;
  // 2., 3.
  hint_mode_ = job_.hint_mode;
  // Mode 3 is mode 1 with counter values added, so the code below tests for hints and for counters
  // separately.
  if (hint_mode_ == 3) {
    hint_mode_ = 1;
    counter_ = true;
  }
  const std::string& source = job_.files.source;
  // The last letter of the source name decides the format, so "Font.zb" is ZB input and "Font.zi"
  // is not.
  zb_ = !source.empty() && (source.back() == 'b' || source.back() == 'B');
  kern_kind_ = t1_kerning_kind(job_.files.second);
  vtm_path_ = t1_vtm_path(source);
  grid_ = job_.grid[0];
  // 5. Per-job state.
  box_ = {static_cast<float>(grid_), static_cast<float>(grid_), static_cast<float>(-grid_),
          static_cast<float>(-grid_)};
  // 6. The source.
  zi_ = zi_file_new();
  if (zi_ == nullptr) {
    say("alloc failed !\n");
    return;
  }
  // Closes and frees the source on every way out of run(), an exception included. It refers to the
  // member itself, so zi_ is null again afterwards, and finish can still use the open file because
  // it is called from within run().
  struct Close {
    ZiFile*& f;
    ~Close() {
      if (f) {
        zi_file_close(*f);
        delete f;
        f = nullptr;
      }
    }
  } close_source{zi_};
  // The characters are held in memory when the file is not too big; the
  // buffer is only as large as the file.
  std::error_code ec;
  // The error-code form does not throw when the size cannot be read. Such a file, or one above 32
  // MiB (33554432 bytes), is opened with a buffer size of 0.
  const std::uintmax_t file_size = std::filesystem::file_size(source, ec);
  const std::uint32_t whole = ec || file_size > kWholeLoadLimit ? 0 : static_cast<std::uint32_t>(file_size);
  if (zi_open(*zi_, 4, source.c_str(), whole) != 0) {
    say("open zi font failed!\n");
    return;
  }
  ZiFohdValues& head = zi_->fohd;
  // A font without a unit size is taken to have 15000 units.
  if (head.unit_size == 0) head.unit_size = 15000;

  // 7. The encoding list.
  std::vector<std::string> dropped;
  const int enc = t1_read_encoding(job_.files.layout, cmdsys::genjob.key_column, rows_, kT1EncodingLimit, &dropped);
  if (enc != 0) t1_message(enc, 206, job_.files.layout);
  // A missing encoding file (4370) is reported and the job goes on with what rows_ holds; other
  // errors end it.
  if (enc != 0 && enc != 4370) return;
  for (const std::string& d : dropped)
    say("glyph name of character " + d + " is not a PostScript name: row left out\n");
  t1_check_standard_encoding(rows_, specific_);

  // 8. The VTM keys.
  if (const int st = t1_read_vtm_keys(vtm_path_, vtm_); st != 0) {
    t1_message(st, 210, vtm_path_);
    return;
  }
  // 9. The Metrics buffers.
  if (vtm_.number[kVtmMetrics1] != 0) metrics_.emplace();
  // One nonzero value among the four is enough to ask for the entries. Repeating emplace does no
  // harm here, as the string is still empty.
  for (int k = 0; k < 4; ++k)
    if (vtm_.number[static_cast<std::size_t>(kVtmMetrics2 + k)] != 0) metrics2_.emplace();

  // 10. Body size and scale.
  if (call_.body_size == 0) call_.body_size = vtm_.number[kVtmBodysize] > 0 ? vtm_.number[kVtmBodysize] : 15000;
  // With a grid of 1000 and a body of 15000, a source distance of 1260 becomes 84.
  scale_ = static_cast<float>(grid_) / static_cast<float>(call_.body_size);
  // The VTM numbers are measured against the body size of their own file when it gives one. The
  // size kept in call_ may stem from an earlier job, so the two factors can differ.
  const double vtm_factor =
      static_cast<double>(grid_) / (vtm_.number[kVtmBodysize] > 0 ? vtm_.number[kVtmBodysize] : call_.body_size);
  for (int k = 2; k <= 11; ++k)
    vtm_.number[static_cast<std::size_t>(k)] = round_i(vtm_.number[static_cast<std::size_t>(k)] * vtm_factor);
  align_[12] = clamp16(round_half_away(call_.priv.baseline * static_cast<double>(scale_)));

  std::vector<std::int32_t> numbers;
  for (const T1EncodingRow& r : rows_) numbers.push_back(r.number);

  // 11. Stem statistics.
  if (hint_mode_ != 0) {
    const std::string st_path = t1_statistic_path(source);
    // The file comes first. If it cannot be used, the failure is reported and the widths are
    // counted from the hints of the listed characters; with hint mode 0 neither happens and both
    // arrays stay 0.
    if (const int st = t1_read_statistics(st_path, snap_h_, snap_v_); st != 0) {
      t1_message(st, 211, st_path);
      t1_stem_statistics(*zi_, numbers, scale_, snap_h_, snap_v_);
    }
  }

  // 12. The reference pass: alignment values 0 to 9.
  const std::int32_t ref_numbers[6] = {refs[0], refs[7], refs[3], refs[8], refs[9], refs[10]};
  for (int k = 0; k < 6; ++k) {
    const Read r = read_scaled(ref_numbers[k], *call_.scaled);
    if (r == Read::missing) continue;  // its values stay 0
    // A failed read stops the measuring but not the job: the values not yet reached stay 0.
    if (r == Read::failed) break;
    if (r == Read::no_memory) {
      t1_message(4332, 240, "");
      return;
    }
    const ZiChar& c = *call_.scaled;
    const std::int16_t lo = clamp16(c.ymin), hi = clamp16(c.ymax);
    switch (k) {
      case 0: align_[0] = lo; break;
      case 1: align_[1] = hi; break;
      case 2: align_[2] = lo, align_[3] = hi; break;
      case 3: align_[4] = lo, align_[5] = hi; break;
      case 4: align_[6] = lo, align_[7] = hi; break;
      case 5:
        // This reference yields its height and its middle: with lo = -120 and hi = -70, slot 8
        // gets 50 and slot 9 gets -95. The sum is formed in int, and the division cuts toward
        // zero.
        align_[8] = static_cast<std::int16_t>(hi - lo);
        align_[9] = static_cast<std::int16_t>((static_cast<int>(hi) + lo) / 2);
        break;
    }
  }
  // The composite pass, then the plain pass.
  for (bool composite_pass : {true, false}) {
    for (const T1EncodingRow& row : rows_) {
      // Each row belongs to exactly one of the two passes, so no row is converted twice.
      if (row.composite() != composite_pass) continue;
      bool end_job = false;
      if (!do_character(row, composite_pass, end_job)) {
        // Two kinds of false: with end_job set the whole job is dropped without a font, otherwise
        // just this pass stops and the rest still runs.
        if (end_job) return;
        break;  // a read error ends the pass
      }
    }
  }
  if (!write_notdef_if_missing()) return;
  finish();
}

// Makes one glyph: read and scale, flatten, match the parts of a composite, widen the box, append
// charstring and metrics. True means go on with the next row, also when this one was left out.
bool Job::do_character(const T1EncodingRow& row, bool composite_pass, bool& end_job) {
  const Read r = read_scaled(row.number, *call_.scaled);
  if (r == Read::missing) return true;
  if (r == Read::failed) return false;
  if (r == Read::no_memory) {
    t1_message(4332, 240, "");
    end_job = true;
    return false;
  }
  const bool with_stems = hint_mode_ != 0;
  Flat parts[2];
  bool composite = composite_pass;
  if (composite) {
    ZiChar* into[2] = {call_.part1.get(), call_.part2.get()};
    const std::int32_t nums[2] = {row.part1, row.part2};
    // A part that cannot be read or flattened turns the row into a plain glyph drawn from its own
    // outline, and the loop stops there. Lack of memory still ends the job.
    for (int k = 0; k < 2 && composite; ++k) {
      const Read pr = read_scaled(nums[k], *into[k]);
      if (pr == Read::no_memory) {
        t1_message(4332, 240, "");
        end_job = true;
        return false;
      }
      if (pr != Read::ok || !flatten(*into[k], with_stems, parts[k])) composite = false;
      else parts[k].metrics = metrics_of(*into[k], parts[k].n());
    }
  }
  Flat self;
  // Such a glyph is not added to written_, so the Encoding will not name it, and it does not count
  // in glyphs_.
  if (!flatten(*call_.scaled, with_stems, self)) {
    say("character " + std::to_string(row.number) + " cannot be packed: left out\n");
    return true;
  }
  self.metrics = metrics_of(*call_.scaled, self.n());
  // 5. Where the parts sit in the composite.
  std::int16_t dx[2] = {0, 0}, dy[2] = {0, 0};
  if (composite) {
    const std::vector<float> cx = as_floats(self.xout), cy = as_floats(self.yout);
    // Both parts must be found in the composite, or the row falls back to a plain glyph. The
    // search uses the whole coordinates from packing, turned into floats for the matcher.
    for (int k : {1, 0}) {
      const std::vector<float> px = as_floats(parts[k].xout), py = as_floats(parts[k].yout);
      if (t1_match_part(px, py, parts[k].arrays.codes, cx, cy, self.arrays.codes, dx[k], dy[k]) != 0) {
        composite = false;
        break;
      }
    }
    // The offset is part minus composite: a first part at 40 on its own and at 60 in the composite
    // gives -20, and the row is then made as a plain glyph.
    if (composite && dx[0] < 0) composite = false;
  }
  // 6. The font box.
  float x0, x1, y0, y1;
  t1_min_max(self.arrays.x, x0, x1);
  t1_min_max(self.arrays.y, y0, y1);
  // An empty glyph such as a space would report 0 for both ends and drag the box to the origin, so
  // it is passed over. The x values get the left side bearing added: bearing 50 and x from 0 to
  // 400 cover 50 to 450.
  if (self.n() > 0) {
    const float lsb = static_cast<float>(self.metrics.lsb);
    box_[0] = std::min(box_[0], lsb + x0);
    box_[1] = std::min(box_[1], y0);
    box_[2] = std::max(box_[2], lsb + x1);
    box_[3] = std::max(box_[3], y1);
  }
  // 8. The charstring.
  T1CharstringArgs a;
  // The arguments hold plain pointers into self and parts, which must therefore live until the
  // charstring call below has returned.
  a.glyph = {self.stream.data(), self.stream.size(), self.metrics, &self.href, &self.vref, row.number};
  if (composite) {
    a.part1 = {parts[0].stream.data(), parts[0].stream.size(), parts[0].metrics, &parts[0].href, &parts[0].vref,
               row.part1};
    a.part2 = {parts[1].stream.data(), parts[1].stream.size(), parts[1].metrics, &parts[1].href, &parts[1].vref,
               row.part2};
    a.part1_dx = dx[0], a.part1_dy = dy[0], a.part2_dx = dx[1], a.part2_dy = dy[1];
  }
  a.composite = composite;
  const ZiFohdValues& head = zi_->fohd;
  // Heights from the font header in grid units; the descent changes its sign on the way in.
  a.zones = HintZones{clamp16(round_half_away(head.ascent * static_cast<double>(scale_))),
                      clamp16(round_half_away(head.second_height * static_cast<double>(scale_))),
                      clamp16(round_half_away(-head.descent * static_cast<double>(scale_))),
                      static_cast<std::int16_t>(grid_)};
  // The job's own strings, shared by all its glyphs and handed to the font program at the end.
  a.subrs = &subrs_;
  a.charstrings = &charstrings_;
  a.name = *row.name;
  a.align = align_.data();
  a.hint_mode = hint_mode_;
  a.use_references = job_.use_references;
  a.fixed_zones = job_.fixed_zones;
  a.counter_mode = counter_ ? 1 : 0;
  a.len_iv = kLenIV;
  // Counter values are taken from the scaled character, so they are in the same units as its
  // outline.
  if (zb_ && counter_ && hint_mode_ != 0) t1_counter_values(*call_.scaled, a.counter_values);
  const int st = zb_ ? t1_charstrings_zb(call_.charstrings, a) : t1_charstrings(call_.charstrings, a);
  if (st != 0) {
    t1_message(4332, 240, "");
    end_job = true;
    return false;
  }
  if (charstrings_.size() >= kCharStringsLimit) {
    t1_message(4332, 241, "");
    end_job = true;
    return false;
  }
  if (subrs_.size() >= kSubrsLimit) {
    t1_message(4332, 242, "");
    end_job = true;
    return false;
  }
  // 9. Metrics entries.
  if (metrics_) {
    *metrics_ += "/" + *row.name + " " + std::to_string(vtm_.number[kVtmMetrics1]) + " def\n";
    // Entries have the form "/A 600 def" and take the same VTM number for every glyph. This limit
    // may be met exactly, unlike the two above.
    if (metrics_->size() > kMetricsLimit) {
      t1_message(4332, 243, "");
      end_job = true;
      return false;
    }
  }
  if (metrics2_) {
    // Four VTM numbers, again the same for every glyph, written as in "/A [0 -500 300 880] def".
    const auto& m = vtm_.number;
    *metrics2_ += "/" + *row.name + " [" + std::to_string(m[21]) + " " + std::to_string(m[22]) + " " +
                  std::to_string(m[23]) + " " + std::to_string(m[24]) + "] def\n";
    if (metrics2_->size() > kMetrics2Limit) {
      t1_message(4332, 244, "");
      end_job = true;
      return false;
    }
  }
  // 10.
  if (composite) t1_message(4421, 0, *row.name);
  else t1_message(4420, 0, std::to_string(row.number));
  // Set here so that write_notdef_if_missing does not add a second .notdef.
  if (*row.name == ".notdef") notdef_written_ = true;
  written_.insert(*row.name);
  ++glyphs_;
  return true;
}

// A Type 1 font must have a .notdef glyph: when the typeface holds no
// character for the .notdef row, an empty one is written.
bool Job::write_notdef_if_missing() {
  // Runs after both passes, because only then is it known whether a row has supplied the glyph.
  if (notdef_written_) return true;
  T1CharstringArgs a;
  a.zones.units = static_cast<std::int16_t>(grid_);
  a.subrs = &subrs_;
  a.charstrings = &charstrings_;
  a.name = ".notdef";
  // No source character stands behind this glyph: number -1, no stream, no points and width 0. The
  // box is left as it is.
  a.glyph.number = -1;
  a.glyph.metrics.advance = 0;
  a.len_iv = kLenIV;
  a.align = align_.data();
  const int st = zb_ ? t1_charstrings_zb(call_.charstrings, a) : t1_charstrings(call_.charstrings, a);
  if (st != 0) {
    t1_message(4332, 240, "");
    return false;
  }
  written_.insert(".notdef");
  ++glyphs_;
  return true;
}

// Turns the collected state into the font program and then the delivery files. The glyphs must be
// complete, since the counts and strings are copied as they stand.
void Job::finish() {
  const ZiFohdValues& head = zi_->fohd;
  // 13. Subrs count, alignment overrides, 1000 units.
  const std::int32_t subrs_count = call_.charstrings.subrs_counter + 1;
  if (vtm_.number[kVtmFigureSize] != 0) align_[5] = clamp16(vtm_.number[kVtmFigureSize]);
  // A nonzero thickness brings the position with it, even a position of 0; with thickness 0 the
  // measured pair from the reference pass stays.
  if (vtm_.number[kVtmUnderlineThickness] != 0) {
    align_[8] = clamp16(vtm_.number[kVtmUnderlineThickness]);
    align_[9] = clamp16(vtm_.number[kVtmUnderlinePosition]);
  }
  align_[10] = clamp16(round_half_away(head.second_height * static_cast<double>(scale_)));
  align_[11] = clamp16(round_half_away(head.ascent * static_cast<double>(scale_)));
  std::array<std::int32_t, 13> align{};
  std::array<std::int32_t, 4> box{};
  // Alignment values and box leave in 1000 units to the em: with a grid of 2000 the factor is 0.5,
  // and 700 becomes 350.
  const double to1000 = 1000.0 / grid_;
  for (int k = 0; k < 13; ++k) align[static_cast<std::size_t>(k)] = round_i(align_[static_cast<std::size_t>(k)] * to1000);
  for (int k = 0; k < 4; ++k) box[static_cast<std::size_t>(k)] = round_i(box_[static_cast<std::size_t>(k)] * to1000);
  if (glyphs_ <= 1) box = {0, 0, 0, 0};  // only .notdef: no outline widened the box

  // 14. The font program; its Encoding names only the glyphs written.
  t1_encoding_text(encoding_, rows_, specific_, &written_);
  T1ProgramInput in;
  in.path = job_.files.output;
  in.encoding = encoding_;
  in.align = align;
  in.slant = vtm_.number[kVtmSlant];
  in.unique_id = vtm_.number[kVtmUniqueID];
  in.bbox = box;
  in.language_group = vtm_.number[kVtmLanguageGroup];
  in.wmode = vtm_.number[kVtmWMode];
  // Returns a pointer into vtm_, or null for a text that was not given. The pointers stay good as
  // long as vtm_ is not changed, which covers the writing below.
  auto text = [&](int slot) -> const char* {
    const auto& t = vtm_.text[static_cast<std::size_t>(slot)];
    return t ? t->c_str() : nullptr;
  };
  in.full_name = text(kVtmFullName);
  in.family_name = text(kVtmFamilyName);
  in.font_name = text(kVtmFontName);
  in.weight = text(kVtmWeight);
  in.is_fixed_pitch = text(kVtmIsFixedPitch);
  in.copyright = text(kVtmCopyright);
  in.notice = text(kVtmNotice);
  in.version = text(kVtmVersion);
  in.identifier = text(kVtmIdentifier);
  // Comment slots may have gaps; the ones without text are skipped and the others keep their
  // order.
  for (int k = 0; k < 20; ++k)
    if (const char* c = text(kVtmComment + k)) in.comments.emplace_back(c);
  in.cdevproc = text(kVtmCDevProc);
  // Slot 0 is the number of widths, and the second test keeps the loop off slot 13, which holds
  // the standard width.
  for (int k = 1; k <= snap_h_[0] && k <= 12; ++k) in.snap_h.push_back(snap_h_[static_cast<std::size_t>(k)]);
  for (int k = 1; k <= snap_v_[0] && k <= 12; ++k) in.snap_v.push_back(snap_v_[static_cast<std::size_t>(k)]);
  in.snap_h_frequent = std::array<std::int32_t, 2>{snap_h_[14], snap_h_[15]};
  in.snap_v_frequent = std::array<std::int32_t, 2>{snap_v_[14], snap_v_[15]};
  in.std_hw = snap_h_[13];
  in.std_vw = snap_v_[13];
  const T1PrivateParams& p = call_.priv;
  in.blue_scale = p.blue_scale;
  // The mark for a value not given must not reach the font as a number, so the field is then left
  // as the input structure was built.
  if (p.blue_shift != kT1NotGiven) in.blue_shift = p.blue_shift;
  if (p.blue_fuzz != kT1NotGiven) in.blue_fuzz = p.blue_fuzz;
  for (int k = 0; k < p.n_other_blues; ++k) in.other_blues.push_back(p.other_blues[static_cast<std::size_t>(k)]);
  for (int k = 0; k < p.n_family_blues; ++k) in.family_blues.push_back(p.family_blues[static_cast<std::size_t>(k)]);
  for (int k = 0; k < p.n_family_other_blues; ++k)
    in.family_other_blues.push_back(p.family_other_blues[static_cast<std::size_t>(k)]);
  in.body_factor = 1000.0 / call_.body_size;
  in.force_bold = p.force_bold;
  if (p.is_fixed_pitch != kT1NotGiven) in.fixed_pitch = p.is_fixed_pitch;
  in.glyph_count = glyphs_;
  in.subrs_count = subrs_count;
  in.subrs = subrs_;
  in.charstrings = charstrings_;
  in.metrics = metrics_;
  in.metrics2 = metrics2_;
  in.hint_mode = hint_mode_;
  in.fixed_zones = job_.fixed_zones != 0;
  in.counter_mode = counter_;
  in.len_iv = kLenIV;
  // Set by the writer and handed on to t1_finish, so the program has to be written first.
  std::size_t clear_length = 0;
  if (t1_write_font_program(in, &clear_length) != 0) {
    t1_message(1002, 0, in.path);
    return;
  }
  // 15. The finishing step.
  T1FinishInput f;
  f.program_path = in.path;
  f.pfb_path = t1_delivery_path(in.path, ".pfb");
  f.pfm_path = t1_delivery_path(in.path, ".pfm");
  f.afm_path = t1_delivery_path(in.path, ".afm");
  // The path is passed on just when its ending named a known kerning kind.
  if (kern_kind_ != 0) f.kern_path = job_.files.second;
  f.kern_kind = kern_kind_;
  f.font_specific = specific_ != 0;
  f.vtm_path = vtm_path_;
  f.layout_path = job_.files.layout;
  // Numbers and names run in parallel, one pair for each row, including rows whose glyph was not
  // written. A row without a name gets an empty one to keep the indexes equal.
  for (const T1EncodingRow& r : rows_) {
    f.numbers.push_back(r.number);
    f.names.push_back(r.name.value_or(""));
  }
  f.zi = zi_;
  // Here the scale goes to 1000 units whatever the grid is, unlike scale_.
  f.scale = static_cast<float>(1000.0 / call_.body_size);
  f.bbox = box;
  f.code_column = job_.code_column;
  f.slant = vtm_.number[kVtmSlant];
  f.clear_length = clear_length;
  const int st = t1_finish(f);
  // Maps the status to a message that names the file concerned; statuses not listed are reported
  // as a write error on the program file.
  switch (st) {
    case 0: t1_message(0, 0, ""); break;
    case 4370: case 4371: break;  // reported by the PFM writer
    case 16: case 2: t1_message(1005, 0, f.pfb_path); break;
    case 20: t1_message(1005, 0, f.pfm_path); break;
    case 21: t1_message(1005, 0, f.afm_path); break;
    case 7: case 8: case 10: t1_message(1003, 0, f.layout_path); break;
    case 12: t1_message(1003, 0, f.kern_path); break;
    case 19: t1_message(1003, 0, f.vtm_path); break;
    case 3: t1_message(1004, 0, f.program_path); break;
    default: t1_message(1005, 0, f.program_path); break;
  }
}

}  // namespace

// Returns an empty string for an unknown code, which t1_message takes as nothing to say. Code 4332
// with place 240 gives "!f240! Not enough memory for conversion!" and a line end.
std::string t1_message_text(int code, int place, const std::string& text) {
  const TableRow* row = nullptr;
  for (const TableRow& r : kMessages)
    if (r.code == code) row = &r;
  if (row == nullptr) return {};
  std::string out;
  // A percent sign followed by something else is copied as it stands. The inserted text is not
  // scanned again, so a path containing %s comes through unchanged.
  for (const char* s = row->text; *s; ++s) {
    if (s[0] == '%' && s[1] == 'd') {
      out += std::to_string(place);
      ++s;
    } else if (s[0] == '%' && s[1] == 's') {
      out += text;
      ++s;
    } else {
      out += *s;
    }
  }
  // Not cut: the text is often a path, and a cut one names another file.
  return out;
}

void t1_message(int code, int place, const std::string& text) {
  const std::string m = t1_message_text(code, place, text);
  if (m.empty()) return;
  // A missing statistic file also gets a line on standard output, flushed at once, ahead of the
  // message to the callback.
  if (code == 4380) {
    std::fputs("StemSnap-array will not be filled!\n", stdout);
    std::fflush(stdout);
  }
  say(m);
}

// A dot before the last slash belongs to a directory and does not count: "a/Font.zi" gives
// "a/Font.vtm", while "a.b/Font" gives "a.b/Font.vtm".
std::string t1_vtm_path(const std::string& source) {
  const std::size_t slash = source.find_last_of('/');
  const std::size_t dot = source.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source + ".vtm";
  return source.substr(0, dot) + ".vtm";
}

std::string t1_statistic_path(const std::string& source) {
  const std::size_t slash = source.find_last_of('/');
  const std::size_t dot = source.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source + ".st";
  std::string p = source;
  // At most two characters after the dot are replaced and the rest stays: "Font.zi" gives
  // "Font.st", and "Font.z" gives "Font.st" as well.
  p.replace(dot + 1, std::min<std::size_t>(2, p.size() - dot - 1), "st");
  return p;
}

// "out/Font.t1" with ".pfb" gives "out/Font.pfb"; a name without ".t1" gets the ending added, so
// "Font.ps" becomes "Font.ps.pfb".
std::string t1_delivery_path(const std::string& output, const char* extension) {
  const std::size_t at = output.find(".t1");
  if (at == std::string::npos) return output + extension;
  std::string p = output;
  p.replace(at, 3, extension);
  return p;
}

// The first letter after the dot decides, in either case: 1 for a name such as "Font.afm", 2 for
// "Font.txt", and 0, meaning no kerning input, for other or missing endings.
int t1_kerning_kind(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= path.size()) return 0;
  const char c = path[dot + 1];
  if (c == 'a' || c == 'A') return 1;
  if (c == 't' || c == 'T') return 2;
  return 0;
}

// Entry point: sets up the state of the call and its buffers, then alternates between the command
// loop and one job until the state turns negative.
void t1gen(MsgProcedure callback) {
  T1GenCall call;
  call.callback = callback;
  // The former call and hook are kept and put back by Restore on every way out, because g_call
  // points at a local object that ends with this function.
  T1GenCall* const outer = g_call;
  g_call = &call;
  const T1MessageFn outer_hook = t1_message_hook;
  // Routes messages raised through the hook into t1_message, so they reach the same callback.
  t1_message_hook = [](int n, int place, const std::string& text) { t1_message(n, place, text); };
  struct Restore {
    T1GenCall* outer;
    T1MessageFn hook;
    ~Restore() {
      g_call = outer;
      t1_message_hook = hook;
    }
  } restore{outer, outer_hook};
  // Allocation may fail by exception or by a null result; both end in the test below.
  try {
    call.chr = zi_char_new(1000, 10000);
    call.scaled = zi_char_new(1000, 10000);
    call.part1 = zi_char_new(1000, 10000);
    call.part2 = zi_char_new(1000, 10000);
  } catch (const std::bad_alloc&) {
  }
  if (!call.chr || !call.scaled || !call.part1 || !call.part2) {
    say("malloc failed - not enough memory !\n");
    t1_message(4332, 0, "");
    return;
  }
  cmdsys::init_stub();
  cmdsys::protocol_reset();
  int state = 1;
  orl::truetype::tt_command_loop(state);
  while (state >= 0) {
    // Running out of memory ends just the current job; its file is closed while the stack unwinds,
    // and the command loop goes on.
    try {
      Job job(call);
      job.run();
    } catch (const std::bad_alloc&) {
      t1_message(4332, 240, "");
    }
    // 16. The job-done mark: the next job starts its own Subrs.
    call.charstrings.job_done = true;
    // Reset after a failed job too, since finish derives the Subrs count of the next font from
    // this counter.
    call.charstrings.subrs_counter = 0;
    orl::truetype::tt_command_loop(state);
  }
  for (auto* c : {call.chr.get(), call.scaled.get(), call.part1.get(), call.part2.get()}) zi_char_free(*c);
  cmdsys::protocol_close();
}

}  // namespace orl::type1
