// A fresh command system for the generators' jobs: the command system's
// fixture plus the generators' block, and a command file runner.
#pragma once

#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/tests/cmdsys_fixture.h"
#include "truetype/job/tt_job.h"

namespace orl::truetype::testing {

class TtJobTest : public cmdsys::testing::CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    std::memset(static_cast<void*>(&cmdsys::genjob), 0, sizeof cmdsys::genjob);
    cmdsys::testing::set_field(cmdsys::iofile.title, "TT Processing", true);
  }
  // Writes the command file and names it in the file block.
  void command_file(const std::string& text) {
    cmdsys::testing::write_file(dir_ / "job.cmd", text);
    cmdsys::testing::set_field(cmdsys::iofile.command, (dir_ / "job.cmd").string(), true);
  }
  // A first loop entry over the commands; returns the state.
  int run(const std::string& text) {
    command_file(text);
    int state = 1;
    tt_command_loop(state);
    return state;
  }
  static std::string field(const char* p, int n) { return std::string(p, static_cast<std::size_t>(n)); }
};

}  // namespace orl::truetype::testing
