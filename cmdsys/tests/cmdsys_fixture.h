// A fresh command system per test: blocks and tables initialised, the
// terminal captured, and the current directory a private temporary folder
// (the protocol file is written there).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/units.h"

namespace orl::cmdsys::testing {

// Fills a text field of the blocks (80 columns, or a path field of
// kPathLength): the text, blank-padded, and a NUL behind it when asked.
template <std::size_t N>
inline void set_field(char (&field)[N], const std::string& text, bool nul_terminated) {
  std::memset(field, ' ', N);
  std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), N));
  if (nul_terminated && text.size() < N) field[text.size()] = '\0';
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

inline std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The command system as a fresh process has it: units closed and
// renumbered, tables, parameters, selections and stem capacities at their
// start values (blocks that `ini` leaves alone start from zero), protocol
// and terminal reset.
inline void reset_front_end() {
  unit_close_all();
  init_units();
  init_command_tables();
  init_stem_capacity();
  std::memset(&iofile, ' ', sizeof iofile);
  std::memset(&cmdpar, 0, sizeof cmdpar);
  std::memset(&charsel, 0, sizeof charsel);
  std::memset(&tfsel, ' ', sizeof tfsel);
  std::memset(static_cast<void*>(&stempar), 0, sizeof stempar);
  std::memset(static_cast<void*>(&cmdval), 0, sizeof cmdval);
  init_stem_capacity();
  init_defaults();
  protocol_reset();
  terminal_reset();
}

class CmdsysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/cmdsys_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    reset_front_end();
    terminal_capture(&out_);
    setenv("TZ", "UTC", 1);
    tzset();
    set_protocol_clock([] { return std::time_t(1767225600 + 3600 * 10 + 60 * 7); });  // 2026-01-01 10:07 UTC
  }
  void TearDown() override {
    unit_close_all();
    terminal_reset();
    set_protocol_clock({});
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  // Assigns a command file on unit 12 as the command loop's file assignment would.
  void use_command_file(const std::string& name, const std::string& data) {
    write_file(dir_ / name, data);
    ASSERT_EQ(unit_open(12, (dir_ / name).string(), OpenMode::kOld), 0);
    iounit.command = 12;
    cmdpar.command_file = 1;
  }
  std::string protocol_text() { return read_file(dir_ / protocol_file_name()); }

  std::filesystem::path old_dir_, dir_;
  std::string out_;
};

}  // namespace orl::cmdsys::testing
