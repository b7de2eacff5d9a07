// The Type 1 font program writer (font_program.h).
#include "type1/files/font_program.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <map>

#include "fontfiles/fortran_style.h"
#include "platform/core/safe_write.h"
#include "type1/files/ps_text.h"
#include "cmdsys/type1_hints/charstring.h"

// Writes a complete Type 1 font program: clear-text font dictionary, eexec-encrypted private part
// and the closing zeros. The writer resolves names and dates, assembles each part as a string,
// then encrypts the private part in one run and sends all three to the file. Alignment zones are
// computed on the way, since their tallest height sets BlueScale when the input gives none.
// Dictionary sizes are counted by hand, so they must be kept in step with the keys written.
const char* const kT1DefaultNotice = "Brenno Type Design 1990-YEAR";

using orl::type1::cs_encrypt_byte;
using orl::type1::cs_start_eexec;

namespace {

// The internaldict access number and the /password value the Type 1 format
// publishes for its hint replacement and Private dictionary.
constexpr const char* kInternalDict = "1183615869";
constexpr const char* kPassword = "/password 5839 def\n";

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes, the second on a copy of the arguments because the first uses them up. The
// string has exactly the measured length; the final zero lands on its own terminator. A formatting
// error gives an empty string.
std::string fmt(const char* f, ...) {
  va_list ap, aq;
  va_start(ap, f);
  va_copy(aq, ap);
  const int n = std::vsnprintf(nullptr, 0, f, ap);
  va_end(ap);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::vsnprintf(s.data(), s.size() + 1, f, aq);
  va_end(aq);
  return s;
}

const char* text_or(const char* s, const char* fallback) { return s != nullptr && s[0] != '\0' ? s : fallback; }

// The placeholder is replaced only at offset 24, where the default notice has it. A setting with
// YEAR elsewhere, or shorter than 28 characters, stays as written.
std::string notice_text(const std::string& setting, const std::tm& t) {
  std::string s = setting;
  if (s.size() >= 28 && s.compare(24, 4, "YEAR") == 0) s.replace(24, 4, fmt("%04d", t.tm_year + 1900));
  return s;
}

// The stem-snap array with the guard for interpreters with a short
// StemSnap limit when it has more than two widths.
std::string snap_array(const char* key, const std::vector<int32_t>& w,
                       const std::optional<std::array<int32_t, 2>>& frequent) {
  std::string s = fmt("/%s [", key);
  for (std::size_t i = 0; i < w.size(); ++i) s += fmt(i == 0 ? "%d" : " %d", w[i]);
  s += "] ";
  // The PostScript here runs between the array and def. It asks internaldict for StemSnapLength
  // and, if that is missing or less than the width count, pops the long array and pushes two
  // widths. With four widths, a limit of 2 swaps the array and a limit of 12 keeps it. More than
  // two widths also guarantees that w[1] exists for the fallback.
  if (w.size() > 2) {
    s += fmt("\n systemdict /internaldict known\n {%s systemdict /internaldict get exec\n"
             " /StemSnapLength 2 copy known { get %d lt } { pop pop true } ifelse }\n"
             " { true } ifelse { pop [%d %d] } if ",
             kInternalDict, static_cast<int>(w.size()), frequent ? (*frequent)[0] : w[0],
             frequent ? (*frequent)[1] : w[1]);
  }
  return s + "def\n";
}

// An entry's position is the number charstrings call it by: three empty procedures fill 0 to 2 and
// hint replacement is 3. Where the interpreter offers no lock procedure, it swaps the subroutine
// number for 3. Counter mode adds nine empty entries, 4 to 12, and a procedure at 13, so removing
// a {} would shift it.
std::string other_subrs(bool counter_mode) {
  const std::string n = kInternalDict;
  const std::vector<std::string> compact = {
      "/OtherSubrs", "[{}{}{}", "{systemdict /internaldict known not", "{pop 3}",
      "{" + n + " systemdict /internaldict get exec", "dup /startlock known", "{/startlock get exec}",
      "{dup /strtlck known", "{/strtlck get exec}", "{pop 3}", "ifelse}", "ifelse}", "ifelse", "} executeonly",
      "] noaccess def"};
  const std::vector<std::string> indented = {
      "    /OtherSubrs", "    [{}{}{}", "      {systemdict /internaldict known not", "        {pop 3}",
      "        {" + n + " systemdict /internaldict get exec dup", "          /startlock known",
      "            {/startlock get exec}", "            {dup /strtlck known",
      "            {/strtlck get exec} {pop 3} ifelse}", "          ifelse", "        } ifelse",
      "      } executeonly", "     {} {} {} {} {} {} {} {} {}",
      "     { 2 { cvi { { pop 0 lt { exit} if } loop } repeat } repeat } ", "    ] noaccess def"};
  std::string s;
  for (const auto& line : counter_mode ? indented : compact) s += line + "\n";
  return s;
}

// Zone pairs as an interpreter needs them: each pair lower edge first, the
// pairs in ascending order, and pairs that overlap or lie closer than 3
// units (twice the default BlueFuzz plus one) merged into one.
std::vector<T1ZonePair> ordered_zones(std::vector<T1ZonePair> pairs) {
  for (T1ZonePair& p : pairs)
    if (p.bottom > p.top) std::swap(p.bottom, p.top);
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const T1ZonePair& a, const T1ZonePair& b) { return a.bottom < b.bottom; });
  std::vector<T1ZonePair> out;
  for (const T1ZonePair& p : pairs) {
    // After the sort by lower edge only the last kept zone can touch the next one. Zones -12..0
    // and 2..14 merge into -12..14, since 2 is below 0 + 3; a lower edge of 3 would stay apart.
    if (!out.empty() && p.bottom < out.back().top + 3) {
      // The larger top is kept because the next pair may lie wholly inside the last one. The
      // baseline mark survives a merge, as t1_blue_values uses it for spacing.
      out.back().top = std::max(out.back().top, p.top);
      out.back().baseline = out.back().baseline || p.baseline;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

// The pairs of a blues parameter list in font units (a last value without
// its partner is no zone).
std::vector<T1ZonePair> blues_pairs(const std::vector<double>& v, double factor) {
  std::vector<T1ZonePair> pairs;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2)
    pairs.push_back({static_cast<int32_t>(orl::ftn::nint(v[i] * factor)),
                     static_cast<int32_t>(orl::ftn::nint(v[i + 1] * factor)), false});
  return ordered_zones(std::move(pairs));
}

// No pairs give no text at all, so the key is left out instead of being defined as an empty array.
std::string blues(const char* key, const std::vector<T1ZonePair>& pairs) {
  if (pairs.empty()) return {};
  std::string s = fmt("/%s [", key);
  for (std::size_t i = 0; i < pairs.size(); ++i)
    s += fmt(i == 0 ? "%ld %ld" : " %ld %ld", static_cast<long>(pairs[i].bottom), static_cast<long>(pairs[i].top));
  return s + "] def\n";
}

int32_t largest_zone(const std::vector<T1ZonePair>& pairs) {
  int32_t h = 0;
  for (const T1ZonePair& p : pairs) h = std::max(h, p.top - p.bottom);
  return h;
}

}  // namespace

