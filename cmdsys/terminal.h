// The terminal of the command system: units 5 (input) and 6 (output).
//
//   terminal_capture(&text);          // tests: collect output instead of stdout
//   terminal_script({"1", "", "2"});  // tests: the lines an operator would type
//   terminal_reset();                 // back to stdout and no input
//
// Output goes to standard output unless a capture is set. Input comes only
// from a script: the suite never reads standard input, so without a script
// the terminal is at the end of its input at once, and every read reports
// the end. The terminal is process-wide, like the command system's blocks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orl::cmdsys {

void terminal_capture(std::string* sink);
void terminal_script(std::vector<std::string> lines);
void terminal_reset();

// Writes text, ending the output line when end_line is set (the prompt "?"
// is written without).
void terminal_write(std::string_view text, bool end_line = true);
// Reads the next scripted line; false at the end of the input.
bool terminal_read(std::string& line);
// True while scripted lines remain.
bool terminal_has_input();

}  // namespace orl::cmdsys
