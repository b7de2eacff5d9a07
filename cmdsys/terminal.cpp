/*
 * Keeps one process-wide terminal state, in which writes go to the capture string if one is set,
 * else to stdout, and reads take queued script lines from the front.
 */
#include "cmdsys/terminal.h"

#include <cstdio>
#include <deque>

namespace orl::cmdsys {

namespace {

struct Terminal {
  // Not owned: the string must outlive the capture, until terminal_reset or another
  // terminal_capture call.
  std::string* sink = nullptr;
  std::deque<std::string> input;
};

Terminal& terminal() {
  static Terminal t;
  return t;
}

}  // namespace

void terminal_capture(std::string* sink) { terminal().sink = sink; }

void terminal_script(std::vector<std::string> lines) {
  terminal().input.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

void terminal_reset() {
  terminal().sink = nullptr;
  terminal().input.clear();
}

void terminal_write(std::string_view text, bool end_line) {
  Terminal& t = terminal();
  if (t.sink != nullptr) {
    t.sink->append(text);
    if (end_line) t.sink->push_back('\n');
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (end_line) std::fputc('\n', stdout);
  // Needed for the "?" prompt, which has no newline to flush it.
  std::fflush(stdout);
}

bool terminal_read(std::string& line) {
  Terminal& t = terminal();
  if (t.input.empty()) return false;
  line = std::move(t.input.front());
  t.input.pop_front();
  return true;
}

bool terminal_has_input() { return !terminal().input.empty(); }

}  // namespace orl::cmdsys
