// Kerning pairs of AFM and TFM files through a layout table (kern_reader.h).
#include "fontfiles/kern_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fontfiles/cha_table.h"
#include "fontfiles/fortran_style.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One line without its end, of any length; false at end of file with
// nothing read.
bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// The line's words, split at blanks, tabs and line ends.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    if (i > start) words.emplace_back(line, start, i - start);
  }
  return words;
}

// A whole word as a decimal number, a fraction allowed (AFM files such as
// lmodern's carry values like -18.5).
bool parse_number(const std::string& word, double& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  if (word.find_first_of("xXpPnN") != std::string::npos) return false;  // no hex, inf or nan forms
  out = v;
  return true;
}

// A whole word as a base-10 integer.
bool parse_long(const std::string& word, long& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
  out = v;
  return true;
}

// A decimal of at most 15 digits, with or without a fraction ("-80",
// "-18.5"), as strtod reads it: the digits and the power of ten are exact
// doubles and one division rounds as strtod rounds. False for every other
// form, which parse_number reads.
bool short_decimal(std::string_view w, double& out) {
  std::size_t i = 0;
  const bool minus = !w.empty() && w[0] == '-';
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) ++i;
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  bool point = false;
  for (; i < w.size(); ++i) {
    const char c = w[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9' || ++count > 15) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (point) ++fraction;
  }
  if (count == 0) return false;
  constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double v = static_cast<double>(digits) / kTens[fraction];
  out = minus ? -v : v;
  return true;
}

// A "KPX" line's pair: -1 when the line's first word is not "KPX", else
// read_kpx_line's result for it (0 a pair, 2 a word missing, 3 not a
// number). Only such a line is split into its words, and only as far as
// its fourth.
int kpx_of_line(std::string_view line, std::string& left, std::string& right, double& value) {
  std::size_t i = 0;
  while (i < line.size() && is_separator(line[i])) ++i;
  if (line.compare(i, 3, "KPX") != 0 || (i + 3 < line.size() && !is_separator(line[i + 3]))) return -1;
  std::string_view words[4];
  std::size_t n = 0;
  while (i < line.size() && n < 4) {
    while (i < line.size() && is_separator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    if (i > start) words[n++] = line.substr(start, i - start);
  }
  if (n < 4) return 2;
  left.assign(words[1]);
  right.assign(words[2]);
  if (short_decimal(words[3], value)) return 0;
  return parse_number(std::string(words[3]), value) ? 0 : 3;
}

// The lines of a file as read_line gives them, read a block at a time.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f), buf_(1 << 16) {}
  bool next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_) {
        pos_ = 0;
        end_ = std::fread(buf_.data(), 1, buf_.size(), f_);
        if (end_ == 0) return any;
      }
      const char* from = buf_.data() + pos_;
      const std::size_t left = end_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(from, '\n', left));
      if (nl != nullptr) {
        line.append(from, static_cast<std::size_t>(nl - from));
        pos_ += static_cast<std::size_t>(nl - from) + 1;
        return true;
      }
      line.append(from, left);
      pos_ = end_;
      any = true;
    }
  }

 private:
  std::FILE* f_;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
};

}  // namespace

bool cha_number_of_name(const ChaTable& t, int ps_key, int col_key, const std::string& name, int32_t& out) {
  int16_t count = 0;
  const int type = ChaGetKeyType(t, col_key);
  if (type == 1) {
    int16_t v = 0;
    ChaLookup(t, ps_key, col_key, name.c_str(), &count, &v, 1);
    out = v;
  } else if (type == 2 || col_key == 0) {
    int32_t v = 0;
    ChaLookup(t, ps_key, col_key, name.c_str(), &count, &v, 1);
    out = v;
  } else {
    return false;  // a text column gives no number
  }
  return count > 0;
}

int read_kpx_line(std::FILE* f, std::string& left, std::string& right, double& value) {
  std::string line;
  while (read_line(f, line)) {
    const int r = kpx_of_line(line, left, right, value);
    if (r >= 0) return r;
  }
  return 1;
}

int32_t tfm_units(std::FILE* f) {
  std::string line;
  long cap_height = 0;
  bool have_cap = false;
  while (read_line(f, line)) {
    const auto words = split_words(line);
    if (words.size() >= 3 && words[0] == "Comment" && words[1] == "UnitsPerEm") {
      long u = 0;
      if (parse_long(words[2], u) && u > 0 && u <= INT32_MAX) return static_cast<int32_t>(u);
      continue;
    }
    if (!have_cap && !words.empty() && words[0] == "CapHeight") {
      have_cap = true;
      if (words.size() < 2 || !parse_long(words[1], cap_height)) cap_height = 0;
    }
  }
  if (!have_cap || cap_height == 0) return 0;
  const int32_t u = orl::ftn::nint(1.5 * static_cast<double>(cap_height));
  if (u < 384) return 256;
  if (u < 768) return 512;
  if (u < 1536) return 1024;
  if (u < 3072) return 2048;
  if (u < 6144) return 4096;
  if (u < 12288) return 8192;
  return u;
}

