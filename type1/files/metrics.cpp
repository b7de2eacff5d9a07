// Font metrics record, kerning table and the finishing step (metrics.h).
#include "type1/files/metrics.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <numeric>

#include "fontfiles/cha_table.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/kern_reader.h"
#include "fontfiles/vtm_file.h"
#include "type1/files/pfb.h"
#include "type1/files/ps_text.h"

namespace {

// Turns a VTM file into a FontMetricsRecord and runs the last step of a Type 1 job. t1_finish
// reads the record, fills in the default names, adds slant and bounding box, then collects and
// sorts the kerning pairs before the PFM, PFB and AFM are written in that order. The record is the
// shared state: write_pfm adds the character metrics to it, and the AFM writer gets the same
// record afterwards, so the PFM has to come first. Messages go through the global t1_message_hook,
// which starts out at the function below.
void default_message(int number, int place, const std::string& text) {
  std::fprintf(stderr, ">>> message %d (%d): %s\n", number, place, text.c_str());
}

// VTM item numbers (vtm_file.h).
enum Item : int {
  // These numbers count from 1, while the item vector counts from 0; item() makes the shift, so 16
  // is read from slot 15.
  kComment = 17, kCopyright = 18, kFamilyName = 19, kFontName = 20, kFullName = 21, kIsFixedPitch = 22,
  kNotice = 23, kVersion = 26, kWeight = 27, kAscender = 16, kDescender = 29, kCapHeight = 30,
  kXHeight = 31, kMacStyle = 67, kBodysize = 71, kFaceName = 128, kPCWeight = 129, kPitchAndFamily = 130,
  kSuperScript = 131, kSubScript = 132, kSuperScriptSize = 133, kSubScriptSize = 134, kUnderlineOffset = 135,
  kUnderlineWidth = 136, kDoubleUpperOffset = 137, kDoubleLowerOffset = 138, kDoubleUpperWidth = 139,
  kDoubleLowerWidth = 140, kStrikeOutOffset = 141, kStrikeOutWidth = 142, kInternalLeading = 143,
  kExternalLeading = 144, kUnderlinePosition = 24, kUnderlineThickness = 25,
};

// A number outside the table and an item with no data both come back as null, so callers have a
// single "absent" case to handle.
const FontInfoItem* item(const FontInfoTable& t, int k) {
  if (k < 1 || static_cast<std::size_t>(k) > t.items.size()) return nullptr;
  const FontInfoItem& it = t.items[static_cast<std::size_t>(k - 1)];
  return it.data_length != 0 ? &it : nullptr;
}
// Only items of a kind other than 0 are texts. The length is cut to the bytes really held, so a
// data_length larger than the buffer cannot read past its end.
std::optional<std::string> text(const FontInfoTable& t, int k) {
  const FontInfoItem* it = item(t, k);
  if (it == nullptr || it->kind == 0) return std::nullopt;
  const std::size_t n = std::min<std::size_t>(it->data_length, it->bytes.size());
  return std::string(it->bytes.begin(), it->bytes.begin() + static_cast<long>(n));
}
// Kind 0 marks a number. A text stored under a numeric item counts as absent, and the caller's
// default applies.
std::optional<int32_t> number(const FontInfoTable& t, int k) {
  const FontInfoItem* it = item(t, k);
  if (it == nullptr || it->kind != 0) return std::nullopt;
  return static_cast<int32_t>(it->number);
}

}  // namespace

// write_pfm calls through this pointer without testing it, so a replacement must be a real
// function and not null.
T1MessageFn t1_message_hook = default_message;

int32_t KernPairTable::pair_count() const {
  int32_t n = 0;
  for (const auto& l : lefts) n += static_cast<int32_t>(l.right.size());
  return n;
}

