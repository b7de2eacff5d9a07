/*
 * Turns each finding of a contour check into counters, one text line for the callback and one mark
 * for the editor. finding() looks up the check's name and its two mark codes in a fixed table
 * indexed by CheckId, and a non-empty action text is what makes a finding count as corrected.
 * Counters, message and mark are independent: a null callback or a full mark buffer drops only its
 * own output.
 */
#include "outside/contourcheck/report.h"

#include <cstdio>

namespace contourcheck {

namespace {

// Rows stand in the order of the CheckId enumerators, since info() indexes by the enum value; a
// row out of place gives findings another check's name and codes.
constexpr CheckInfo kInfo[kCheckCount] = {
    {"open contour", 0, 1},
    {"double contour", 2, 3},
    {"empty contour", 4, 5},
    {"tiny contour", 18, 19},
    {"contour sequence", 6, 7},
    {"sense of rotation", 8, 9},
    {"overlapping contours", 22, 22},
    {"self-overlapping contour", 23, 23},
    {"snail", 30, 30},
    {"single start point", 10, 11},
    {"double point", 12, 13},
    {"double point (control/anchor)", 32, 33},
    {"narrow points (same label)", 12, 13},
    {"narrow points (different label)", 32, 33},
    {"single tangent point", 26, 27},
    {"start point position", 24, 25},
    {"aligned line", 14, 15},
    {"straight section", 16, 17},
    {"short bezier section", 18, 19},
    {"flat curve", 16, 17},
    {"curve point distribution", 31, 31},
    {"inflection point", 31, 31},
    {"tangent continuity", 26, 27},
    {"peak", 28, 28},
    {"zigzag", 29, 29},
    {"extreme point (adjust)", 24, 25},
    {"extreme point (insert)", 20, 21},
    {"extreme point", 20, 21},
};

}  // namespace

const CheckInfo& info(CheckId id) { return kInfo[static_cast<int>(id)]; }

std::string format_coord(double v) {
  char buf[64];
  if (std::fabs(v) < 0.005) v = 0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%.2f", v);
  // A finite value is printed with two decimals, so the zero trimming stops at the point: 100.00
  // becomes 100. and then 100, while -10.50 ends as -10.5.
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

Reporter::Reporter(MsgProcedure cb, unsigned char_number, MarkSink marks)
    : cb_(cb), char_number_(char_number), marks_(marks) {}

bool Reporter::marks_full() const {
  return marks_.count && *marks_.count >= kMarkCapacity;
}

void Reporter::finding(CheckId id, int contour, int point, Pt at, const std::string& what,
                       const std::string& action) {
  const CheckInfo& ci = info(id);
  bool corrected = !action.empty();
  ++total_;
  ++per_check_[static_cast<int>(id)];
  if (corrected) ++corrected_;
  if (cb_) {
    std::string text = "Character " + std::to_string(char_number_) + ", contour " + std::to_string(contour);
    if (point > 0) text += ", point " + std::to_string(point);
    text += " (" + format_coord(at.x) + ", " + format_coord(at.y) + "): " + ci.name;
    if (!what.empty()) text += ": " + what;
    if (corrected) text += "; corrected: " + action;
    cb_(0, text.c_str());
  }
  if (marks_.x && marks_.y && marks_.code && marks_.count) {
    int32_t n = *marks_.count;
    // The count comes from the caller; a negative one would index before the arrays.
    if (n < 0) n = 0;
    if (n < kMarkCapacity) {
      marks_.x[n] = static_cast<float>(at.x);
      marks_.y[n] = static_cast<float>(at.y);
      marks_.code[n] = corrected ? ci.corrected : ci.found;
      *marks_.count = n + 1;
    }
  }
}

}  // namespace contourcheck
