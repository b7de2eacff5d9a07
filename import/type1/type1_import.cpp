// The Type 1 import driver. See type1_import.h.
#include "import/type1/type1_import.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "fontfiles/be_codec.h"
#include "fontfiles/cha_table.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "fontfiles/record_font.h"
#include "fontfiles/zk_codec.h"
#include "import/cha_index.h"
#include "import/glyph_names.h"
#include "import/impimp.h"
#include "import/truetype/contour_directory.h"
#include "import/type1/type1_reader.h"
#include "import/type1/type1_zk.h"

namespace {

using orl::ftn::nint;

// The unit number goes into each record-layer call here, from opening through both writers to
// closing, so they must all use the same value.
constexpr int kUnit = 67;
// These sizes serve twice: Work allocates by them and the record layer is told them as capacities.
// An allocation and its constant must change together.
constexpr int kHeaderWords = 200000;
constexpr int kCharHeaderFloats = 600;
constexpr int kDirWords = 15700;
constexpr int kRecordWords = 200000;
constexpr int kWriterPoints = 60000;
constexpr int kMaxGlyphs = 2000;

// Type1Progress has no argument for user data, so the adapter finds the caller's message procedure
// here.
MsgProcedure g_kept = nullptr;

// Metric word k (59..66) of a record-file header, counted from word 1, the
// length of the identification block (55 in every header we write; a
// damaged value falls back to it).
std::int16_t& metric(std::int16_t* header, int capacity, int k) {
  // The check keeps base + 11, the index of word 66, inside the array. With base 55 the index
  // equals k; with base 57, word 60 is header[62].
  int base = header[1];
  if (base < 1 || base + 11 >= capacity) base = 55;
  return header[base + (k - 55)];
}

// The reference characters: 108 sets the cap height, 324 the x-height and
// 1154 the stem word from the character's y extremes.
void reference_character(std::int16_t* header, int capacity, int number, float ymin, float ymax) {
  if (number == 108) metric(header, capacity, 59) = orl::ftn::to_word(nint(ymax));
  if (number == 324) metric(header, capacity, 61) = orl::ftn::to_word(nint(ymax));
  if (number == 1154) metric(header, capacity, 64) = orl::ftn::to_word(nint(ymax - ymin));
}

// A path as the record layer reads it: a 255-character field.
struct PathField {
  char text[256] = {};
  // A null path leaves the field all zero. A longer path is cut to 255 characters, which is also
  // the length handed to rws_file.
  explicit PathField(const char* p) {
    if (p != nullptr) std::snprintf(text, sizeof text, "%s", p);
  }
};

int report(Type1Progress progress, const std::string& text) {
  if (progress == nullptr) return 0;
  // The callback takes a plain void pointer, so it gets a writable, NUL-terminated copy that lives
  // until the call returns.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  return progress(1, copy.data());
}

// Everything one conversion owns. The large arrays are taken zeroed from
// the allocator: the pages a font never reaches (most of the font buffer,
// the record and the point arrays) are then never touched.
struct Work {
  using Words = orl::rws::ZeroedArray<std::int16_t>;
  using Floats = orl::rws::ZeroedArray<float>;
  // The font's point pointer is set to this vector's storage in prepare(), so it must not be
  // resized after that.
  std::vector<ImportPoint> glyph_points;
  ImportOutline outline;
  // The arrays start with one element and get their working size in allocate(), which keeps memory
  // failure in one place where it can become a result code.
  Words header{1};
  std::vector<float> char_header;
  Words dir{1};
  Words area{1};
  Words codes{1};
  Floats x{1}, y{1};