// Turns the 13 alignment values into BlueValues. Each upper-case local is a zone's flat edge and
// its lower-case partner the overshoot edge, below the flat edge for the baseline and above it for
// the others. A partner of 0 means the zone is absent, and the steps below drop a zone by setting
// it to 0. The order matters: edges are repaired or rejected first, then limited to 25 units, then
// compared with each other.
T1Zones t1_blue_values(const std::array<int32_t, 13>& a, bool fixed_zones) {
  int32_t B = a[12], b = a[0], X = a[10], x = a[3], C = a[11], c = a[1], F = a[5], f = a[7];
  if (X == 0) x = 0;
  if (C == 0) c = 0;
  if (F == 0) f = 0;
  if (b >= B) b = 0;
  // A header x-height at or above the top of the round reference (its
  // overshoot) still leaves the x zone that every lower-case letter needs:
  // it reaches down from that top by the overshoot the same letter has
  // below the baseline (else the baseline zone's depth; else it is flat).
  if (x != 0 && X >= x) {
    const int32_t below = B - a[2];
    const int32_t depth = below > 0 && below <= 25 ? below : b != 0 ? B - b : 0;
    // With B = 0, a[2] = -10, x = 500 and X = 510, the depth is 10 and the zone becomes 490..500.
    // The limit is needed here because b is not yet clamped, so B - b can exceed 25.
    X = x - std::min(depth, 25);  // a zone is at most 25 units tall
  }
  if (C >= c) c = 0;
  if (F >= f) f = 0;
  if (b != 0 && b < B - 25) b = B - 25;
  if (x != 0 && x > X + 25) x = X + 25;
  if (c != 0 && c > C + 25) c = C + 25;
  if (f != 0 && f > F + 25) f = F + 25;
  // The F zone gives way when it overlaps the C or X zone or lies within 3 units of it, because
  // ordered_zones would merge them. C zone 700..725 and F zone 727..752 would become one zone 52
  // units tall, past the limit of 25.
  if ((f >= C - 3 && c + 3 >= F) || (x + 3 >= F && f >= X - 3)) F = f = 0;
  T1Zones z;
  if (!fixed_zones && (b != 0 || x != 0 || c != 0 || f != 0)) {
    std::vector<T1ZonePair> pairs;
    if (b != 0) pairs.push_back({b, B, true});
    if (x != 0) pairs.push_back({X, x, false});
    if (c != 0) pairs.push_back({C, c, false});
    if (f != 0) pairs.push_back({F, f, false});
    z.zones = ordered_zones(std::move(pairs));
    // Every pair but a leading baseline zone is written after a blank.
    std::string s = "/BlueValues [";
    for (std::size_t i = 0; i < z.zones.size(); ++i)
      s += fmt(i == 0 && z.zones[i].baseline ? "%d %d" : " %d %d", z.zones[i].bottom, z.zones[i].top);
    z.blue_values = s + "] def\n";
  } else {
    // Fixed zones, or no usable zone: two flat pairs stand in. Their height is 0, which
    // t1_blue_scale treats as 25.
    z.zones = {{-250, -250, true}, {1100, 1100, false}};
    z.blue_values = "/BlueValues [-250 -250 1100 1100] def\n";
  }
  // Taken after merging, so it covers zones that grew together.
  z.max_height = largest_zone(z.zones);
  return z;
}

