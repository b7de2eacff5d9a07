#include "outline/bezk_convert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fontfiles/be_codec.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"
#include "fontfiles/zk_codec.h"
#include "outline/bezier_fit.h"
#include "outline/conv_geometry.h"
#include "outline/conv_tolerances.h"
#include "outline/curve_prep.h"
#include "outline/refit_labelling.h"

namespace orl::outline {

namespace {

constexpr int kFontBufferWords = 500000;
constexpr int kRecordWords = 500000;
constexpr int kDirectoryWords = 10000;
constexpr int kPoints = 30000;
constexpr int kInputUnit = 10;
constexpr int kOutputUnit = 11;
constexpr float kBody = 15000.0f;

// Storage of one run, allocated once and reused for every character.
struct Storage {
  std::vector<std::int16_t> in_font, out_font, record, dir;
  std::vector<std::int16_t> in_codes, out_codes;
  std::vector<float> in_x, in_y, out_x, out_y;
  std::vector<float> work[6];
  std::unique_ptr<RefitLabelling> labelling;  // BE to ZK, with its own scratch
  float header[17] = {};

  // The labelling and its scratch only for a BE to ZK run.
  bool allocate(bool labels) {
    try {
      in_font.assign(kFontBufferWords, 0);
      out_font.assign(kFontBufferWords, 0);
      record.assign(kRecordWords, 0);
      dir.assign(kDirectoryWords, 0);
      in_codes.assign(kPoints, 0);
      out_codes.assign(kPoints, 0);
      in_x.assign(kPoints, 0.0f);
      in_y.assign(kPoints, 0.0f);
      out_x.assign(kPoints, 0.0f);
      out_y.assign(kPoints, 0.0f);
      for (auto& w : work) w.assign(kPoints, 0.0f);
      if (labels) labelling = std::make_unique<RefitLabelling>(kPoints, kDirectoryWords);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  RunWork run_work() {
    return {work[0].data(), work[1].data(), work[2].data(),
            work[3].data(), work[4].data(), work[5].data()};
  }
};

bool is_zk(const char* format) { return format != nullptr && format[0] == 'z'; }

// Body size of a record-file header: word (word 1) + 5; 0 or less counts as
// 15000.
float body_size(const std::int16_t* header) {
  int index = header[1];
  int v = header[index + 5];
  return v <= 0 ? kBody : static_cast<float>(v);
}

std::int16_t to_word(int v) {
  if (v > 32767) v = 32767;
  if (v < -32768) v = -32768;
  return static_cast<std::int16_t>(v);
}

// Font name of a new header: the output path's file name without its
// extension, at most 10 characters, blank-padded.
std::string font_name(const char* path) {
  std::string p = path ? path : "";
  std::size_t start = p.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t dot = p.find_last_of('.');
  std::size_t end = (dot == std::string::npos || dot < start) ? p.size() : dot;
  std::string name = p.substr(start, end - start).substr(0, 10);
  name.resize(10, ' ');
  return name;
}

// Rounds the advance width W (slot 8) and the left side bearing, black width
// and right side bearing X, Y, Z (slots 9 to 11) to whole values, then moves
// one of X, Y, Z by a unit at a time, by their fractions, until X + Y + Z = W.
void round_metrics(float* h) {
  int W = geom::nint(h[8]);
  int X = geom::nint(h[9]), Y = geom::nint(h[10]), Z = geom::nint(h[11]);
  for (int guard = 0; X + Y + Z != W && guard < 8; ++guard) {
    float dx = h[9] - X, dy = h[10] - Y, dz = h[11] - Z;
    if (X + Y + Z < W) {
      if (dx >= dy && dx >= dz)
        ++X;
      else if (dz < dy)
        ++Y;
      else
        ++Z;
    } else {
      if (dx <= dy && dx <= dz)
        --X;
      else if (dy < dz)
        --Y;
      else
        --Z;
    }
  }
  h[8] = static_cast<float>(W);
  h[9] = static_cast<float>(X);
  h[10] = static_cast<float>(Y);
  h[11] = static_cast<float>(Z);
}

// A BE character's extents, and so its side bearings, include the control
// points (the record codec counts them, and a reader gets x from their
// minimum). The fitting measures the side bearings to the ZK outline, from
// which a cubic's control points may reach out: the left side bearing and
// black width grow by what they reach out to the left, the right side
// bearing and black width by what they reach out to the right, so that the
// outline keeps its place in the advance width. `codes`, `x`, `y` hold the
// fitted form (bezier_fit.h) with its x minimum at 0.
void take_control_extents(float* h, const std::int16_t* codes, const float* x, int n) {
  float lo = 0.0f, hi = h[13] - h[12];
  for (int k = 0; k + 2 < n; ++k) {
    if (codes[k] != 13 || codes[k + 1] != 14 || codes[k + 2] != 15 || k == 0) continue;
    const float f = 1.3333334f * x[k + 1];
    const float c1 = x[k - 1] + f * (x[k] - x[k - 1]), c2 = x[k + 2] + f * (x[k] - x[k + 2]);
    lo = std::fmin(lo, std::fmin(c1, c2));
    hi = std::fmax(hi, std::fmax(c1, c2));
  }
  const float left = -lo, right = hi - (h[13] - h[12]);
  h[9] -= left;
  h[11] -= right;
  h[10] += left + right;
}

class Run {
 public:
  explicit Run(const BezkConvertArgs& a) : a_(a) {}

  std::int32_t go();

 private:
  void report(std::int32_t code, const char* format, int number = 0) {
    if (code != 0) status_ = code;
    if (a_.message == nullptr) return;
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    a_.message(0, text);
  }
  int file_op(int op, int unit, const char* path, std::int16_t* buffer, char* mode) {
    int status = 0;
    const int capacity = kFontBufferWords;
    const int path_len = path ? static_cast<int>(std::strlen(path)) : 0;
    rws_file(&op, &unit, path ? path : "", buffer, &capacity, mode, &status, path_len, 1);
    return status;
  }
  bool setup_output();
  void convert_loop();
  int convert_zk_to_be(int number, int& out_count);
  int convert_be_to_zk(int number, int& out_count);
  void rescale_same_format();
  int write_character(int number, int out_count);
  void finish();

  const BezkConvertArgs& a_;
  Storage st_;
  std::int32_t status_ = 0;
  char in_mode_[2] = " ";
  char out_mode_[2] = " ";
  bool input_open_ = false;
  bool output_open_ = false;
  float in_body_ = kBody;
  float norm_factor_ = 1.0f;
  float target_ = 0.0f;
  float target_factor_ = 1.0f;
  float out_factor_ = 1.0f;
  bool in_zk_ = false, out_zk_ = false;
};

bool Run::setup_output() {
  // Probe the output on its unit; a probe that found the font is closed
  // again before anything else happens on the unit.
  int probe = file_op(1, kOutputUnit, a_.output_path, st_.out_font.data(), out_mode_);
  if (probe != 0 && probe != 2) {
    file_op(5, kOutputUnit, nullptr, st_.out_font.data(), out_mode_);
    report(1003, "*** error: unable to open output font ***");
    return false;
  }
  if (probe == 0 && a_.overwrite == 0) {
    // Keep the existing font and add to it at its own body size; a font of
    // the other format is not mixed with the converted characters.
    std::string_view existing = orl::rws::header_format(st_.out_font.data());
    const bool existing_zk = !existing.empty() && (existing[0] == 'z' || existing[0] == 'Z');
    if (existing_zk != out_zk_) {
      file_op(5, kOutputUnit, nullptr, st_.out_font.data(), out_mode_);
      report(1003, "*** error: unable to open output font ***");
      return false;
    }
    output_open_ = true;
    target_ = body_size(st_.out_font.data());
  } else {
    if (probe == 0) file_op(5, kOutputUnit, nullptr, st_.out_font.data(), out_mode_);
    std::fill(st_.out_font.begin(), st_.out_font.end(), 0);
    out_mode_[0] = ' ';
    if (file_op(2, kOutputUnit, a_.output_path, st_.out_font.data(), out_mode_) != 0) {
      file_op(5, kOutputUnit, nullptr, st_.out_font.data(), out_mode_);
      report(1004, "*** error : unable to create output font ***");
      return false;
    }
    output_open_ = true;
    std::string name = font_name(a_.output_path);
    const char* code = out_zk_ ? "zk" : "be";
    rws_init_header(st_.out_font.data(), name.c_str(), code, 10, 2);
    target_ = a_.target_units == 0 ? in_body_ : static_cast<float>(a_.target_units);
    const std::int16_t* in = st_.in_font.data();
    std::int16_t* out = st_.out_font.data();
    copy_font_header(target_, in, out);
    target_factor_ = target_ / in_body_;
    int wi = in[1], wo = out[1];
    out[wo + 9] = to_word(geom::nint(in[wi + 9] * target_factor_));
    out[wo + 12] = to_word(geom::nint(in[wi + 12] * target_factor_));
  }
  target_factor_ = target_ / in_body_;
  out_factor_ = target_ / kBody;
  return true;
}

std::int32_t Run::go() {
  in_zk_ = is_zk(a_.input_format);
  out_zk_ = is_zk(a_.output_format);
  if (!st_.allocate(!in_zk_ && out_zk_)) {
    report(1001, "*** error: not enough memory ***");
    return status_;
  }
  if (file_op(4, kInputUnit, a_.input_path, st_.in_font.data(), in_mode_) != 0) {
    // A failed open must leave the unit free for the next run.
    file_op(5, kInputUnit, nullptr, st_.in_font.data(), in_mode_);
    report(1002, "*** error while opening input font ***");
    return status_;
  }
  input_open_ = true;
  in_body_ = body_size(st_.in_font.data());
  norm_factor_ = kBody / in_body_;
  if (setup_output()) {
    init_convtol();
    convert_loop();
  }
  finish();
  return status_;
}

void Run::finish() {
  if (input_open_) {
    if (file_op(5, kInputUnit, nullptr, st_.in_font.data(), in_mode_) != 0)
      report(1010, "*** error closing input font ***");
    input_open_ = false;
  }
  // The output is saved and closed whatever happened to the input, so that
  // nothing converted is lost and the unit is free again.
  if (output_open_) {
    if (file_op(3, kOutputUnit, a_.output_path, st_.out_font.data(), out_mode_) != 0)
      report(1011, "*** error writing output font ***");
    if (file_op(5, kOutputUnit, nullptr, st_.out_font.data(), out_mode_) != 0)
      report(1012, "*** error closing output font ***");
    output_open_ = false;
  }
}

void Run::convert_loop() {
  float* h = st_.header;
  int number = -1;
  int last_read = -1;
  const bool listed = a_.characters != nullptr;
  for (std::int32_t next = 0;; ++next) {
    int status = 0;
    const int unit = kInputUnit, fb_cap = kFontBufferWords, dir_cap = kDirectoryWords,
              rec_cap = kRecordWords, pt_cap = kPoints;
    if (listed) {
      if (next >= a_.character_count) return;
      number = a_.characters[next];
    }
    const char* op = listed ? "read " : "next ";
    if (in_zk_) {
      rws_char_zk(op, &unit, &number, in_mode_, "zk", st_.in_font.data(), &fb_cap, h,
                  st_.dir.data(), &dir_cap, st_.record.data(), &rec_cap, st_.in_codes.data(),
                  st_.in_x.data(), st_.in_y.data(), &pt_cap, &status, 5, 1, 2);
    } else {
      rwbbe(op, &unit, &number, in_mode_, "be", &in_body_, st_.in_font.data(), &fb_cap, h,
            st_.dir.data(), &dir_cap, st_.record.data(), &rec_cap, st_.in_codes.data(),
            st_.in_x.data(), st_.in_y.data(), &pt_cap, &status, 5, 1, 2);
    }
    if (status == 18 && listed) continue;
    if (status == 18) return;
    if (status != 0) {
      report(1005, "*** error while reading next character after %d ***", last_read);
      return;
    }
    last_read = number;
    int n = static_cast<int>(h[7]);
    if (n < 0 || n > kPoints) n = 0;
    if (in_zk_ != out_zk_) {
      for (int k = 0; k < n; ++k) {
        st_.in_x[k] *= norm_factor_;
        st_.in_y[k] *= norm_factor_;
      }
      for (int s = 9; s <= 11; ++s) h[s] *= norm_factor_;
      h[8] = h[9] + h[10] + h[11];
      for (int s = 12; s <= 15; ++s) h[s] *= norm_factor_;
    }
    int out_count = n;
    int code = 0;
    if (in_zk_ && !out_zk_)
      code = convert_zk_to_be(number, out_count);
    else if (!in_zk_ && out_zk_)
      code = convert_be_to_zk(number, out_count);
    else
      rescale_same_format();
    if (code == 1) {
      report(1006, "*** error : conversion of character %d failed ***", number);
      continue;
    }
    if (code == 17) {
      report(1007, "*** error : not enough memory for character %d ***", number);
      continue;
    }
    if (code == 19) {
      report(1008, "*** error : invalid character %d data ***", number);
      continue;
    }
    int w = write_character(number, out_count);
    if (w == 19) {
      report(0, "*** warning : refused to override existing character %d ***", number);
      continue;
    }
    if (w != 0) {
      report(1009, "*** error when writing character %d to output font ***", number);
      return;
    }
  }
}

int Run::convert_zk_to_be(int number, int& out_count) {
  float* h = st_.header;
  RunWork w = st_.run_work();
  const int status = fit_zk_character(h, st_.dir.data(), kDirectoryWords, st_.in_codes.data(),
                                      st_.in_x.data(), st_.in_y.data(), kPoints,
                                      st_.out_codes.data(), st_.out_x.data(), st_.out_y.data(),
                                      kPoints, out_count, w);
  if (status != 0) return status;
  take_control_extents(h, st_.out_codes.data(), st_.out_x.data(), out_count);
  round_metrics(h);
  h[3] = static_cast<float>(number);
  h[7] = static_cast<float>(out_count);
  for (int k = 0; k < out_count; ++k) {
    if (st_.out_codes[k] == 14) continue;  // a handle ratio, not a position
    st_.out_x[k] *= out_factor_;
    st_.out_y[k] *= out_factor_;
  }
  for (int s = 9; s <= 11; ++s) h[s] *= out_factor_;
  h[8] = h[9] + h[10] + h[11];
  for (int s = 12; s <= 15; ++s) h[s] *= out_factor_;
  // The record keeps whole values only and drops fractions: a side bearing
  // scaled to 112.99999 would be stored as 112. Rounding again, keeping the
  // sum, stores the scaled metrics faithfully.
  round_metrics(h);
  return 0;
}

int Run::convert_be_to_zk(int number, int& out_count) {
  float* h = st_.header;
  int status = 0;
  const int n = static_cast<int>(h[7]);
  // The BE extents include the control points; the ZK outline's may be
  // narrower where a curve does not reach its control polygon.
  float be_xmin, be_xmax;
  geom::coord_min_max(st_.in_codes.data(), st_.in_x.data(), n, be_xmin, be_xmax);
  out_count = 0;
  status = st_.labelling->label(st_.dir.data(), st_.in_codes.data(), st_.in_x.data(),
                                st_.in_y.data(), out_factor_, st_.out_codes.data(),
                                st_.out_x.data(), st_.out_y.data(), kPoints, out_count);
  if (status != 0) return status;
  h[3] = static_cast<float>(number);
  h[7] = static_cast<float>(out_count);
  for (int k = 0; k < out_count; ++k) {
    st_.out_x[k] *= out_factor_;
    st_.out_y[k] *= out_factor_;
  }
  geom::coord_min_max(st_.out_codes.data(), st_.out_x.data(), out_count, h[12], h[13]);
  geom::coord_min_max(st_.out_codes.data(), st_.out_y.data(), out_count, h[14], h[15]);
  // Side bearings measured to the ZK outline, so that it keeps its place in
  // the advance width (the width itself is kept).
  const float lsb_shift = out_count > 0 ? h[12] - be_xmin * out_factor_ : 0.0f;
  const float rsb_shift = out_count > 0 ? be_xmax * out_factor_ - h[13] : 0.0f;
  h[8] = static_cast<float>(geom::nint(h[8] * out_factor_));
  h[9] = static_cast<float>(geom::nint(h[9] * out_factor_ + lsb_shift));
  h[11] = static_cast<float>(geom::nint(h[11] * out_factor_ + rsb_shift));
  h[10] = h[13] - h[12];
  return 0;
}

void Run::rescale_same_format() {
  float* h = st_.header;
  const int n = static_cast<int>(h[7]);
  for (int s = 8; s <= 11; ++s) h[s] = static_cast<float>(geom::nint(h[s] * target_factor_));
  for (int k = 0; k < n; ++k) {
    st_.in_x[k] = static_cast<float>(geom::nint(st_.in_x[k] * target_factor_));
    st_.in_y[k] = static_cast<float>(geom::nint(st_.in_y[k] * target_factor_));
  }
  if (out_zk_) {
    geom::coord_min_max(st_.in_codes.data(), st_.in_x.data(), n, h[12], h[13]);
    geom::coord_min_max(st_.in_codes.data(), st_.in_y.data(), n, h[14], h[15]);
    h[10] = h[13] - h[12];
  }
}

int Run::write_character(int number, int out_count) {
  const char* op = a_.overwrite != 0 ? "write" : "new  ";
  const int unit = kOutputUnit, fb_cap = kFontBufferWords, dir_cap = kDirectoryWords,
            rec_cap = kRecordWords, pt_cap = kPoints;
  int status = 0;
  int num = number;
  float* h = st_.header;
  const bool converted = in_zk_ != out_zk_;
  std::int16_t* codes = converted ? st_.out_codes.data() : st_.in_codes.data();
  float* x = converted ? st_.out_x.data() : st_.in_x.data();
  float* y = converted ? st_.out_y.data() : st_.in_y.data();
  (void)out_count;
  if (out_zk_) {
    rws_char_zk(op, &unit, &num, out_mode_, "zk", st_.out_font.data(), &fb_cap, h,
                st_.dir.data(), &dir_cap, st_.record.data(), &rec_cap, codes, x, y, &pt_cap,
                &status, 5, 1, 2);
  } else if (converted) {
    rws_char_be(op, &unit, &num, out_mode_, "be", &target_, st_.out_font.data(), &fb_cap, h,
                st_.dir.data(), &dir_cap, st_.record.data(), &rec_cap, codes, x, y, &pt_cap,
                &status, 5, 1, 2);
  } else {
    rwbbe(op, &unit, &num, out_mode_, "be", &target_, st_.out_font.data(), &fb_cap, h,
          st_.dir.data(), &dir_cap, st_.record.data(), &rec_cap, codes, x, y, &pt_cap, &status,
          5, 1, 2);
  }
  return status;
}

}  // namespace

void copy_font_header(float& target_units, const std::int16_t* in, std::int16_t* out) {
  const int index = in[1];
  float in_body = static_cast<float>(in[index + 5]);
  if (in_body <= 0.0f) in_body = kBody;
  float factor = 1.0f;
  if (target_units == 0.0f)
    target_units = in_body;
  else
    factor = target_units / in_body;
  for (int k = 10; k <= 48; ++k) out[k] = in[k];
  const int oi = out[1];
  for (int k = 4; k <= 8; ++k) out[oi + k] = to_word(geom::nint(in[index + k] * factor));
  if (out[oi + 5] <= 0) out[oi + 5] = to_word(static_cast<int>(target_units));
  if (out[oi + 7] <= 0) out[oi + 7] = to_word((out[oi + 5] + 3) / 4);
  for (int k = 9; k <= 12; ++k) out[oi + k] = in[index + k];
}

std::int32_t convert_bezk_font(BezkConvertArgs args) {
  std::int32_t status = 0;
  try {
    Run run(args);
    status = run.go();
  } catch (...) {
    // Nothing may escape the engine; an unexpected failure is a memory one.
    status = 1001;
  }
  if (args.status) *args.status = status;
  return status;
}

}  // namespace orl::outline
