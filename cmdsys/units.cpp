/*
 * Keeps a table of stdio files addressed by unit number and moves text records through them. A
 * slot remembers its direction, so a unit opened for reading refuses writes and the reverse. Units
 * 5 and 6 bypass the table and go to the terminal.
 */
#include "cmdsys/units.h"

#include <cstdio>

#include "cmdsys/terminal.h"

namespace orl::cmdsys {

namespace {

constexpr int kUnits = 100;
constexpr int kTerminalIn = 5;
constexpr int kTerminalOut = 6;

struct Unit {
  std::FILE* file = nullptr;
  bool writing = false;
};

// Does no range check; callers test file_unit first.
Unit& unit_at(int u) {
  static Unit units[kUnits];
  return units[u];
}

bool file_unit(int u) { return u >= 1 && u < kUnits && u != kTerminalIn && u != kTerminalOut; }

}  // namespace

int unit_open(int unit, const std::string& path, OpenMode mode) {
  // An embedded NUL would end the name early in fopen and open another file.
  if (!file_unit(unit) || path.empty() || path.find('\0') != std::string::npos) return 1;
  // Closing first releases an earlier file on this unit, and leaves the unit closed if fopen
  // fails.
  unit_close(unit);
  std::FILE* f = std::fopen(path.c_str(), mode == OpenMode::kOld ? "rb" : "wb");
  if (f == nullptr) return 1;
  unit_at(unit) = Unit{f, mode == OpenMode::kUnknown};
  return 0;
}

int unit_read(int unit, std::string& record) {
  record.clear();
  if (unit == kTerminalIn) return terminal_read(record) ? 0 : 2;
  if (!file_unit(unit)) return 1;
  Unit& u = unit_at(unit);
  if (u.file == nullptr || u.writing) return 1;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(u.file)) != EOF) {
    any = true;
    if (c == '\n') return 0;
    if (record.size() < kMaxRecord) record.push_back(static_cast<char>(c));
  }
  if (std::ferror(u.file)) return 1;
  // "ab" without a line break returns 0 here, and the next call returns 2.
  return any ? 0 : 2;
}

int unit_write(int unit, std::string_view record, bool end_line) {
  if (unit == kTerminalOut) {
    terminal_write(record, end_line);
    return 0;
  }
  if (!file_unit(unit)) return 1;
  Unit& u = unit_at(unit);
  if (u.file == nullptr || !u.writing) return 1;
  if (std::fwrite(record.data(), 1, record.size(), u.file) != record.size()) return 1;
  if (end_line && std::fputc('\n', u.file) == EOF) return 1;
  // Flushing per record reports a failed write at once.
  return std::fflush(u.file) == 0 ? 0 : 1;
}

int unit_rewind(int unit) {
  if (!file_unit(unit) || unit_at(unit).file == nullptr) return 1;
  std::rewind(unit_at(unit).file);
  return 0;
}

void unit_close(int unit) {
  if (!file_unit(unit)) return;
  Unit& u = unit_at(unit);
  if (u.file != nullptr) std::fclose(u.file);
  u = Unit{};
}

bool unit_is_open(int unit) { return file_unit(unit) && unit_at(unit).file != nullptr; }

void unit_close_all() {
  for (int u = 1; u < kUnits; ++u) unit_close(u);
}

}  // namespace orl::cmdsys