float t1_blue_scale(int32_t h) {
  if (h <= 0) h = 25;  // zones of no height: the value for 25 units
  // Rounds 240 / h and takes the same 0.49 off again below, so h times the result does not exceed
  // 1. For h = 25: 9.6 + 0.49 truncates to 10, and 9.51 / 240 = 0.039625. For h = 20: 12 and 11.51
  // / 240, about 0.04796.
  const int p = static_cast<int>(240.0 / h + 0.49);
  return static_cast<float>((p - 0.49) / 240.0);
}

// Returns 0, or 1002 when the file cannot be opened or committed. Nothing is written until all
// three parts are complete.
int t1_write_font_program(const T1ProgramInput& in, std::size_t* clear_length) {
  const T1Names names = t1_resolve_names(in.font_name, in.full_name, in.family_name, in.weight,
                                         in.is_fixed_pitch, in.path);
  const std::time_t now = in.now != 0 ? in.now : std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string def_notice = notice_text(in.notice_setting, t);
  const std::string version = text_or(in.version, "001.005");
  const std::string copyright = text_or(in.copyright, def_notice.c_str());
  const std::string notice = text_or(in.notice, def_notice.c_str());
  // An explicit setting overrides the value found by t1_resolve_names.
  const std::string fixed = in.fixed_pitch ? (*in.fixed_pitch != 0 ? "true" : "false") : names.is_fixed_pitch;
  const bool has_cdev = in.cdevproc != nullptr && in.cdevproc[0] != '\0';

  // Clear text.
  std::string clear;
  // Values in % lines pass through ps_one_line, since a line break would end the comment and leave
  // the rest to be executed. Values inside parentheses go through ps_escape instead.
  clear += fmt("%%!%s: %s %s\n", ps_one_line(text_or(in.identifier, "PS-AdobeFont-1.0")).c_str(),
               names.font_name.c_str(), ps_one_line(version).c_str());
  clear += fmt("%%%%CreationDate: %s %s %d %d\n", kDays[t.tm_wday], kMonths[t.tm_mon], t.tm_mday,
               t.tm_year + 1900);
  clear += fmt("%% Copyright %s\n", ps_one_line(copyright).c_str());
  // Stops at the first empty comment, and after 20 at the latest.
  for (std::size_t i = 0; i < in.comments.size() && i < 20 && !in.comments[i].empty(); ++i)
    clear += fmt("%% %s\n", ps_one_line(in.comments[i]).c_str());
  clear += fmt("%% %s\n", ps_one_line(notice).c_str());
  // The 12 are FontInfo, FontName, PaintType, WMode, FontBBox, FontType, FontMatrix, Encoding,
  // UniqueID, Private, CharStrings and the FID that definefont adds. UniqueID keeps its place even
  // when it is not written. A new key must raise the count, as a Level 1 dictionary does not grow.
  clear += fmt("%d dict begin\n", 12 + (has_cdev ? 1 : 0) + (in.metrics ? 1 : 0) + (in.metrics2 ? 1 : 0));
  // Ten entries, from version to UnderlineThickness.
  clear += fmt("/FontInfo %d dict dup begin\n", 10);
  clear += fmt("/version (%s) readonly def\n", ps_escape(version).c_str());
  clear += fmt("/Notice (%s) readonly def\n", ps_escape(notice).c_str());
  clear += fmt("/Copyright (Copyright %s) readonly def\n", ps_escape(copyright).c_str());
  clear += fmt("/FullName (%s) readonly def\n", ps_escape(names.full_name).c_str());
  clear += fmt("/FamilyName (%s) readonly def\n", ps_escape(names.family_name).c_str());
  clear += fmt("/Weight (%s) readonly def\n", ps_escape(names.weight).c_str());
  // slant is in tenths of a degree: -120 prints as -12.0. A nonzero angle also empties StemSnapV
  // further down.
  const double italic = in.slant * 0.1;
  clear += fmt("/ItalicAngle %1.1f def\n", italic);
  clear += fmt("/isFixedPitch %s def\n", fixed.c_str());
  clear += fmt("/UnderlinePosition %d def\n", in.align[9]);
  clear += fmt("/UnderlineThickness %d def\n", in.align[8]);
  clear += "end readonly def\n";
  clear += fmt("/FontName /%s def\n", names.font_name.c_str());
  clear += "/PaintType 0 def\n";
  clear += fmt("/WMode %d def\n", in.wmode);
  if (has_cdev) clear += fmt("/CDevProc {%s} def\n", in.cdevproc);
  clear += fmt("/FontBBox {%d %d %d %d} readonly def\n", in.bbox[0], in.bbox[1], in.bbox[2], in.bbox[3]);
  clear += "/FontType 1 def\n";
  clear += "/FontMatrix [0.001 0.0 0.0 0.001 0.0 0.0] readonly def\n";
  clear += in.encoding;
  if (in.metrics) clear += fmt("/Metrics %d dict dup begin\n%s end def\n", in.glyph_count, in.metrics->c_str());
  if (in.metrics2)
    clear += fmt("/Metrics2 %d dict dup begin\n%s end def\n", in.glyph_count, in.metrics2->c_str());
  if (in.unique_id != 0) clear += fmt("/UniqueID %ld def\n", static_cast<long>(in.unique_id));
  // One CR ends the clear text and the encrypted bytes start right behind it, so nothing may be
  // appended to clear after this.
  clear += "currentdict end\ncurrentfile eexec\r";

  // Private part.
  const int32_t lg = in.counter_mode ? 1 : in.language_group;
  // The 15 are RD, ND, NP, UniqueID, BlueValues, BlueScale, StdHW, StdVW, StemSnapH, StemSnapV,
  // ForceBold, password, MinFeature, OtherSubrs and Subrs; the terms add the optional keys.
  // Without hints, five of these places stay unused. With no UniqueID, a language group and lenIV
  // 1, the size is 15 - 1 + 1 + 1 = 16.
  int size = 15 - (in.unique_id == 0 ? 1 : 0) + (in.blue_shift ? 1 : 0) + (in.blue_fuzz ? 1 : 0) +
             (in.other_blues.empty() ? 0 : 1) + (in.family_blues.empty() ? 0 : 1) +
             (in.family_other_blues.empty() ? 0 : 1) + (lg != 0 ? 1 : 0) + (in.counter_mode ? 1 : 0) +
             (in.len_iv != 4 ? 1 : 0);
  // eexec discards the first four decrypted bytes, so four filler characters precede the first
  // token.
  std::string priv = "0000dup ";
  priv += fmt("/Private %d dict dup begin\n", size);
  priv += "/RD {string currentfile exch readstring pop} executeonly def\n";
  priv += "/ND {noaccess def} executeonly def\n";
  priv += "/NP {noaccess put} executeonly def\n";
  if (in.unique_id != 0) priv += fmt("/UniqueID %d def\n", in.unique_id);
  if (in.len_iv != 4) priv += fmt("/lenIV %d def\n", in.len_iv);
  if (lg != 0) priv += fmt("/LanguageGroup %d def\n", lg);
  if (in.counter_mode) priv += "/RndStemUp false def\n";
  const T1Zones zones = t1_blue_values(in.align, in.fixed_zones);
  const std::vector<T1ZonePair> other = blues_pairs(in.other_blues, in.body_factor);
  priv += zones.blue_values;
  priv += blues("OtherBlues", other);
  priv += blues("FamilyBlues", blues_pairs(in.family_blues, in.body_factor));
  priv += blues("FamilyOtherBlues", blues_pairs(in.family_other_blues, in.body_factor));
  // BlueScale fits the tallest zone an interpreter aligns (BlueValues and
  // OtherBlues).
  const int32_t tallest = std::max(zones.max_height, largest_zone(other));
  const float scale = in.blue_scale == kT1BlueScaleUnset ? t1_blue_scale(tallest) : in.blue_scale;
  priv += "/BlueScale " + fmt("%f", static_cast<double>(scale)) + " def\n";
  if (in.blue_shift) priv += "/BlueShift " + fmt("%ld", static_cast<long>(*in.blue_shift)) + " def\n";
  if (in.blue_fuzz) priv += "/BlueFuzz " + fmt("%ld", static_cast<long>(*in.blue_fuzz)) + " def\n";
  const char* bold = in.force_bold != 0 ? "true" : "false";
  if (in.hint_mode != 0) {
    priv += fmt("/StdHW [%d] def\n/StdVW [%d] def\n", in.std_hw, in.std_vw);
    priv += snap_array("StemSnapH", in.snap_h, in.snap_h_frequent);
    // A slanted font gets an empty array. With no widths snap_array also leaves out its guard, so
    // the frequent pair is not used.
    priv += snap_array("StemSnapV", italic != 0.0 ? std::vector<int32_t>{} : in.snap_v, in.snap_v_frequent);
    priv += fmt("/ForceBold %s def\n", bold);
    priv += kPassword;
    priv += "/MinFeature {16 16} def\n";
    priv += other_subrs(in.counter_mode);
    priv += "\n";
  } else {
    priv += fmt("/ForceBold %s def\n", bold);
    priv += kPassword;
    priv += "/MinFeature {16 16} def\n";
  }
  // Opens the array that in.subrs fills; the ND at the start of after_subrs closes it, so the
  // three pieces must stay in this order.
  priv += fmt("/Subrs %d array\n", in.subrs_count);
  // "2 index" reaches past the Private dictionary and its key to the font dictionary, which is
  // where CharStrings belongs.
  const std::string after_subrs = fmt("ND\n2 index /CharStrings %d dict dup begin \n", in.glyph_count);
  // The two ends close CharStrings and Private, and the two puts store them in the font
  // dictionary. The mark left on the stack is what cleartomark in the trailer looks for.
  const std::string tail =
      "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";

  std::string enc;
  enc.reserve(priv.size() + in.subrs.size() + after_subrs.size() + in.charstrings.size() + tail.size());
  // Resets the cipher once, before the first byte. Each encrypted byte depends on those before it,
  // so the parts must pass through in file order without another start between them.
  cs_start_eexec();
  for (std::string_view part : {std::string_view(priv), in.subrs, std::string_view(after_subrs), in.charstrings,
                                std::string_view(tail)})
    for (char ch : part) enc += static_cast<char>(cs_encrypt_byte(static_cast<std::uint8_t>(ch)));

  std::string trailer;
  // 8 lines of 64 make the 512 zeros that follow the encrypted part of a Type 1 font.
  for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\r";
  trailer += "cleartomark\n";

  // Set before the file is opened, so the caller gets the length even when writing fails.
  if (clear_length != nullptr) *clear_length = clear.size();
  orl::SafeFileWriter w(in.path);
  if (!w.open()) return 1002;
  w.write(clear.data(), clear.size());
  w.write(enc.data(), enc.size());
  w.write(trailer.data(), trailer.size());
  return w.commit() ? 0 : 1002;
}