// The record is reset before anything is read, so a failed read leaves defaults in it and not
// values of an earlier font. Reader status 17 becomes 3; every other failure becomes 19.
int read_vtm_metrics(const std::string& vtm_path, FontMetricsRecord& r) {
  try {
    r = FontMetricsRecord{};
    FontInfoTable t;
    const int s = vtm_read(vtm_path.c_str(), 1, t);
    if (s != 0) {
      zi_info_free(t);
      return s == 17 ? 3 : 19;
    }
    // Presence is kept apart from the text because value_or("") below makes an absent name look
    // like an empty one; t1_default_names needs the difference.
    r.has_font_name = text(t, kFontName).has_value();
    r.has_full_name = text(t, kFullName).has_value();
    r.has_family_name = text(t, kFamilyName).has_value();
    r.has_weight = text(t, kWeight).has_value();
    r.has_fixed_pitch = text(t, kIsFixedPitch).has_value();
    r.copyright = text(t, kCopyright).value_or("");
    r.family_name = text(t, kFamilyName).value_or("");
    r.font_name = text(t, kFontName).value_or("");
    r.full_name = text(t, kFullName).value_or("");
    r.is_fixed_pitch = text(t, kIsFixedPitch).value_or("");
    r.notice = text(t, kNotice).value_or("");
    r.version = text(t, kVersion);
    r.weight = text(t, kWeight).value_or("");
    r.face_name = text(t, kFaceName).value_or("");
    r.pitch_and_family = text(t, kPitchAndFamily).value_or("");
    if (auto c = text(t, kComment)) {  // the lines joined, each ended by a line end: take the last
      std::string s2 = *c;
      while (!s2.empty() && s2.back() == '\n') s2.pop_back();
      // With the final line ends removed, "A\nB\n" gives "B"; a text of a single line is taken
      // whole.
      const auto nl = s2.find_last_of('\n');
      r.comment = nl == std::string::npos ? s2 : s2.substr(nl + 1);
    }
    // A body below 1 is replaced as well, which keeps the division below away from zero. With the
    // default 15000, a VTM value of 10500 becomes 700.
    const int32_t body = number(t, kBodysize).value_or(15000);
    r.bodysize = body >= 1 ? body : 15000;
    const double f = static_cast<double>(r.units_per_em) / r.bodysize;
    auto scaled = [&](int k) { return orl::ftn::nint(number(t, k).value_or(0) * f); };
    r.ascender = scaled(kAscender);
    r.cap_height = scaled(kCapHeight);
    r.descender = scaled(kDescender);
    r.double_lower_underline_offset = scaled(kDoubleLowerOffset);
    r.double_lower_underline_width = scaled(kDoubleLowerWidth);
    r.double_upper_underline_offset = scaled(kDoubleUpperOffset);
    r.double_upper_underline_width = scaled(kDoubleUpperWidth);
    // Only values from 1 up are scaled. The -1 for "absent" must survive: scaled by 1000 / 15000
    // it would round to 0, and write_pfm would take that as a given leading instead of working one
    // out from the glyph boxes.
    const int32_t ext = number(t, kExternalLeading).value_or(-1);
    r.external_leading = ext >= 1 ? orl::ftn::nint(ext * f) : ext;
    r.internal_leading = scaled(kInternalLeading);
    // A class of 4 becomes 400. An absent one becomes 0, for which write_pfm puts 400.
    r.weight_class = number(t, kPCWeight).value_or(0) * 100;
    const int32_t mac = number(t, kMacStyle).value_or(0);
    r.italic = mac >= 2 ? mac : 0;
    r.strike_out_offset = scaled(kStrikeOutOffset);
    r.strike_out_width = scaled(kStrikeOutWidth);
    r.sub_script = scaled(kSubScript);
    r.sub_script_size = scaled(kSubScriptSize);
    r.super_script = scaled(kSuperScript);
    r.super_script_size = scaled(kSuperScriptSize);
    r.underline_offset = scaled(kUnderlineOffset);
    r.underline_width = scaled(kUnderlineWidth);
    r.x_height = scaled(kXHeight);
    // The underline of the font program's FontInfo (the VTM UnderlinePosition
    // and UnderlineThickness), so that the PFB and the AFM give one value;
    // without them, the Windows underline's centre.
    const auto position = number(t, kUnderlinePosition), thickness = number(t, kUnderlineThickness);
    // A thickness of 0 counts as not given. The fallback uses underline_offset and
    // underline_width, so both must have been scaled before this point.
    if (thickness.value_or(0) != 0) {
      r.underline_thickness = scaled(kUnderlineThickness);
      r.underline_position = position ? scaled(kUnderlinePosition) : 0;
    } else if (r.underline_width != 0) {
      r.underline_thickness = r.underline_width;
      // Dividing by 2.0 keeps the half unit until the rounding: offset -100 and width 51 give
      // -125.5, stored as -126.
      r.underline_position = orl::ftn::nint(r.underline_offset - r.underline_width / 2.0);
    }
    zi_info_free(t);
    return 0;
  } catch (const std::bad_alloc&) {
    return 3;
  }
}

void t1_default_names(FontMetricsRecord& r, const std::string& path) {
  // The flags, not empty strings, decide which names are passed as null and so count as absent.
  // The flags themselves stay as read.
  const T1Names n = t1_resolve_names(r.has_font_name ? r.font_name.c_str() : nullptr,
                                     r.has_full_name ? r.full_name.c_str() : nullptr,
                                     r.has_family_name ? r.family_name.c_str() : nullptr,
                                     r.has_weight ? r.weight.c_str() : nullptr,
                                     r.has_fixed_pitch ? r.is_fixed_pitch.c_str() : nullptr, path);
  r.font_name = n.font_name;
  r.full_name = n.full_name;
  r.family_name = n.family_name;
  r.weight = n.weight;
  r.is_fixed_pitch = n.is_fixed_pitch;
}