  // Returns false when memory runs out. Some arrays may then have their full size and others not,
  // so the caller must stop, as prepare() does with result 1.
  bool allocate() {
    try {
      glyph_points.assign(kImportGlyphPoints, ImportPoint{});
      header = Words(kHeaderWords);
      char_header.assign(kCharHeaderFloats, 0.0f);
      dir = Words(kDirWords);
      area = Words(kRecordWords);
      codes = Words(kWriterPoints);
      x = Floats(kWriterPoints);
      y = Floats(kWriterPoints);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// One conversion, made for a single run(). prepare() reads the inputs, writes the AFM file and
// opens the output font; convert_all() numbers, interprets, maps and writes the glyphs one by one;
// finish() releases the layout and closes the output. The glyphs share one set of work arrays, so
// each must be written before the next is interpreted.
class Conversion {
 public:
  Conversion(const char* font_path, const char* output_path, const char* layout_path, const char* afm_path,
             int body_size, char* format, Type1Progress progress)
      : font_path_(font_path), output_path_(output_path), layout_path_(layout_path), afm_path_(afm_path),
        body_(body_size), format_(format), progress_(progress) {}

  int run() {
    // finish() frees the table on every path, so it is initialised before anything can fail.
    ChaInit(&layout_);
    int result = prepare();
    if (result == 0) result = convert_all();
    // Runs after a failure as well, since the layout and perhaps the output font are still held
    // then. It may turn a result of 0 into 5.
    finish(&result);
    return result;
  }

 private:
  int prepare() {
    // The AFM writer falls back to the same 15000, so the two must agree.
    if (body_ < 1) body_ = 15000;
    zk_ = format_ != nullptr && format_[0] == 'z' && format_[1] == 'k';
    // An unknown format is converted as BE and the choice is written back, so the caller's buffer
    // must be writable and hold at least two characters. A null format also means BE.
    if (format_ != nullptr && !(zk_ || (format_[0] == 'b' && format_[1] == 'e'))) {
      format_[0] = 'b';
      format_[1] = 'e';
    }
    const char* fmt = zk_ ? "zk" : "be";

    switch (ChaRead(layout_path_ != nullptr ? layout_path_ : "", &layout_)) {
      case 0: break;
      case 1: return 8;
      case 2: return 1;
      default: return 7;
    }
    brenno_ = ChaGetKeyId(layout_, "BrennoNum");
    psname_ = ChaGetKeyId(layout_, "PSName");
    uni_ = ChaGetKeyId(layout_, "UNINum");
    // UNINum may be missing: uni_ is then negative and character_number() skips the search by code
    // point.
    if (brenno_ < 0 || psname_ < 0) return 7;
    // New numbers are counted up from the largest in the layout, so they cannot meet the number of
    // a layout row.
    last_number_ = ChaGetMaxValue(layout_, brenno_);
    rows_by_name_ = std::make_unique<ChaKeyIndex>(layout_, psname_);

    long length = 0;
    if (load_type1_file(font_path_, &data_, &length) != 0 || length < 1) return 4;
    // Text searches stop at the first NUL, and this one bounds them. find_eexec turns other NUL
    // bytes on its way into blanks but leaves the last byte alone.
    data_[static_cast<std::size_t>(length) - 1] = 0;
    length_ = length;

    // The entries stored in font_ point into data_, which must therefore keep its storage until
    // the last glyph is converted.
    if (read_type1_dictionaries(data_.data(), length_, &font_) != 0) {
      if (!font_.failure.empty()) report(progress_, "*** error: " + font_.failure + " ***");
      return 6;
    }
    for (const std::string& w : font_.warnings) report(progress_, w);
    // A file without an eexec section is read without error but yields no entries, and ends here.
    if (font_.entry_count < 1 || font_.entry_count > kMaxGlyphs) return 6;

    // Written before the output font is opened, so a failure here leaves that font untouched. A
    // later failure leaves the AFM file in place.
    if (write_type1_afm(afm_path_, data_.data(), length_, body_) != 0) return 9;

    if (!work_.allocate()) return 1;
    font_.points = work_.glyph_points.data();
    font_.point_capacity = kImportGlyphPoints;

    if (read_font_matrix(data_.data(), length_, &m_[0], &m_[1], &m_[2], &m_[3], &m_[4], &m_[5]) != 0) return 6;

    PathField path(output_path_);
    int op = 1, unit = kUnit, cap = kHeaderWords, st = 0;
    rws_file(&op, &unit, path.text, work_.header.data(), &cap, &mode_, &st, 255, 1);
    // Status 2 from operation 1 leads to operation 2 and a fresh header. A font opened by the
    // first call keeps the header words it has.
    if (st == 2) {
      op = 2;
      rws_file(&op, &unit, path.text, work_.header.data(), &cap, &mode_, &st, 255, 1);
      if (st != 0) return 3;
      open_ = true;
      rws_init_header(work_.header.data(), "          ", fmt, 10, 2);
      std::int16_t* h = work_.header.data();
      const double b = body_;
      // Plain indices will do, because metric() maps word k to index k for a base of 55. For a
      // body size of 15000 the words 59, 61, 62 and 64 become 10000, 6667, 3750 and 1500.
      h[59] = orl::ftn::to_word(nint(b * 2 / 3));
      h[60] = orl::ftn::to_word(body_);
      h[61] = orl::ftn::to_word(nint(b * 4 / 9));
      h[62] = orl::ftn::to_word(nint(b / 4));
      h[63] = orl::ftn::to_word(body_);
      h[64] = orl::ftn::to_word(nint(b / 10));
      if (h[66] == 0) h[66] = 12;
    } else if (st != 0) {
      return 3;
    } else {
      open_ = true;
    }
    return 0;
  }

  int convert_all() {
    int total = font_.entry_count;
    if (progress_) progress_(0, &total);
    // The rows the font's glyphs have by their own names: a glyph found only
    // through its code point does not take one of them.
    std::vector<int> named(static_cast<std::size_t>(font_.entry_count));
    // All names are looked up before any number is given out, so glyph order does not matter: an
    // early uni0041 cannot take the row that a later A has by its name.
    for (int i = 0; i < font_.entry_count; ++i)
      if ((named[static_cast<std::size_t>(i)] = number_by_name(font_.charstrings[static_cast<std::size_t>(i)].name)))
        by_name_.insert(named[static_cast<std::size_t>(i)]);
    for (int i = 0; i < font_.entry_count; ++i) {
      const Type1CharString& cs = font_.charstrings[static_cast<std::size_t>(i)];
      report(progress_, std::string("Converting ") + cs.name + " ...");
      int index = i;
      if (progress_) progress_(2, &index);
      // The number is taken before the glyph is interpreted, so a glyph that fails still uses it
      // up and the numbers after it do not shift.
      const int number = character_number(cs.name, named[static_cast<std::size_t>(i)]);

      // The outline is shared by all glyphs, so the header values of the one before must be
      // cleared first.
      reset_import_char_header(work_.outline);
      if (run_type1_charstring(i, work_.outline, font_, 1) != 0) {
        report(progress_, "*** error: conversion failed ***");
        // A rejected glyph is skipped and does not change the result of the import.
        continue;
      }
      const double b = body_;
      // The points are mapped in place. A matrix entry of 0.001 at body size 15000 gives a factor
      // of 15, so x = 500 becomes 7500. ZK also needs the scaled advance to fit a word: a width of
      // 2184 gives 32760 and passes, 2185 gives 32775 and is refused.
      if (apply_font_matrix(font_.points, m_[0] * b, m_[1] * b, m_[2] * b, m_[3] * b, m_[4] * b, m_[5] * b,
                            font_.point_count) != 0 ||
          (zk_ && std::fabs(b / 1000.0 * work_.outline.header[8]) > 32767)) {
        report(progress_, std::string("*** error: ") + cs.name + " leaves the 16-bit coordinate range at body size " +
                              std::to_string(body_) + " ***");
        continue;
      }
      const int st = zk_ ? write_zk(number) : write_be(number);
      // A failure in writing ends the whole import, unlike a glyph that cannot be interpreted or
      // mapped.
      if (st != 0) return st;
    }
    if (progress_) progress_(0, &total);
    report(progress_, "Converting Finished!");
    return 0;
  }

  // The BrennoNum of the layout row whose PSName is `name`; 0 when none.
  int number_by_name(const char* name) const {
    std::int16_t count = 0;
    std::int32_t value = 0;
    rows_by_name_->lookup(brenno_, name, &count, &value, 1);
    // A row that holds the number 0 counts as no row, because the callers read 0 as not found.
    return count > 0 ? value : 0;
  }

  // The number of the glyph `name`, whose row by name is `named` (0: none).
  int character_number(const char* name, int named) {
    // Entries with equal names share one number.
    if (named != 0) return named;
    // A name of the form uniXXXX or uXXXX, or any name the glyph list gives
    // a code point ("nonbreakingspace", "softhyphen", "mu1"), finds the row
    // of that code point, unless another glyph has the row by its name or
    // took it before.
    const int code = uni_ >= 0 ? glyph_name_unicode(name) : -1;
    const int number = code > 0 ? cha_single_value(layout_, uni_, brenno_, code, rows_by_code()) : 0;
    // The order of the tests matters: a number enters by_code_ only when no glyph has it by name,
    // and insert() reports whether an earlier glyph took it.
    if (number != 0 && by_name_.count(number) == 0 && by_code_.insert(number).second) return number;
    // With 1200 as the layout's largest number, the first glyph without a row gets 1201 and the
    // next 1202.
    return ++last_number_;
  }

  int write_zk(int number) {
    ImportOutline& out = work_.outline;
    int count = 0, first = 0;
    for (int c = 0; c < font_.contour_count; ++c) first += out.contours[static_cast<std::size_t>(c)].count;
    // A nonzero status of the labelling is passed on unchanged as the result of the import.
    if (const int labelled = label_zk_outline(font_.points, first, body_, out.zk.data(), kImportZkPoints, count))
      return labelled;
    finish_zk_outline(out, count, font_.contour_count, number, body_, false);
    // The count is read back from the outline's header, as it stands after finish_zk_outline.
    count = out.header[7];
    for (int k = 0; k < count; ++k) {
      work_.codes[static_cast<std::size_t>(k)] = out.zk[static_cast<std::size_t>(k)].code;
      work_.x[static_cast<std::size_t>(k)] = out.zk[static_cast<std::size_t>(k)].x;
      work_.y[static_cast<std::size_t>(k)] = out.zk[static_cast<std::size_t>(k)].y;
    }
    float* h = work_.char_header.data();
    h[0] = 0, h[1] = 0, h[2] = 3, h[3] = static_cast<float>(number), h[4] = 0, h[5] = 12, h[6] = 1;
    h[7] = static_cast<float>(count);
    for (int k = 8; k <= 15; ++k) h[k] = out.header[static_cast<std::size_t>(k)];
    h[16] = 1;
    int dir_cap = kDirWords, st = 0;
    pack_contour_directory(work_.codes.data(), work_.x.data(), work_.y.data(), &count, work_.dir.data(), &dir_cap,
                           &st);
    impimp(work_.dir.data(), kDirWords, work_.codes.data(), work_.x.data(), work_.y.data(), &count, kWriterPoints,
           "zk", nullptr);
    // impimp gets the count by pointer, so the header value is set again to match the arrays
    // written.
    h[7] = static_cast<float>(count);
    int unit = kUnit, num = number, hcap = kHeaderWords, acap = kRecordWords, pcap = kWriterPoints;
    st = 0;
    rws_char_zk("write", &unit, &num, &mode_, "zk", work_.header.data(), &hcap, h, work_.dir.data(), &dir_cap,
                work_.area.data(), &acap, work_.codes.data(), work_.x.data(), work_.y.data(), &pcap, &st, 5, 1, 2);
    if (st != 0) return 5;
    // Done after the write has succeeded, so a character that was not stored leaves the font's
    // metric words alone.
    reference_character(work_.header.data(), kHeaderWords, number, h[14], h[15]);
    return 0;
  }

  int write_be(int number) {
    int count = 0, st = 0;
    float width = 0;
    copy_import_points(font_.points, font_, work_.outline, kImportGlyphPoints, &count, work_.codes.data(),
                       work_.x.data(), work_.y.data(), &width, &st);
    if (st != 0) return 1;
    write_imported_be_character(number, count, work_.codes.data(), work_.x.data(), work_.y.data(), &mode_, width, 0,
                                &st, work_.header.data(), kHeaderWords, work_.char_header.data(), work_.dir.data(),
                                kDirWords, work_.area.data(), kRecordWords);
    return st != 0 && st != 19 ? 5 : 0;
  }

  void finish(int* result) {
    ChaFree(&layout_);
    if (open_) {
      int op = 3, unit = kUnit, cap = kHeaderWords, st = 0;
      PathField path(output_path_);
      rws_file(&op, &unit, path.text, work_.header.data(), &cap, &mode_, &st, 255, 1);
      // An earlier error is kept: it names the first cause, while this one would only follow it.
      if (st != 0 && *result == 0) *result = 5;
      op = 5;
      // The closing call has its own status, so it cannot change the result.
      int close_st = 0;
      rws_file(&op, &unit, path.text, work_.header.data(), &cap, &mode_, &close_st, 255, 1);
    }
  }

  // The strings are borrowed from the caller and must outlive run().
  const char* font_path_;
  const char* output_path_;
  const char* layout_path_;
  const char* afm_path_;
  int body_;
  char* format_;
  Type1Progress progress_;
  bool zk_ = false;
  ChaTable layout_{};
  int brenno_ = -1, psname_ = -1, uni_ = -1;
  std::unique_ptr<ChaKeyIndex> rows_by_name_;  // the layout's rows by PSName
  std::unique_ptr<ChaKeyIndex> rows_by_code_;  // and by UNINum, made when first asked for
  // Needs uni_ >= 0. character_number() asks for the index only with a positive code, which it
  // cannot have without a UNINum column.
  const ChaKeyIndex* rows_by_code() {
    if (!rows_by_code_) rows_by_code_ = std::make_unique<ChaKeyIndex>(layout_, uni_);
    return rows_by_code_.get();
  }
  int last_number_ = 0;
  std::unordered_set<int> by_name_, by_code_;  // rows given by name, and by code point
  std::vector<std::uint8_t> data_;
  long length_ = 0;
  Type1Font font_;
  Work work_;
  double m_[6] = {};
  // Passed by address to the file calls and to both writers, so they share one value.
  char mode_ = ' ';
  // Set after a successful open, and the condition for finish() to touch the unit.
  bool open_ = false;
};

}  // namespace

void copy_import_points(const ImportPoint* points, const Type1Font& font, const ImportOutline& outline,
                        int capacity, int* count, std::int16_t* codes, float* x, float* y, float* width,
                        int* status) {
  *count = font.point_count;
  *status = 0;
  *width = outline.header[8];
  // Count and width are already set when this fails; the arrays are not.
  if (*count > capacity || *count < 0) {
    *status = 1;
    return;
  }
  for (int i = 0; i < *count; ++i) {
    codes[i] = points[i].code;
    x[i] = points[i].x;
    y[i] = points[i].y;
  }
}

// Changes the caller's arrays: x is shifted, and the joining passes may change points and count.
// The order is fixed: complete the header words, measure, shift, join, then write.
void write_imported_be_character(int number, int count, std::int16_t* codes, float* x, float* y, char* mode,
                                 float width, int flag, int* status, std::int16_t* header, int header_capacity,
                                 float* h, std::int16_t* dir, int dir_capacity, std::int16_t* area,
                                 int area_capacity) {
  // The unit size and the advance width in it (hsbw widths are thousandths).
  const int unit_size = metric(header, header_capacity, 60) != 0 ? metric(header, header_capacity, 60) : 1000;
  const float advance = static_cast<float>(unit_size) * width / 1000.0f;
  // The defaults below are stated for a unit size of 15000 and divided by this ratio. At 1000 it
  // is 15, so word 59 becomes 667 and word 61 becomes 467.
  const double r = 15000.0 / unit_size;
  auto fill = [&](int k, double v) {
    std::int16_t& w = metric(header, header_capacity, k);
    // A word that is already set is kept, so an existing font does not lose its metrics.
    if (w == 0) w = orl::ftn::to_word(nint(v));
  };
  fill(60, unit_size);
  fill(59, 10000 / r);
  fill(61, 7000 / r);
  fill(62, 3750 / r);
  fill(63, 15000 / r);
  fill(64, 1500 / r);
  fill(66, 12);

  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  coord_min_max(codes, x, &count, &xmin, &xmax);
  coord_min_max(codes, y, &count, &ymin, &ymax);
  h[2] = 3;
  h[3] = static_cast<float>(number);
  h[5] = 12;
  h[7] = static_cast<float>(count);
  h[8] = advance;
  h[9] = xmin;
  h[10] = xmax - xmin;
  // Left bearing, ink width and right bearing add up to the advance: 7500 with x from 600 to 6900
  // gives 600, 6300 and 600.
  h[11] = h[8] - h[9] - h[10];
  h[12] = 0;
  h[13] = h[10];
  h[14] = ymin;
  h[15] = ymax;
  if (count == 0) {
    // Half the advance on each side; an odd advance gives the right side
    // the extra unit.
    h[9] = std::floor(h[8] / 2);
    h[11] = h[9];
    if (h[9] + h[11] < h[8]) h[11] += 1;
  }
  // The stored outline starts at x = 0; its offset is kept in h[9], so this must come after the
  // measuring.
  for (int i = 0; i < count; ++i) x[i] -= xmin;
  if (flag == 0) reference_character(header, header_capacity, number, h[14], h[15]);

  int n = count, st = 0;
  // The contours joined as the directory joins them; the directory is
  // measured after the passes, where they do not write their own.
  be_contour_spans(codes, x, y, &n, dir, &dir_capacity, &st);
  const bool measure_after = st == 0;
  // The mark shows afterwards whether impimp wrote a directory of its own. If not, one is measured
  // from the final points.
  if (measure_after) impimp_mark_unbuilt(dir);
  impimp(dir, dir_capacity, codes, x, y, &n, n, "be", nullptr);
  if (measure_after && !impimp_directory_built(dir)) be_contour_directory(codes, x, y, &n, dir, &dir_capacity, &st);
  h[7] = static_cast<float>(n);
  // An empty glyph still passes a capacity of 1.
  int unit = kUnit, num = number, pcap = n > 0 ? n : 1;
  *status = 0;
  rwbbe("new  ", &unit, &num, mode, "be", nullptr, header, &header_capacity, h, dir, &dir_capacity, area,
        &area_capacity, codes, x, y, &pcap, status, 5, 1, 2);
}

int convert_type1_to_bezk(const char* font_path, const char* output_path, const char* layout_path,
                          const char* afm_path, int body_size, char* format, Type1Progress progress) {
  return Conversion(font_path, output_path, layout_path, afm_path, body_size, format, progress).run();
}

int type1_progress_adapter(int kind, void* data) {
  // Glyph counts and indices are dropped; text alone reaches the message procedure.
  if (kind == 1 && g_kept != nullptr && data != nullptr) g_kept(0, static_cast<const char*>(data));
  return 0;
}

int import_type1_font(const char* font_path, const char* output_path, const char* layout_path,
                      const char* afm_path, int body_size, char* format, MsgProcedure message) {
  // Must be set before the conversion starts, as its first message may come from prepare().
  g_kept = message;
  return convert_type1_to_bezk(font_path, output_path, layout_path, afm_path, body_size, format,
                               type1_progress_adapter);
}