void afmtfmgetkern(const char* layout_path, const char* column, int kind, const char* metric_path,
                   int32_t* left, int32_t* right, int32_t* value, int32_t capacity,
                   int32_t& count, int32_t& units, int& status) {
  count = 0;
  status = 0;
  if (metric_path == nullptr || metric_path[0] == '\0') {
    status = 4;
    std::fprintf(stderr, "afmtfmgetkern: no afm/tfm file specified !\n");
    return;
  }
  struct stat st {};
  if (::stat(metric_path, &st) != 0) {
    status = 3;
    std::fprintf(stderr, "afmtfmgetkern: metric file does not exist %s\n", metric_path);
    return;
  }
  if (::access(metric_path, R_OK) != 0) {
    status = 4;
    std::fprintf(stderr, "afmtfmgetkern: no read permission for %s\n", metric_path);
    return;
  }
  std::FILE* f = S_ISREG(st.st_mode) ? std::fopen(metric_path, "rb") : nullptr;
  if (f == nullptr) {
    status = 4;
    std::fprintf(stderr, "afmtfmgetkern: failed top open %s\n", metric_path);
    return;
  }
  if (kind == 2) {
    units = tfm_units(f);
    if (units == 0) units = 2048;
    std::rewind(f);
  } else {
    units = 1000;
  }
  if (layout_path == nullptr || layout_path[0] == '\0') {
    status = 6;
    std::fprintf(stderr, "afmtfmgetkern: no cha file specified!\n");
    std::fclose(f);
    return;
  }
  ChaTable t;
  ChaInit(&t);
  if (ChaRead(layout_path, &t) != 0) {
    status = 4;
    std::fprintf(stderr, "afmtfmgetkern: failed to open chafile %s\n", layout_path);
    ChaFree(&t);
    std::fclose(f);
    return;
  }
  const int ps_key = ChaGetKeyId(t, "PSName");
  const int col_key = column != nullptr ? ChaGetKeyId(t, column) : -1;
  if (ps_key < 0 || col_key < 0) {
    status = 10;
    if (ps_key < 0)
      std::printf("error: could not find column PSName in cha file\n");
    else
      std::printf("error: could not find column %s in cha file\n", column != nullptr ? column : "");
    ChaFree(&t);
    std::fclose(f);
    return;
  }
  std::string lname, rname;
  double v = 0;
  int r;
  // A font's pairs name few glyphs many times: each name is looked up in
  // the layout once.
  std::unordered_map<std::string, std::pair<bool, int32_t>> numbers;
  auto number_of = [&](const std::string& name, int32_t& out) {
    auto [at, added] = numbers.try_emplace(name, false, 0);
    if (added) at->second.first = cha_number_of_name(t, ps_key, col_key, name, at->second.second);
    out = at->second.second;
    return at->second.first;
  };
  // The lines of a kerning file are read a block at a time: most of a TFM
  // file is character metrics, skipped at the cost of finding line ends.
  LineReader lines(f);
  std::string line;
  auto next_pair = [&] {
    while (lines.next(line)) {
      const int k = kpx_of_line(line, lname, rname, v);
      if (k >= 0) return k;
    }
    return 1;
  };
  while ((r = next_pair()) == 0) {
    int32_t lv = 0, rv = 0;
    if (!number_of(lname, lv) || !number_of(rname, rv)) continue;
    const int32_t k = orl::ftn::nint(v);
    if (k < INT16_MIN || k > INT16_MAX) {
      std::fprintf(stderr, "afmtfmgetkern: kerning value %g of %s %s does not fit 16 bits, left out\n", v,
                   lname.c_str(), rname.c_str());
      continue;
    }
    if (count >= capacity || left == nullptr || right == nullptr || value == nullptr) continue;
    left[count] = lv;
    right[count] = rv;
    value[count] = k;
    ++count;
  }
  std::printf("status %d \n", r);
  if (r != 1) {
    status = 4;
    std::fprintf(stderr, "afmtfmgetkern: bad record in afm/tfm file %s\n", metric_path);
  }
  ChaFree(&t);
  std::fclose(f);
}
