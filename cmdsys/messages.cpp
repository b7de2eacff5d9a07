/*
 * Fills the '@' fields of numbered message records and sends the resulting lines to the terminal,
 * the protocol file or both. Messages, errors and free text all pass through write_record, which
 * opens the protocol on the first line that needs it and starts new pages; echoed command lines
 * take a parallel path through protocol_echo. Both share protst, whose state is 0 before the first
 * use, 1 while writing and -1 once an open or write has failed. Call protocol_close before
 * protocol_reset, because the reset counters make the close a no-op.
 */
#include "cmdsys/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/terminal.h"
#include "cmdsys/units.h"
#include "platform/core/f2c_io.h"

namespace orl::cmdsys {

namespace {

constexpr int kRec = kRecordLength;

bool numeric_type(char c) { return c == 'i' || c == 'I' || c == 'f' || c == 'F'; }
bool text_type(char c) { return c == 'a' || c == 'A' || (c >= '0' && c <= '9'); }

// Formats one value with the descriptor into `width` columns by libf2c's
// internal formatted write. False when the library refuses the format.
bool format_value(std::string_view descriptor, bool integer_value, int iv, float rv, char* out, int width) {
  char fmt[16];
  std::snprintf(fmt, sizeof fmt, "(%.*s)", static_cast<int>(descriptor.size()), descriptor.data());
  std::string buffer(static_cast<std::size_t>(width), ' ');
  // The leading 1 asks libf2c to return an error code instead of ending the program on a bad
  // format.
  icilist ic{1, buffer.data(), 0, fmt, width, 1};
  if (s_wsfi(&ic) != 0) return false;
  ftnint one = 1;
  integer ivalue = iv;
  real rvalue = rv;
  int status = integer_value ? do_fio(&one, reinterpret_cast<char*>(&ivalue), sizeof ivalue)
                             : do_fio(&one, reinterpret_cast<char*>(&rvalue), sizeof rvalue);
  // e_wsfi stands first so that the internal write is ended even when do_fio failed. `out` is
  // touched only after both succeed.
  if (e_wsfi() != 0 || status != 0) return false;
  std::memcpy(out, buffer.data(), static_cast<std::size_t>(width));
  return true;
}

// Column count of a record up to its last non-blank character.
int record_length(std::string_view r) {
  std::size_t n = r.size();
  while (n > 0 && r[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

// An empty function means the system time; protocol_header and time_of_day both read the clock
// through here.
std::function<std::time_t()>& clock_fn() {
  static std::function<std::time_t()> fn;
  return fn;
}

std::tm now_local() {
  std::time_t t = clock_fn() ? clock_fn()() : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

PageHeader or_default(PageHeader h) { return h != nullptr ? h : &protocol_header; }

// Opens the protocol file; false (and the unit closed) on failure.
bool open_protocol() {
  if (unit_open(iounit.protocol, protocol_file_name(), OpenMode::kUnknown) != 0) return false;
  // A trial record: a file that opens but takes no output is closed again and counts as not
  // opened.
  if (unit_write(iounit.protocol, "  ") != 0) {
    unit_close(iounit.protocol);
    return false;
  }
  return true;
}

// A record of message n (1..424), filled; an unknown number gives message
// 200 ("message read error").
std::string filled_record(int n, std::span<const int> ints, std::span<const float> reals, std::string_view text) {
  std::string_view rec = message_record(n);
  if (rec.empty()) rec = message_record(200);
  std::string r(rec);
  fill_placeholders(r.data(), ints, reals, text);
  return r;
}

// Mode 1 goes to the terminal only, 2 to both, 3 to the protocol only; the terminal also needs
// output_mode 2. Mode 1 returns before the page logic, so it neither opens the protocol nor uses
// up a line.
void write_record(const std::string& record, int mode, PageHeader header) {
  if (cmdpar.output_mode == 2 && mode != 3) unit_write(iounit.terminal_out, record);
  if (protst.state == 0 && (mode == 2 || mode == 3)) {
    if (protocol_untouched() && !open_protocol()) {
      // Without this the counters would still look untouched and every later message would try the
      // open again. Only protocol_reset leaves this state.
      protst.state = -1;
      return;
    }
    protst.state = 1;
  }
  if (protst.state != 1 || mode == 1) return;
  if (protst.line_count == 0) {
    or_default(header)();
  } else if (protst.line_count >= protst.page_length) {
    // A page length made shorter by `pag` than the lines already on the
    // page ends the page at once rather than never.
    new_page();
    or_default(header)();
  }
  std::string line = " " + record.substr(0, static_cast<std::size_t>(record_length(record)));
  if (unit_write(iounit.protocol, line) != 0) {
    protst.state = -1;
  } else {
    ++protst.line_count;
  }
}

}  // namespace

// `r` must hold at least kRec characters and is changed in place, so columns outside the fields
// keep their positions. A field runs from its '@' through the last of the closing '@' signs. For
// example, "@i3@@" is five columns wide with descriptor "i3", and the value 7 turns it into "  7
// ".
void fill_placeholders(char* r, std::span<const int> ints, std::span<const float> reals, std::string_view text) {
  std::size_t next_int = 0, next_real = 0, text_pos = 0;
  int i = 0;
  while (i < kRec) {
    if (r[i] != '@' || i + 1 >= kRec) {
      ++i;
      continue;
    }
    char type = r[i + 1];
    if (numeric_type(type)) {
      int j = i + 2;
      while (j < kRec && r[j] != '@') ++j;
      // With no closing '@', or more than 8 characters before it, this is ordinary text and only
      // the '@' is stepped over. The limit also keeps the descriptor and its parentheses within
      // the 16 bytes of format_value's buffer.
      if (j >= kRec || j - (i + 1) > 8) {
        ++i;
        continue;
      }
      int k = j;
      while (k + 1 < kRec && r[k + 1] == '@') ++k;
      int width = k - i + 1;
      std::string descriptor(r + i + 1, static_cast<std::size_t>(j - i - 1));
      bool integer_value = type == 'i' || type == 'I';
      int iv = 0;
      float rv = 0.0f;
      if (integer_value) {
        iv = next_int < ints.size() ? ints[next_int] : 0;
        ++next_int;
      } else {
        rv = next_real < reals.size() ? reals[next_real] : 0.0f;
        ++next_real;
      }
      std::string field(static_cast<std::size_t>(width), ' ');
      if (format_value(descriptor, integer_value, iv, rv, field.data(), width)) {
        std::memcpy(r + i, field.data(), static_cast<std::size_t>(width));
        i = k + 1;
      } else {
        // The field stays as it was, but its value is already used up, so later fields still get
        // their own values.
        ++i;
      }
      continue;
    }
    if (text_type(type)) {
      int count = (type == 'a' || type == 'A') ? 1 : type - '0';
      int j = i + 2;
      while (j < kRec && r[j] != '@') ++j;
      if (j >= kRec) {
        ++i;
        continue;
      }
      int k = j;
      while (k + 1 < kRec && r[k + 1] == '@') ++k;
      int width = k - i + 1;
      // Types a, 1 and 2 leave the last two columns blank, the other digits fill the whole field.
      // text_pos runs on from field to field: with "ABCDE", "@a@" takes "A" and a following "@3@"
      // takes "BCD". Columns past the end of the text stay blank.
      int take = (count == 1 || count == 2) ? width - 2 : width;
      std::memset(r + i, ' ', static_cast<std::size_t>(width));
      for (int c = 0; c < take; ++c, ++text_pos)
        if (text_pos < text.size()) r[i + c] = text[text_pos];
      // Scanning resumes behind the field, so an '@' in the inserted text is not taken for a
      // placeholder.
      i = k + 1;
      continue;
    }
    ++i;
  }
}

void write_message(std::span<const int> ints, std::span<const float> reals, std::string_view text, int m, int mode,
                   PageHeader header) {
  write_record(filled_record(200 + m, ints, reals, text), mode, header);
}

// With q = -2 the record goes out in mode 2 and `answer` is left alone. Otherwise it goes to the
// terminal and `answer` becomes 1, unless command_file is 1 and q is not -1: then question 200 + q
// is asked and the reply decides.
void error_message(std::span<const int> ints, std::span<const float> reals, std::string_view text, int n, int q,
                   PageHeader header, int& answer) {
  std::string record = filled_record(n == 999 ? kFreeTextMessage : n, ints, reals, text);
  if (q == -2) {
    write_record(record, 2, header);
    return;
  }
  answer = 1;
  write_record(record, 1, header);
  if (cmdpar.command_file != 1 || q == -1) return;
  write_record(filled_record(200 + q, {}, {}, {}), 1, header);
  unit_write(iounit.terminal_out, "?", false);
  std::string reply;
  if (!terminal_read(reply)) {
    // Nobody answers: an empty line's answer, and the reason in the protocol.
    answer = 0;
    write_record(record, 3, header);
    return;
  }
  // Only the first character counts: "12" gives 1, and an empty line or "yes" gives 0.
  answer = reply.empty() ? 0 : reply[0] == '1' ? 1 : reply[0] == '2' ? 2 : 0;
}

void free_text(std::string_view text) {
  int answer = 0;
  error_message({}, {}, text, 999, -2, protocol_header, answer);
}

std::string path_too_long_text(std::string_view path, std::size_t limit) {
  return "file name too long (" + std::to_string(path.size()) + " characters, at most " + std::to_string(limit) +
         "): " + std::string(path);
}

void path_too_long(std::string_view path, std::size_t limit) {
  int answer = 0;
  error_message({}, {}, {}, 17, -2, protocol_header, answer);
  // The message records are 80 columns; the path is written whole on a line
  // of its own so that the user sees which file was meant.
  whole_line(path_too_long_text(path, limit));
}

// Skips the placeholder filling, so an '@' in a path is printed as it is and the line may exceed
// the record length.
void whole_line(std::string_view text) { write_record(std::string(text), 2, protocol_header); }

void protocol_header() {
  std::tm tm = now_local();
  char title[kRec];
  std::memcpy(title, iofile.title, kRec);
  // Title in columns 2 to 81, with the date, time and page over it.
  std::string line(81, ' ');
  std::memcpy(&line[1], title, kRec);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", tm.tm_mday % 100, (tm.tm_mon + 1) % 100, (tm.tm_year + 1900) % 10000);
  std::memcpy(&line[49], buf, 10);
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour % 100, tm.tm_min % 100);
  std::memcpy(&line[64], buf, 5);
  std::snprintf(buf, sizeof buf, "page%3d", protst.page % 1000);
  // The remainder above would print page 1000 as page 0, so numbers too wide for three columns
  // show as stars.
  if (protst.page > 999 || protst.page < -99) std::memcpy(buf, "page***", 8);
  std::memcpy(&line[71], buf, 7);
  if (unit_write(iounit.protocol, "") != 0 || unit_write(iounit.protocol, line) != 0 ||
      unit_write(iounit.protocol, "") != 0)
    return;
  // Three records are written here; the fourth line is the trial record on the first page or the
  // form feed on later ones. With a page length of 60, 56 message lines follow before the next
  // page. A failed write returns earlier and leaves the count alone.
  protst.line_count = 4;
}

void protocol_echo_line(std::string_view line) {
  std::string out = " ";
  out.append(line.substr(0, std::min<std::size_t>(line.size(), kCommandLineLength)));
  if (unit_write(iounit.protocol, out) != 0) protst.state = -1;
}

void protocol_echo(PageHeader header, std::string_view line) {
  if (protst.state < 0) return;
  if (protst.state == 0) {
    if (protocol_untouched() && !open_protocol()) {
      protst.state = -1;
      return;
    }
    protst.state = 1;
  }
  if (protst.line_count <= 0 || protst.line_count >= protst.page_length) {
    if (protst.line_count == protst.page_length) new_page();
    or_default(header)();
    if (protst.line_count == 0) or_default(header)();
  }
  protocol_echo_line(line);
  ++protst.line_count;
}

void page_eject(int unit) {
  // The form-feed character is the low-order byte of the integer 12.
  const char record[2] = {' ', static_cast<char>(12)};
  unit_write(unit, std::string_view(record, 2));
}

void new_page() {
  // Before the first line there is no open file to eject a page in, and the page number must stay
  // 1 for protocol_untouched.
  if (protocol_untouched() || protst.state < 0) return;
  page_eject(iounit.protocol);
  protst.line_count = 0;
  ++protst.page;
}

void time_of_day(int& hour, int& minute, int& second) {
  std::tm tm = now_local();
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
}

void protocol_reset() {
  protst.line_count = 0;
  protst.page_length = iounit.page_limit - 2;
  protst.page = 1;
  protst.state = 0;
}

bool protocol_untouched() { return protst.page + protst.line_count == 1; }

void protocol_close() {
  if (!protocol_untouched()) unit_close(iounit.protocol);
}

std::string protocol_file_name() {
  std::string_view title(iofile.title, sizeof iofile.title);
  int len = record_length(title);  // a NUL counts as non-blank
  std::string name(title.substr(0, static_cast<std::size_t>(len)));
  std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // The suffix is added before the cut at the NUL, so only a blank-padded title gets it:
  // "/jobs/a.bef" becomes "a.bef.pro". The limit of 76 keeps the suffixed name within 80
  // characters.
  if (name.size() <= 76) name += ".pro";
  // A NUL-terminated title names the file exactly.
  std::size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  if (len == 0 || name.empty()) name = "tormane.pro";
  return name;
}

void set_protocol_clock(std::function<std::time_t()> clock) { clock_fn() = std::move(clock); }

}  // namespace orl::cmdsys
