// The Type 1 conversion driver. See nuvex.h.
#include "t1conv/nuvex.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fontfiles/be_codec.h"
#include "fontfiles/cha_table.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"
#include "import/truetype/contour_directory.h"
#include "import/type1/type1_reader.h"
#include "platform/core/safe_write.h"
#include "t1conv/glyph_decoder.h"
#include "type1/gen/encoding.h"

// Nuvex's own table of open files by unit: its BE font on unit 99 never
// meets a unit of the program that loaded the library.
std::FILE* nuvex_unit_files[100] = {};

namespace {

constexpr int kUnit = 99;
constexpr int kHeaderWords = 300000;
constexpr int kAreaWords = 300000;
constexpr int kDirWords = 6000;
constexpr int kCharHeaderFloats = 100;
constexpr int kMaxGlyphs = 2000;
constexpr int kNameListLimit = 500;

// The glyph-name list, kept per path.
struct NameList {
  bool loaded = false;
  std::string path;
  orl::type1::T1EncodingList rows;
};
// One list is held for the whole process; asking for another path replaces its rows, also under
// references handed out before.
NameList g_names;

const orl::type1::T1EncodingList& name_list(const std::string& path) {
  if (g_names.loaded && g_names.path == path) return g_names.rows;
  // The path is recorded before the file is read, so a failed read is remembered as an empty list
  // and not tried again until another path comes in between.
  g_names = NameList{};
  g_names.loaded = true;
  g_names.path = path;
  char field[81];
  std::memset(field, ' ', 80);
  field[80] = 0;
  if (orl::type1::t1_read_encoding(path, field, g_names.rows, kNameListLimit) != 0) g_names.rows.clear();
  return g_names.rows;
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. NaN gives 0, and values past
// the int range stop at its ends, because converting them directly would be undefined.
int round_half(double v) {
  if (!(v == v)) return 0;
  const double r = std::floor(v + 0.5);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

// A header word from a value that may lie outside 16 bits.
std::int16_t to_word(double v) {
  if (!(v == v)) return 0;
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(std::trunc(v));
}

std::string trim_right(const char* s) {
  std::string t = s != nullptr ? s : "";
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The font name of a new BE font: the output file's name without its
// extension, at most 10 characters, padded with blanks to 10.
std::string font_name(const char* path) {
  std::string p = path;
  const std::size_t d = p.find_last_of("\\:/");
  if (d != std::string::npos) p = p.substr(d + 1);
  const std::size_t dot = p.find_last_of('.');
  if (dot != std::string::npos) p.resize(dot);
  if (p.size() > 10) p.resize(10);
  p.resize(10, ' ');
  return p;
}

// The metrics file from the clear-text part of the font.
bool write_metrics(const char* path, const std::uint8_t* data, long clear_length) {
  static const char* const kKeys[][2] = {
      {"FontName", "/FontName"},     {"FamilyName", "/FamilyName"},
      {"FullName", "/FullName"},     {"Weight", "/Weight"},
      {"Copyright", "/Copyright"},   {"Notice", "/Notice"},
      {"Version", "/version"},       {"IsFixedPitch", "/isFixedPitch"},
      {"Slant", "/ItalicAngle"},     {"UnderlinePosition", "/UnderlinePosition"},
      {"UnderlineThickness", "/UnderlineThickness"}, {"UniqueID", "/UniqueID"}};
  std::string text = "StartFontMetrics\n";
  for (const auto& k : kKeys) {
    long pos = 0;
    const int len = find_key(data, clear_length, k[1], &pos);
    if (len == 0) continue;
    char value[255];
    const long start = pos + len;
    key_value_text(reinterpret_cast<const char*>(data) + start, clear_length - start, value, sizeof value);
    text += std::string(k[0]) + " " + value + "\n";
  }
  text += "EndFontMetrics\n";
  orl::SafeFileWriter w(path);
  if (!w.open()) return false;
  w.write(text.data(), text.size());
  return w.commit();
}

// One conversion from start to end. run() reads and checks the whole font before create_font opens
// the output, so a return before that point leaves no unit open. Then each glyph is numbered,
// decoded and written through the shared buffers, and the font is saved once at the end. Header
// words gather over the glyphs, which makes their order matter.
class Conversion {
 public:
  Conversion(const char* be_path, const char* type1_path, const char* metrics_path, char* layout_path, int body)
      : be_path_(be_path != nullptr ? be_path : ""), type1_path_(type1_path != nullptr ? type1_path : ""),
        metrics_path_(metrics_path), layout_path_(layout_path != nullptr ? layout_path : ""), body_(body) {}

  // An early exit or an exception can leave the font open; close_font clears open_, so the unit is
  // not closed twice.
  ~Conversion() {
    if (open_) close_font();
    ChaFree(&layout_);
  }

  int run() {
    ChaInit(&layout_);
    orl::rws::use_unit_table(nuvex_unit_files);

    long length = 0;
    if (load_type1_file(type1_path_.c_str(), &data_, &length) != 0 || length < 1) return 1;
    data_[static_cast<std::size_t>(length) - 1] = 0;

    choose_numbering();

    // The clear-text part ends at "eexec"; a font without it cannot be parsed.
    long eexec = 0;
    if (find_key(data_.data(), length, "eexec", &eexec) == 0) return 2;
    const long clear = eexec;
    std::vector<std::uint8_t> clear_text(data_.begin(), data_.begin() + clear);
    clear_text.push_back(0);

    const int parsed = read_type1_dictionaries(data_.data(), length, &font_);
    if (parsed == kT1CutShort) return 12;
    // A CharStrings count out of range passes this test so that the metrics file is still written;
    // the test on parsed below then returns 3.
    if (parsed != 0 && parsed != kT1CharStringsCountRange) return 2;

    if (metrics_path_ != nullptr && metrics_path_[0] != 0 &&
        !write_metrics(metrics_path_, clear_text.data(), static_cast<long>(clear_text.size()) - 1))
      return 8;

    const int glyphs = static_cast<int>(font_.charstrings.size());
    if (parsed != 0 || glyphs < 1 || glyphs > kMaxGlyphs) return 3;

    try {
      header_.assign(kHeaderWords, 0);
      area_.assign(kAreaWords, 0);
      dir_.assign(kDirWords, 0);
      char_header_.assign(kCharHeaderFloats, 0.0f);
      codes_.assign(kNuvexMaxPoints + 1, 0);
      x_.assign(kNuvexMaxPoints + 1, 0.0f);
      y_.assign(kNuvexMaxPoints + 1, 0.0f);
    } catch (const std::bad_alloc&) {
      return 4;
    }

    if (read_font_matrix(data_.data(), length, &m_[0], &m_[1], &m_[2], &m_[3], &m_[4], &m_[5]) != 0) return 5;

    if (!create_font()) return 9;

    int status = 0;
    NuvexGlyph g;
    for (int i = 0; i < glyphs; ++i) {
      // The number is taken before decoding, so a glyph that fails still uses up a fallback number
      // and the numbers after it do not move.
      const int number = character_number(font_.charstrings[static_cast<std::size_t>(i)].name);
      if (nuvex_decode_glyph(font_, i, g) != 0) {
        status = 10;
        continue;
      }
      const int st = write_character(number, g);
      if (st != 0) status = st;
    }

    int op = 3, unit = kUnit, cap = kHeaderWords, st = 0;
    rws_file(&op, &unit, "", header_.data(), &cap, &mode_, &st, 0, 1);
    const bool saved = st == 0;
    // close_font stands first so that the unit is closed even when the save failed. Either failure
    // gives 11 and hides a glyph's 6, 7 or 10.
    if (!close_font() || !saved) return 11;
    return status;
  }

 private:
  // The layout table counts only if it has both columns; otherwise the same path is read again as
  // a name list. Either way highest_ ends as the largest number found, from which character_number
  // counts on.
  void choose_numbering() {
    if (ChaRead(layout_path_, &layout_) == 0) {
      brenno_ = ChaGetKeyId(layout_, "BrennoNum");
      psname_ = ChaGetKeyId(layout_, "PSName");
      if (brenno_ >= 0 && psname_ >= 0) {
        use_layout_ = true;
        highest_ = ChaGetMaxValue(layout_, brenno_);
        return;
      }
    }
    list_ = &name_list(trim_right(layout_path_));
    highest_ = 0;
    for (const auto& r : *list_)
      if (r.number > highest_) highest_ = r.number;
  }

  // Gives a known name its number and any other the next above the highest: with rows 500, 650 and
  // 700, two unknown glyphs get 701 and 702. Each call for an unknown name moves highest_, so it
  // is made once per glyph.
  int character_number(const char* name) {
    if (use_layout_) {
      std::int16_t count = 0;
      std::int32_t value = 0;
      ChaLookup(layout_, psname_, brenno_, name, &count, &value, 1);
      if (count > 0) return value;
      return ++highest_;
    }
    for (const auto& r : *list_)
      if (r.name && *r.name == name) return r.number;
    return ++highest_;
  }

  bool create_font() {
    int op = 2, unit = kUnit, cap = kHeaderWords, st = 0;
    const int len = static_cast<int>(be_path_.size());
    rws_file(&op, &unit, be_path_.c_str(), header_.data(), &cap, &mode_, &st, len, 1);
    if (st != 0) return false;
    // Set only after success, so the destructor does not close a unit that was not opened.
    open_ = true;
    const std::string name = font_name(be_path_.c_str());
    rws_init_header(header_.data(), name.c_str(), "be", 10, 2);
    header_[60] = to_word(body_);
    // The product is taken as a double because twice a large body would overflow an int; body 1000
    // gives 666. Body 0 leaves these three words zero for write_character to fill.
    header_[61] = to_word(static_cast<double>(body_) * 2 / 3);
    header_[62] = to_word(body_ / 4);
    return true;
  }

  bool close_font() {
    open_ = false;
    int op = 5, unit = kUnit, cap = kHeaderWords, st = 0;
    rws_file(&op, &unit, "", header_.data(), &cap, &mode_, &st, 0, 1);
    return st == 0;
  }

  // Maps the points, fills header words still zero, works out the side bearings and stores the
  // character. The steps share x_: the extremes are taken before the shift to the left edge, and
  // the directory is built after it.
  int write_character(int number, const NuvexGlyph& g) {
    const int n = static_cast<int>(g.points.size());
    if (n > kNuvexMaxPoints) return 6;
    const double s = body_ != 0 ? body_ : 1000;
    const double a = m_[0], b = m_[1], c = m_[2], d = m_[3], e = m_[4], f = m_[5];
    for (int k = 0; k < n; ++k) {
      const NuvexPoint& p = g.points[static_cast<std::size_t>(k)];
      codes_[static_cast<std::size_t>(k)] = p.code;
      // The FontMatrix order is a b c d e f, so x takes a, c and e. With a = 0.001, body 2048 and
      // x = 50 the result is 102.4, stored as 102.
      x_[static_cast<std::size_t>(k)] = static_cast<float>(round_half(s * a * p.x + s * c * p.y + s * e));
      y_[static_cast<std::size_t>(k)] = static_cast<float>(round_half(s * b * p.x + s * d * p.y + s * f));
    }

    std::int16_t* h = header_.data();
    const int unit_size = h[60] != 0 ? h[60] : 1000;
    // For a unit of 1000 r is 15, so words 59, 61, 62, 63 and 64 default to 666, 466, 250, 1000
    // and 100.
    const double r = 15000.0 / unit_size;
    // Words already set stay, so the first character written settles these defaults and later ones
    // leave them alone.
    auto fill = [&](int k, double v) {
      if (h[k] == 0) h[k] = to_word(v);
    };
    fill(60, unit_size);
    fill(59, 10000 / r);
    fill(61, 7000 / r);
    fill(62, 3750 / r);
    fill(63, 15000 / r);
    fill(64, 1500 / r);
    fill(66, 12);

    float* ch = char_header_.data();
    std::fill(char_header_.begin(), char_header_.end(), 0.0f);
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int count = n;
    if (n > 0) {
      coord_min_max(codes_.data(), x_.data(), &count, &xmin, &xmax);
      coord_min_max(codes_.data(), y_.data(), &count, &ymin, &ymax);
    }
    // The FontMatrix does not enter here: width 600 at body 2048 gives 1228.8, so 1229.
    const int advance = round_half(unit_size * g.width / 1000.0);
    ch[2] = 3;
    ch[3] = static_cast<float>(number);
    ch[5] = 12;
    ch[7] = static_cast<float>(n);
    ch[8] = static_cast<float>(advance);
    if (n > 0) {
      ch[9] = xmin;
      ch[10] = xmax - xmin;
      // Defined as what is left over, so the three parts add up to the advance: 600 - 50 - 400 =
      // 150.
      ch[11] = static_cast<float>(advance) - xmin - ch[10];
    } else {
      const int lsb = advance / 2;
      int rsb = lsb;
      if (lsb + rsb < advance) rsb += 1;
      ch[9] = static_cast<float>(lsb);
      ch[11] = static_cast<float>(rsb);
    }
    ch[12] = 0;
    ch[13] = ch[10];
    ch[14] = ymin;
    ch[15] = ymax;
    // The outline is stored from x = 0; ch[9] holds the distance taken off.
    for (int k = 0; k < n; ++k) x_[static_cast<std::size_t>(k)] -= xmin;
    if (number == 108) h[59] = to_word(ymax);
    if (number == 324) h[61] = to_word(ymax);
    if (number == 1154) h[64] = to_word(static_cast<double>(ymax) - ymin);

    int points = n, st = 0, dir_cap = kDirWords;
    be_contour_directory(codes_.data(), x_.data(), y_.data(), &points, dir_.data(), &dir_cap, &st);
    if (st != 0) return 7;
    // The call above takes points by pointer and may change it, so the count is set again before
    // the header is stored.
    ch[7] = static_cast<float>(points);
    int unit = kUnit, num = number, hcap = kHeaderWords, acap = kAreaWords, pcap = points > 0 ? points : 1;
    st = 0;
    rwbbe("new  ", &unit, &num, &mode_, "be", nullptr, h, &hcap, ch, dir_.data(), &dir_cap, area_.data(), &acap,
          codes_.data(), x_.data(), y_.data(), &pcap, &st, 5, 1, 2);
    return st == 0 || st == 19 ? 0 : 7;
  }

  std::string be_path_;
  std::string type1_path_;
  const char* metrics_path_;
  const char* layout_path_;
  int body_;
  std::vector<std::uint8_t> data_;
  Type1Font font_;
  ChaTable layout_{};
  bool use_layout_ = false;
  int brenno_ = -1, psname_ = -1;
  const orl::type1::T1EncodingList* list_ = nullptr;
  int highest_ = 0;
  std::vector<std::int16_t> header_, area_, dir_, codes_;
  std::vector<float> char_header_, x_, y_;
  double m_[6] = {};
  char mode_ = ' ';
  bool open_ = false;
};

}  // namespace

// The Conversion is a temporary, so its destructor has closed the unit and freed the layout before
// this function returns, after bad_alloc too. A null be_path is tested first: with both paths null
// the status is 9. A null status pointer is allowed and drops the result.
extern "C" __attribute__((visibility("default"))) void nuvex(const char* be_path, const char* type1_path,
                                                             const char* metrics_path, char* layout_path,
                                                             int body_size, int* status) {
  int dummy = 0;
  if (status == nullptr) status = &dummy;
  *status = 0;
  if (be_path == nullptr || type1_path == nullptr) {
    *status = be_path == nullptr ? 9 : 1;
    return;
  }
  try {
    *status = Conversion(be_path, type1_path, metrics_path, layout_path, body_size).run();
  } catch (const std::bad_alloc&) {
    *status = 4;
  }
}
