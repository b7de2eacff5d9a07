// Orlisk run to its end as a user runs it (the program's own main and
// application object, with a session played into its dialog; see
// scripted_session.cpp): start, a batch, the options dialog, Print, View,
// About and Quit. The program must end with status 0, no sanitizer report,
// and no temporary file or folder left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "checker/drivers/tests/orlisk_fixture.h"

namespace {

using namespace orlisk::test;

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal
  std::string err;
};

// Runs `program` with its arguments and `extra` added to the environment;
// gives up after `seconds`.
ProgramRun run_program(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extra,
                       const std::string& err_file, int seconds) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env_strings.push_back(v);
  }
  env_strings.insert(env_strings.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string prog = program;
  std::vector<char*> argv = {prog.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  ProgramRun r;
  const int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(err_file);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

TEST(OrliskProgram, RunsABatchAndDialogsAndQuitsCleanly) {
  Scratch dir;
  const std::string src = dir.file("src"), dst = dir.file("dst"), tmp = dir.file("tmp"), bin = dir.file("bin");
  const std::string home = dir.file("home");
  for (const std::string& d : {src, dst, tmp, bin, home}) fs::create_directories(d);
  write_font(src + "/one.be", Format::BE, {{65, kOpenSquare}, {66, kClosedSquare}, {67, kSquareAndStray}});
  {
    // The desktop's viewer: records that it was asked.
    std::ofstream sh(bin + "/xdg-open");
    sh << "#!/bin/sh\ncp \"$1\" '" << dir.file("viewed.txt") << "'\n";
  }
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string output = std::string(ORL_BINARY_DIR) + "/test-output";
  fs::create_directories(output);
  const char* path = std::getenv("PATH");
  // Headless unless the run asks for a display (QT_QPA_PLATFORM=xcb under
  // Xvfb or a desktop).
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const ProgramRun r = run_program(std::string(ORL_BINARY_DIR) + "/bin/orlisk_session", {},
                            {"ORLISK_SESSION_SOURCE=" + src, "ORLISK_SESSION_TARGET=" + dst,
                             "ORLISK_SESSION_OUTPUT=" + output, "TMPDIR=" + tmp, "ORL_CONFIG_ROOT=" + home,
                             "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
                             std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen")},
                            dir.file("stderr.txt"), 240);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("corrupted"), std::string::npos) << r.err;
  // The session did what it should.
  EXPECT_TRUE(same(read_font(dst + "/one.be", Format::BE)[65], kClosedSquare)) << "the corrected font is written";
  EXPECT_TRUE(fs::exists(dir.file("viewed.txt"))) << "View reached the desktop's viewer";
  ASSERT_TRUE(fs::exists(output + "/orlisk_listing.pdf"));
  // The printed listing's first page, rendered to look at beside the grab.
  const ProgramRun page =
      run_program("/usr/bin/pdftoppm",
                  {"-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", output + "/orlisk_listing.pdf",
                   output + "/orlisk_listing_page"},
                  {}, dir.file("pdftoppm.txt"), 60);
  EXPECT_EQ(page.status, 0) << page.err;
  bool settings = false;
  for (const auto& e : fs::recursive_directory_iterator(home)) settings = settings || e.path().filename() == "Orlisk.prf";
  EXPECT_TRUE(settings) << "Quit stores the settings";
  // Nothing of the program's is left in the temporary folder (Qt's own
  // runtime folder may be made there when the session has none).
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().filename() != "runtime-root" && e.path().filename().string().rfind("runtime-", 0) != 0)
      left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
