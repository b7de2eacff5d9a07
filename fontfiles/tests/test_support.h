// Small helpers for the font-file tests: a scratch folder and calls of the
// record-file routines with C++ arguments.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "fontfiles/char_access.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"

// Gives the font-file tests plain C++ calls over routines that take everything by reference. A
// Unit owns the word buffer and the mode letter and hands both to each call, so what open or
// create leaves there is what index, char_call and save work on. ScratchDir supplies the paths,
// and the byte helpers make or inspect files without the routines under test. RawChar builds a
// character in stored form for char_call.
extern "C" char** environ;

namespace orl::test {

// Runs a program with an argument vector (no shell) and collects its
// standard output; true when it ran and exited with 0.
inline bool run_capture(const std::vector<std::string>& args, std::string* out) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  // The pointers refer to the strings in args, which outlive the call. The list must end with a
  // null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn does not search PATH, so the first argument must be the path of the program.
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return false;
  }
  char buf[65536];
  // Reads to the end before waiting: a child with more output than the pipe holds would otherwise
  // block while the parent waits for it. The text is appended to what out already holds.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out->append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fresh folder, removed with its contents at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "orl_ff_XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void write_bytes(const std::string& path, const std::vector<unsigned char>& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// k counts words, not bytes. The cast makes the result signed: bytes FF FF give -1.
inline int word_le(const std::vector<unsigned char>& b, std::size_t k) {
  return static_cast<std::int16_t>(b[2 * k] | (b[2 * k + 1] << 8));
}
inline int word_be(const std::vector<unsigned char>& b, std::size_t k) {
  return static_cast<std::int16_t>((b[2 * k] << 8) | b[2 * k + 1]);
}

// One unit with its buffer and mode, driven through the by-reference calls.
struct Unit {
  int unit;
  std::vector<std::int16_t> buf;
  // Carried from call to call: a blank leaves the choice to open, 'b' set beforehand asks for
  // record mode.
  char mode = ' ';

  // The capacity counts 16-bit words, not bytes. The buffer starts at zero, which lets tests
  // recognise words that were never read.
  explicit Unit(int u, int capacity = 200000) : unit(u), buf(static_cast<std::size_t>(capacity), 0) {}
  ~Unit() { close(); }
  int capacity() const { return static_cast<int>(buf.size()); }

  int file(int op, const std::string& path = "") {
    // Starts at -1, so a status that was never set cannot pass for success.
    int st = -1, cap = capacity();
    rws_file(&op, &unit, path.c_str(), buf.data(), &cap, &mode, &st, static_cast<int>(path.size()), 1);
    return st;
  }
  int open(const std::string& p) { return file(1, p); }
  int open_ro(const std::string& p) { return file(4, p); }
  int save() { return file(3); }
  int close() { return file(5); }
  int create(const std::string& p, const std::string& name, const std::string& format) {
    int st = file(2, p);
    // The header is written only after the file was created; on failure the buffer stays as it
    // was.
    if (st == 0) rws_init_header(buf.data(), name.c_str(), format.c_str(), static_cast<int>(name.size()),
                                 static_cast<int>(format.size()));
    return st;
  }
  int index(int op, int* number, int* rec = nullptr, int* word = nullptr, int shift = 0) {
    // A null rec or word is passed on as 0 and its result is dropped.
    int r = rec ? *rec : 0, w = word ? *word : 0, st = -1;
    rws_index(&op, number, &r, &w, buf.data(), &shift, &st);
    if (rec) *rec = r;
    if (word) *word = w;
    return st;
  }
  // Read as unsigned, so a length above 32767 does not turn negative.
  long h() const { return static_cast<std::uint16_t>(buf[0]); }
  std::pair<int, int> end() {
    int n = 0, r = 0, w = 0;
    index(7, &n, &r, &w);
    return {r, w};
  }
};

// A raw stored character: header slots, an empty directory and k points
// whose words are filled from a seed.
struct RawChar {
  std::array<float, 17> header{};
  std::vector<std::int16_t> dir{0, 2};
  std::vector<std::int16_t> points;

  RawChar(int number, int k, int seed) {
    points.assign(static_cast<std::size_t>(2 + 2 * k), 0);
    long P = 2 + 2L * k;
    // Splits the length P so that the second word runs from 1 to 2048 and is never 0: k = 1023
    // gives P = 2048, stored as 0 and 2048; k = 1024 gives 2050, stored as 1 and 2.
    points[0] = static_cast<std::int16_t>((P - 1) / 2048);
    points[1] = static_cast<std::int16_t>(P - 2048 * points[0]);
    for (int i = 2; i < 2 + 2 * k; ++i) points[i] = static_cast<std::int16_t>(seed * 31 + i);
    // Total length: 17 header slots, 2 directory words and the points. For k = 10 that is 17 + 2 +
    // 22 = 41.
    long L = 17 + 2 + P;
    header[0] = static_cast<float>((L - 1) / 2048);
    header[1] = static_cast<float>(L - 2048 * static_cast<long>(header[0]));
    header[2] = 3;
    header[3] = static_cast<float>(number);
    header[5] = 12;
    header[7] = static_cast<float>(k);
    header[8] = static_cast<float>(seed);
  }
};

inline int char_call(Unit& u, const std::string& op, int* number, RawChar& c, int dir_cap = 100,
                     int point_cap = 4096) {
  int st = -1, cap = u.capacity();
  // Grows the vectors to the capacities passed on, since the routine sees only bare pointers and
  // those numbers.
  if (c.dir.size() < static_cast<std::size_t>(dir_cap)) c.dir.resize(static_cast<std::size_t>(dir_cap));
  if (c.points.size() < static_cast<std::size_t>(point_cap)) c.points.resize(static_cast<std::size_t>(point_cap));
  rws_char(op.c_str(), &u.unit, number, &u.mode, u.buf.data(), &cap, c.header.data(), c.dir.data(), &dir_cap,
           c.points.data(), &point_cap, &st, static_cast<int>(op.size()), 1);
  return st;
}

}  // namespace orl::test
