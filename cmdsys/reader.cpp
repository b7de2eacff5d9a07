/*
 * Turns lines from the command file or the terminal into a command number and typed parameter
 * arrays. read_command fetches a line, echoes it if asked, looks up its name, resets the arrays of
 * that kind and hands the columns from 5 on to scan_parameters. That walks the line with one Scan
 * cursor, which the scanner for each descriptor letter moves past its own parameter. A rejected
 * line goes to error_message, whose answer repeats the loop or ends the input. Mode flags, unit
 * numbers and parameter counts are shared through cmdpar, iounit and scancnt.
 */
#include "cmdsys/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/units.h"

namespace orl::cmdsys {

namespace {

constexpr int kLine = kCommandLineLength;

// Gives the column of the last non-blank character, or 0 for a blank line.
int line_length(const char* line, int len) {
  while (len > 0 && line[len - 1] == ' ') --len;
  return len;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes a line on the terminal as " " + up to 80 characters per output
// line, the way a "(1x,80a1)" write of the line's characters comes out.
void echo_on_terminal(const char* line, int len) {
  int pos = 0;
  // Runs at least once, so an empty line still gives one output line; 120 characters give lines of
  // 80 and 40.
  do {
    int n = std::min(80, len - pos);
    std::string out = " ";
    out.append(line + pos, static_cast<std::size_t>(std::max(0, n)));
    unit_write(iounit.terminal_out, out);
    pos += 80;
  } while (pos < len);
}

// The scanner's walk over one line.
struct Scan {
  const char* line;
  int length;  // last column to look at (1-based)
  int pos;     // current column (1-based)
  // Columns outside the line read as blanks, so a scanner can look one column ahead without a
  // bounds check.
  char at(int col) const { return col >= 1 && col <= length ? line[col - 1] : ' '; }
  bool past_end() const { return pos > length; }
  char cur() const { return at(pos); }
  bool at_terminator() const { return past_end() || cur() == ' ' || cur() == ','; }
  void consume_terminator() {
    if (!past_end()) ++pos;
  }
};

int scan_int(Scan& s, int& value) {
  // Unsigned arithmetic lets a long digit string wrap modulo 2^32, where a signed int would
  // overflow with undefined behaviour: "4294967297" is read as 1.
  std::uint32_t v = 0;
  bool negative = false;
  while (!s.at_terminator()) {
    char c = s.cur();
    if (is_digit(c)) {
      v = v * 10u + static_cast<std::uint32_t>(c - '0');
    } else if (c == '-') {
      negative = true;
    } else if (c != '+') {
      return 1;
    }
    ++s.pos;
  }
  s.consume_terminator();
  value = static_cast<std::int32_t>(negative ? 0u - v : v);
  return 0;
}

int scan_real(Scan& s, float& value) {
  static const float kScale[8] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f, 0.000001f, 0.0000001f};
  // All digits are collected as one whole number and scaled once at the end: "-2.5" gives v = 25
  // and ndec = 1, hence 25 * 0.1 * -1 = -2.5.
  float v = 0.0f;
  bool negative = false, decimals = false;
  int ndec = 0;
  bool cut = false;
  while (!s.at_terminator()) {
    char c = s.cur();
    if (is_digit(c)) {
      if (decimals && ndec == 7) {
        // An eighth decimal ends the number; it is dropped and the scan
        // goes on behind it.
        ++s.pos;
        cut = true;
        break;
      }
      v = v * 10.0f + static_cast<float>(c - '0');
      if (decimals) ++ndec;
    } else if (decimals) {
      return 2;
    } else if (c == '.') {
      decimals = true;
    } else if (c == '-') {
      negative = true;
    } else if (c != '+') {
      return 2;
    }
    ++s.pos;
  }
  // After a cut the cursor already stands behind the dropped digit, so what follows is the next
  // parameter: "0.123456789" gives 0.1234567 and then 9.
  if (!cut) s.consume_terminator();
  value = v * kScale[ndec] * (negative ? -1.0f : 1.0f);
  return 0;
}

// One character name: one or two values (n;* gives two).
int scan_name(Scan& s, std::int64_t out[2], int& count) {
  count = 0;
  char c = s.cur();
  // Built in 64 bits and checked against the int range after each digit, so the accumulator itself
  // cannot overflow.
  std::int64_t v = 0;
  if (c == 'x' || c == 'X') {
    ++s.pos;
    // At least one hex digit must follow the "x": "x1F" gives 31, a lone "x" status 3.
    if (hex_value(s.cur()) < 0 || s.past_end()) return 3;
    while (!s.at_terminator()) {
      int h = hex_value(s.cur());
      if (h < 0) return 3;
      v = v * 16 + h;
      if (v > INT32_MAX) return 3;
      ++s.pos;
    }
    s.consume_terminator();
    out[0] = v;
    count = 1;
    return 0;
  }
  if (!is_digit(c)) return 3;
  while (!s.at_terminator() && s.cur() != ';') {
    if (!is_digit(s.cur())) return 3;
    v = v * 10 + (s.cur() - '0');
    if (v > INT32_MAX) return 3;
    ++s.pos;
  }
  if (!s.past_end() && s.cur() == ';') {
    ++s.pos;
    // 32767 is the largest first part that fits: 32767 * 65536 + 65535 is exactly the largest
    // 32-bit int.
    if (v > 32767) return 3;
    if (!s.past_end() && s.cur() == '*') {
      ++s.pos;
      if (!s.at_terminator()) return 3;
      s.consume_terminator();
      // The two values are the ends of the range of parts: "2;*" gives 131073 and 196607, the
      // values of "2;1" and "2;65535".
      out[0] = v * 65536 + 1;
      out[1] = v * 65536 + 65535;
      count = 2;
      return 0;
    }
    std::int64_t part = 0;
    bool any = false;
    while (!s.at_terminator()) {
      if (!is_digit(s.cur())) return 3;
      part = part * 10 + (s.cur() - '0');
      if (part > 65535) return 3;
      any = true;
      ++s.pos;
    }
    // Nothing behind the semicolon means part 1, so "2;" equals "2;1".
    if (!any) part = 1;
    v = v * 65536 + part;
    if (v > INT32_MAX) return 3;
  }
  s.consume_terminator();
  out[0] = v;
  count = 1;
  return 0;
}

// Reads a name and an optional extension up to a comma; a blank does not end the name. Neither
// output is written until the whole field has passed, and ext keeps its content when the field has
// no point.
int scan_typeface(Scan& s, char* name, char* ext, int name_len, int ext_len) {
  std::string n;
  while (!s.past_end() && s.cur() != '.' && s.cur() != ',') {
    if (is_delimiter(s.cur()) || n.size() >= 10) return 4;
    n.push_back(s.cur());
    ++s.pos;
  }
  std::string e;
  bool has_ext = false;
  if (!s.past_end() && s.cur() == '.') {
    has_ext = true;
    ++s.pos;
    if (s.cur() == '*' && !s.past_end()) {
      ++s.pos;
      e = "* ";
    } else {
      // Past the end of the line the second character reads as a blank, which is no delimiter, so
      // a final "a.b" gives the extension "b ". In "a.b," the comma is taken as the second
      // character and refused.
      char a = s.cur(), b = s.at(s.pos + 1);
      if (is_delimiter(a) || is_delimiter(b)) return 4;
      e = {a, b};
      s.pos += 2;
    }
    if (!s.past_end() && s.cur() != ',') return 4;
  }
  s.consume_terminator();
  if (name != nullptr) {
    std::memset(name, ' ', static_cast<std::size_t>(name_len));
    std::memcpy(name, n.data(), std::min<std::size_t>(n.size(), static_cast<std::size_t>(name_len)));
  }
  if (has_ext && ext != nullptr) {
    std::memset(ext, ' ', static_cast<std::size_t>(ext_len));
    std::memcpy(ext, e.data(), std::min<std::size_t>(e.size(), static_cast<std::size_t>(ext_len)));
  }
  return 0;
}

int scan_archive(Scan& s, int& value, bool& stored) {
  int v = 0, digits = 0;
  while (!s.at_terminator()) {
    // A fifth digit is refused, which keeps the value within 0 to 9999.
    if (!is_digit(s.cur()) || digits == 4) return 5;
    v = v * 10 + (s.cur() - '0');
    ++digits;
    ++s.pos;
  }
  s.consume_terminator();
  stored = digits > 0;
  if (stored) value = v;
  return 0;
}

// The closing "z" makes a surplus parameter end in status 6; a descriptor that merely runs out,
// like the empty one, ends the scan with status 0.
const char* descriptor_of(int kind) {
  switch (kind) {
    case kInt: return "iiiiiiiiiiiiiiiiiiiiz";
    case kReal: return "rrrrrrrrrrrrrrrrrrrrz";
    case kChar: return "ccccccccccccccccccccz";
    case kChar2: return "ssssssssssssssssssssz";
    case kTypeface: return "tttz";
    case kArchive: return "aaaz";
    default: return "";
  }
}

}  // namespace

bool is_delimiter(char c) {
  return !(c == ' ' || is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '*');
}

void read_line(int& unit, int eof_mode, char* line, int& length, int& status) {
  std::memset(line, ' ', kLine);
  length = 0;
  std::string record;
  int st = unit_read(unit, record);
  if (st == 2) {
    status = 2;
    // Here the end of the file looks like an empty line, and the caller's next read goes to the
    // terminal because its unit variable is changed.
    if (eof_mode != 1) {
      status = 0;
      unit_close(unit);
      unit = iounit.terminal_in;
    }
    return;
  }
  if (st != 0) {
    status = 1;
    return;
  }
  std::memcpy(line, record.data(), std::min<std::size_t>(record.size(), kLine));
  // Must come before the length is taken, or the "\r" of a CRLF line end would count as its last
  // non-blank column.
  for (int i = 0; i < kLine; ++i)
    if (line[i] == '\r') line[i] = ' ';
  length = line_length(line, kLine);
  status = 0;
}

void scan_parameters(const char* line, int start, int length, std::string_view descriptor, int* ints, float* reals,
                     int* names, char* tf_names, char* tf_exts, int* archives, int& status, int line_len,
                     int name_len, int ext_len) {
  status = 0;
  scancnt.ints = 0;
  scancnt.reals = 0;
  if (line == nullptr) return;
  Scan s{line, std::min(length, line_len), std::max(start, 1)};
  int ni = 0, nr = 0, nn = 0, nt = 0, na = 0;
  // Each round pairs one descriptor letter with one parameter. A value consumes the terminator
  // behind it, so a comma met here stands for an empty parameter: "1,,2" gives 1, 0 and 2, but
  // "1," only 1.
  for (std::size_t d = 0;; ++d) {
    while (!s.past_end() && s.cur() == ' ') ++s.pos;
    if (s.past_end()) return;
    char letter = d < descriptor.size() ? descriptor[d] : ' ';
    // strchr also finds the terminating NUL of its string, so a NUL letter needs its own test.
    if (std::strchr("irctsaz", letter) == nullptr || letter == '\0') return;
    if (letter == 'z') {
      status = 6;
      return;
    }
    bool empty = s.cur() == ',';
    if (empty) ++s.pos;
    switch (letter) {
      case 'i': {
        if (ni >= 20) { status = 6; return; }
        int v = 0;
        if (!empty && scan_int(s, v) != 0) { status = 1; return; }
        if (ints != nullptr) ints[ni] = v;
        // Counted as soon as it is stored, so after a bad value scancnt still tells how many
        // integers came before it.
        scancnt.ints = ++ni;
        break;
      }
      case 'r': {
        if (nr >= 20) { status = 6; return; }
        float v = 0.0f;
        if (!empty && scan_real(s, v) != 0) { status = 2; return; }
        if (reals != nullptr) reals[nr] = v;
        scancnt.reals = ++nr;
        break;
      }
      case 'c':
      case 's': {
        // An empty name uses up its slot but leaves the content alone, which is -1 after the reset
        // in read_command.
        if (empty) {
          ++nn;
          break;
        }
        std::int64_t v[2];
        int count = 0;
        if (scan_name(s, v, count) != 0) { status = 3; return; }
        for (int k = 0; k < count; ++k) {
          // Tested for each value, because one "n;*" parameter fills two slots.
          if (nn >= 80) { status = 6; return; }
          if (names != nullptr) names[nn] = static_cast<int>(v[k]);
          ++nn;
        }
        break;
      }
      case 't': {
        if (nt >= 3) { status = 6; return; }
        // An empty typeface is skipped, not blanked: ",a.bb" leaves typeface 0 as it was and fills
        // typeface 1.
        if (!empty) {
          char* name = tf_names != nullptr ? tf_names + nt * name_len : nullptr;
          char* ext = tf_exts != nullptr ? tf_exts + nt * ext_len : nullptr;
          if (scan_typeface(s, name, ext, name_len, ext_len) != 0) { status = 4; return; }
        }
        ++nt;
        break;
      }
      case 'a': {
        if (na >= 3) { status = 6; return; }
        int v = 0;
        bool stored = false;
        if (!empty && scan_archive(s, v, stored) != 0) { status = 5; return; }
        if (stored && archives != nullptr) archives[na] = v;
        ++na;
        break;
      }
    }
  }
}

// Finds the field's bounds first and lets scan_parameters convert it. With "xyz 12,7" and column 4
// the field starts at 5 and ends before the comma at 7; the result is 12 and column becomes 8,
// ready for the next call.
int read_int_field(const char* line, int& column, int line_len) {
  int result = 16384;
  int last = std::min(line_len, 80);
  int start = 0;
  for (int c = std::max(column, 1); c <= last; ++c) {
    if (is_digit(line[c - 1]) || line[c - 1] == '-') {
      start = c;
      break;
    }
  }
  if (start == 0) return result;
  column = start;
  int end = 0;
  for (int c = start; c < last; ++c) {
    if (line[c - 1] == ' ' || line[c - 1] == ',') {
      end = c;
      break;
    }
  }
  if (end == 0) return result;
  int ints[20] = {};
  int status = 0;
  // scan_parameters resets and sets these counts, which belong to the last command, so they are
  // put back after the call.
  int saved_ints = scancnt.ints, saved_reals = scancnt.reals;
  scan_parameters(line, start, end - 1, "iz", ints, nullptr, nullptr, nullptr, nullptr, nullptr, status, last);
  scancnt.ints = saved_ints;
  scancnt.reals = saved_reals;
  column = end + 1;
  if (status == 0) result = ints[0];
  return result;
}

void read_command(int& number, int* ints, float* reals, int* names, char* tf_names, char* tf_exts, int* archives,
                  char* text, int name_len, int ext_len, int text_len) {
  char line[kLine];
  int length = 0, status = 0;
  bool terminal_once = false;
  for (;;) {
    if (cmdpar.command_file == 1 && !terminal_once) {
      read_line(iounit.command, 1, line, length, status);
      if (status == 1 || status == 2) {
        number = -1;
        return;
      }
    } else {
      // The terminal: prompt, and read until a line is not blank. At the
      // end of its input the command input ends.
      do {
        unit_write(iounit.terminal_out, "?", false);
        int unit = iounit.terminal_in;
        std::string record;
        int st = unit_read(unit, record);
        if (st != 0) {
          number = -1;
          return;
        }
        std::memset(line, ' ', kLine);
        std::memcpy(line, record.data(), std::min<std::size_t>(record.size(), kLine));
        for (char& c : line)
          if (c == '\r') c = ' ';
        length = line_length(line, kLine);
      } while (length == 0);
    }
    terminal_once = false;

    // Echoed before the lookup, which puts the command name into lower case in this same buffer.
    if (cmdpar.echo == 1) echo_on_terminal(line, length);
    if (cmdpar.protocol == 1) protocol_echo(protocol_header, std::string_view(line, kLine));

    int kind = 0;
    lookup_command(line, number, kind, kLine);
    int message = 0;
    // Besides unknown names, this rejects a command without parameters that has anything behind
    // column 3, such as "run x"; comments (5) may be of any length.
    if (number == -1 || (kind == 0 && length > 3 && number != 5)) {
      message = 1;
    } else if (kind == 0) {
      return;
    } else {
      // Done before the length test below, so a bare command name returns its arrays at these
      // start values, not with those of an earlier command.
      switch (kind) {
        case kInt: std::fill(ints, ints + 20, 0); break;
        case kReal: std::fill(reals, reals + 20, 0.0f); break;
        case kChar:
        case kChar2: std::fill(names, names + 80, -1); break;
        case kTypeface:
          std::memset(tf_names, ' ', static_cast<std::size_t>(3 * name_len));
          std::memset(tf_exts, ' ', static_cast<std::size_t>(3 * ext_len));
          break;
        case kArchive: std::fill(archives, archives + 3, -1); break;
        case kText: std::memset(text, ' ', static_cast<std::size_t>(text_len)); break;
      }
      if (length <= 4) return;
      if (kind == kText) {
        std::memcpy(text, line + 4, static_cast<std::size_t>(std::min(length - 4, text_len)));
        return;
      }
      int scan_status = 0;
      scan_parameters(line, 5, length, descriptor_of(kind), ints, reals, names, tf_names, tf_exts, archives,
                      scan_status, kLine, name_len, ext_len);
      // The status a bad value of this kind gives. Kinds and statuses part ways after kChar,
      // because both name kinds share status 3.
      int error_code = kind == kChar2 ? 3 : kind == kTypeface ? 4 : kind == kArchive ? 5 : kind;
      // Surplus parameters are no rejection: message 83 is written without a question, and the
      // command returns with the values that fitted.
      if (scan_status == 6) {
        int answer = 0;
        error_message({}, {}, {}, 83, -2, protocol_header, answer);
        return;
      }
      if (scan_status != error_code || scan_status == 0) return;
      // Statuses 1 to 5 become messages 2 to 6, as message 1 is the illegal command: "typ a.b!"
      // gives status 4 and message 5.
      message = scan_status + 1;
    }

    // A rejected line: the operator decides.
    if (cmdpar.output_mode == 2) echo_on_terminal(line, length);
    int answer = 0;
    error_message({}, {}, {}, message, 1, protocol_header, answer);
    if (answer == 1) continue;
    if (answer == 2) {
      // Only the next line comes from the terminal, in place of the rejected one; after it the
      // command file goes on.
      terminal_once = true;
      continue;
    }
    number = -1;
    return;
  }
}

}  // namespace orl::cmdsys
