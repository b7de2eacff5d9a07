// Messages and the protocol file of the command system.
//
//   int ints[20] = {100};
//   error_message(ints, {}, {}, 50, -2, protocol_header, answer);  // "?f050? more than  100 ..."
//   write_message({}, {}, "", 3, 1, protocol_header);              // dialogue record 3 (message 203)
//   protocol_reset();  ...  protocol_close();                     // around every run
//
// Records come from cmdtab (cmdtab.h): dialogue record m is message 200 + m;
// error or warning n is message n, and 999 is the free-text record 363.
// Placeholders run from an "@" to the last "@" of the run closing it:
// numeric ones ("@i4@", "@f7.2@@") take the next integer or real, each kind
// counted from the first element, formatted by libf2c's internal write with
// the descriptor (an overflowing field prints asterisks); text ones
// ("@3a2@@", "@a2@") take the next characters of the text, one running
// position per record (their field less 2 columns when the count digit is
// 1, 2 or "a"). Missing values count as 0 and missing text as blanks.
//
// Write modes: 1 terminal, 2 terminal and protocol, 3 protocol. Terminal
// output is suppressed when the output mode (cmdpar.output_mode) is 1.
// The protocol file (unit 4) is opened on the first line written in a run
// and named after the run title (iofile.title): the part after the last "/",
// with ".pro" appended unless the title holds a NUL (it then names the file
// exactly, up to the NUL); a blank title gives "tormane.pro". Pages hold
// protst.page_length lines (58): a header of 4 lines with the date at
// column 50, the time at 65 and "page" at 72, and a form-feed record before
// each further page. A run that writes nothing leaves no file.
#pragma once

#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace orl::cmdsys {

using PageHeader = void (*)();

// Fills the placeholders of an 80-column record in place.
void fill_placeholders(char* record, std::span<const int> ints, std::span<const float> reals, std::string_view text);

// Writes dialogue record m (message 200 + m) with mode 1, 2 or 3.
void write_message(std::span<const int> ints, std::span<const float> reals, std::string_view text, int m, int mode,
                   PageHeader header = nullptr);

// Writes error or warning n (999: free text). q = -2: terminal and
// protocol, no question, answer untouched. Otherwise the message goes to
// the terminal and answer is 1; while commands come from a command file and
// q is not -1, dialogue record q is shown and the terminal answers: 1
// continue, 2 corrections from the terminal, anything else 0 (end). A
// terminal without input answers 0, and the message then also goes to the
// protocol, so the front end can list why the run stopped.
void error_message(std::span<const int> ints, std::span<const float> reals, std::string_view text, int n, int q,
                   PageHeader header, int& answer);

// Writes a text of up to 78 characters through the free-text record to the
// terminal and the protocol.
void free_text(std::string_view text);

// Writes one line of any length to the terminal and the protocol (as mode
// 2 does): the whole of a path that a message record holds only in part.
void whole_line(std::string_view text);

// Refuses a path longer than the field meant to hold it (limit characters):
// message 17 ("!f017! illegal file name"), then one line of any length that
// names the whole path, to the terminal and the protocol:
//   "file name too long (5000 characters, at most 4095): /home/.../a.zi"
void path_too_long(std::string_view path, std::size_t limit);
// That line's text.
std::string path_too_long_text(std::string_view path, std::size_t limit);

// The page header routine that every caller passes to the writers.
void protocol_header();
// Copies the current command line (120 columns) into the protocol.
void protocol_echo(PageHeader header, std::string_view line);
void protocol_echo_line(std::string_view line);
void new_page();
// Writes the form-feed record (a blank and character 12) on the unit.
void page_eject(int unit);
void protocol_reset();
void protocol_close();
// True while nothing was written in this run (page number + line count = 1).
bool protocol_untouched();
// The protocol file name of the current title (as above).
std::string protocol_file_name();

// The clock of the page header (date and time from one reading); tests set
// it. An empty function restores the system clock.
void set_protocol_clock(std::function<std::time_t()> clock);
void time_of_day(int& hour, int& minute, int& second);

}  // namespace orl::cmdsys