// Only neighbouring pairs with the same left code share a group, so unsorted input would give
// several groups for one character. With 2000 units a value of 100 becomes 50; units of 0 or less
// count as 1000.
KernPairTable t1_kern_table(const std::vector<int32_t>& left, const std::vector<int32_t>& right,
                            const std::vector<int32_t>& value, int32_t units) {
  KernPairTable t;
  const double f = 1000.0 / (units > 0 ? units : 1000);
  // The shortest list sets the number of pairs, so lists of unequal length are not read past their
  // ends.
  const std::size_t n = std::min({left.size(), right.size(), value.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t v = orl::ftn::nint(value[i] * f);
    if (v < INT16_MIN || v > INT16_MAX || left[i] < INT16_MIN || left[i] > INT16_MAX || right[i] < INT16_MIN ||
        right[i] > INT16_MAX) {
      std::fprintf(stderr, "kerning pair %d %d %d does not fit 16 bits, left out\n", left[i], right[i], v);
      continue;
    }
    // A group is opened only after the range check, so a left character whose pairs are all
    // dropped leaves no empty group behind.
    if (t.lefts.empty() || t.lefts.back().code != left[i]) t.lefts.push_back({left[i], {}, {}});
    t.lefts.back().right.push_back(static_cast<int16_t>(right[i]));
    t.lefts.back().value.push_back(static_cast<int16_t>(v));
  }
  return t;
}

// in.zi is dereferenced for the PFM and must be set by the caller.
int t1_finish(const T1FinishInput& in) {
  try {
    FontMetricsRecord r;
    if (int s = read_vtm_metrics(in.vtm_path, r); s != 0) return s;
    t1_default_names(r, in.program_path);
    // A slant of 120 tenths becomes 12 degrees.
    r.italic_angle = static_cast<float>(in.slant * 0.1);
    r.bbox = in.bbox;

    std::optional<KernPairTable> kern;
    if (!in.kern_path.empty()) {
      constexpr int32_t kCapacity = 65535;
      std::vector<int32_t> l(kCapacity), rt(kCapacity), v(kCapacity);
      int32_t count = 0, units = 1000;
      int status = 0;
      afmtfmgetkern(in.layout_path.c_str(), in.code_column.c_str(), in.kern_kind, in.kern_path.c_str(), l.data(),
                    rt.data(), v.data(), kCapacity, count, units, status);
      if (count > 0) {
        std::vector<std::size_t> order(static_cast<std::size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        // Sorting indices keeps the three arrays in step. Pairs (66,65), (65,86), (65,84) give the
        // order 2, 1, 0; equal pairs stay in the order they were read.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
          return l[a] != l[b] ? l[a] < l[b] : rt[a] < rt[b];
        });
        std::vector<int32_t> sl, sr, sv;
        for (std::size_t i : order) {
          sl.push_back(l[i]);
          sr.push_back(rt[i]);
          sv.push_back(v[i]);
          std::printf("nach sortieren: %d %d %d\n", l[i], rt[i], v[i]);
        }
        if (status != 0) return 12;
        kern = t1_kern_table(sl, sr, sv, units);
      }
    }

    int result = 0;
    // The pair table is passed as null when no pairs were found. This call also fills r.chars for
    // the AFM.
    const int pfm = write_pfm(in.pfm_path, r, in.layout_path, in.numbers, in.names, *in.zi, in.code_column,
                              in.scale, kern ? &*kern : nullptr);
    if (pfm == 1) return 20;
    if (pfm == 4370 || pfm == 4371) {
      result = pfm;  // no PFM without the layout; the PFB and AFM are still written
    } else if (pfm != 0) {
      return pfm;
    }

    std::vector<unsigned char> image;
    if (load_file(in.program_path, image) != 0) return 3;
    const int pfb = write_pfb(in.pfb_path, image.data(), image.size(), in.clear_length);
    // An earlier 4370 or 4371 is kept over a PFB failure. There is no return here, so the AFM
    // still gets its turn; PFB results 1 and 3 both become 16.
    if (result == 0 && pfb != 0) result = pfb == 2 ? 2 : 16;
    image = {};

    r.encoding_scheme = in.font_specific ? "FontSpecific" : "AdobeStandardEncoding";
    int afm;
    if (kern) {
      // Pairs hold only codes, so the AFM needs the layout again to find their glyph names.
      // Without kerning it is not loaded.
      ChaTable t;
      ChaInit(&t);
      const int s = ChaRead(in.layout_path.c_str(), &t);
      if (s != 0) {
        ChaFree(&t);
        return s == 1 ? 7 : s == 3 ? 8 : 3;
      }
      const int code_key = ChaGetKeyId(t, in.code_column.c_str()), ps_key = ChaGetKeyId(t, "PSName");
      if (code_key < 0 || ps_key < 0) {
        ChaFree(&t);
        return 10;
      }
      afm = write_afm(in.afm_path, r, &*kern, &t, code_key, ps_key);
      ChaFree(&t);
    } else {
      afm = write_afm(in.afm_path, r, nullptr, nullptr, 0, 0);
    }
    // An AFM failure replaces whatever result was held back from the PFM or PFB.
    if (afm != 0) return 21;
    return result;
  } catch (const std::bad_alloc&) {
    return 3;
  }
}
