// Unit-numbered files of the command system: the protocol (unit 4), the
// command file (12), the parameter file (14) and included command files
// (29). Units 5 and 6 are the terminal (terminal.h).
//
//   if (unit_open(12, path, OpenMode::kOld) == 0) {
//     std::string record;
//     while (unit_read(12, record) == 0) ...;   // 1 read error, 2 end of file
//     unit_close(12);
//   }
//
// Records are the lines of a text file. A line ends at LF; a carriage return
// stays in the record (the readers blank it), so CRLF files read as LF
// files do, and a last line without a line break is still a record. Any
// bytes, NUL included, are kept; a record longer than kMaxRecord bytes is
// cut there (the rest of its line is skipped), which is more than any
// reader looks at. kOld opens an existing file for reading; kUnknown
// creates or empties a file for writing. A unit that fails to open stays
// closed.
#pragma once

#include <string>
#include <string_view>

namespace orl::cmdsys {

enum class OpenMode { kOld, kUnknown };

constexpr std::size_t kMaxRecord = 4096;

// 0 on success, 1 when the file cannot be opened (or the unit number is out
// of range 1..99 or a terminal unit).
int unit_open(int unit, const std::string& path, OpenMode mode);
// 0 a record was read, 1 read error (unit not open for reading included),
// 2 end of file.
int unit_read(int unit, std::string& record);
// Writes one record; no line end when end_line is clear. 0 or 1 on failure.
int unit_write(int unit, std::string_view record, bool end_line = true);
int unit_rewind(int unit);
void unit_close(int unit);
bool unit_is_open(int unit);
// Closes every file unit (end of a run, tests).
void unit_close_all();

}  // namespace orl::cmdsys
