/*
 * Turns installed fonts into converted and exported ones by running the program as a child, and
 * hands the tests the resulting paths and output. exported() first calls converted() for its
 * source, then runs its own step; both look in a map of this process, then on disk under a file
 * lock, and start the program only when neither has the result. Failures are remembered in the map
 * but leave no marker on disk, so a later process tries again.
 */
#include "wrxbase/tests/export_runs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace orl::wrxbase::test {

namespace fs = std::filesystem;

const std::string kProgram = std::string(ORL_BINARY_DIR) + "/bin/wrxbase";
const std::string kRoot = std::string(ORL_BINARY_DIR) + "/test-output/wrxbase-export/";
const std::string kPython = "/usr/bin/python3";

namespace {

const std::string kOracle = EXPORT_ORACLE;

// The installed source fonts by name (without the format): the first file
// is the one converted, the others go with it.
const std::map<std::string, std::vector<std::string>>& sources() {
  static const std::map<std::string, std::vector<std::string>> s = {
      {"lmr10", {"/usr/share/fonts/X11/Type1/lmr10.pfb", "/usr/share/fonts/X11/Type1/lmr10.afm"}},
      {"DejaVuSans", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
      {"LiberationSans-Regular", {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}},
      {"LiberationSerif-Regular", {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"}},
      {"Cantarell-Regular", {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"}},
      {"lmroman10-regular", {"/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"}},
  };
  return s;
}

// Made by this build of the program: a file newer than the program, so
// that the tests of one build share their runs (each test is a process).
bool fresh(const std::string& path) {
  // The comparison is strict, so rebuilding the program makes every earlier result stale and the
  // next test that needs it makes it anew.
  std::error_code ec;
  return fs::exists(path, ec) && fs::last_write_time(path, ec) > fs::last_write_time(kProgram, ec);
}

// The tests run as processes side by side: one at a time makes a shared
// conversion or export, the others then find it made.
class MakeLock {
 public:
  explicit MakeLock(const std::string& key) {
    fs::create_directories(kRoot);
    // The lock file lies directly in kRoot, outside the result folders, so clearing such a folder
    // leaves the lock in place. LOCK_EX waits until the present holder is done.
    fd_ = ::open((kRoot + "." + key + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~MakeLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN), ::close(fd_);
  }
  // A copy would unlock and close the same descriptor a second time.
  MakeLock(const MakeLock&) = delete;
  MakeLock& operator=(const MakeLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

orl::ChildRun run(std::vector<std::string> argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  orl::ChildOptions o;
  o.time_limit_ms = 240000;
  return orl::run_child(argv, o);
}

std::string tail(const std::string& text, std::size_t lines) {
  std::size_t at = text.size();
  // The search runs lines + 1 times because the first one finds the newline that ends the text:
  // with lines = 2, "a\nb\nc\n" stops at the newline after a and gives "b\nc\n". A text with fewer
  // lines comes back whole.
  for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

Verdict oracle(std::vector<std::string> args) {
  args.insert(args.begin(), {kPython, kOracle});
  const orl::ChildRun r = run(args);
  Verdict v{false, r.out + r.err};
  // Standard error is appended after the output, so a message there also ends the text and makes
  // the verdict false, even with exit code 0. The size test keeps size() - 3 from wrapping on a
  // short text.
  v.ok = r.exit_code == 0 && v.text.size() >= 3 && v.text.compare(v.text.size() - 3, 3, "ok\n") == 0;
  return v;
}

std::vector<std::string> source_files(const std::string& name) {
  const auto source = sources().find(name.substr(0, name.rfind('.')));
  return source == sources().end() ? std::vector<std::string>{} : source->second;
}

std::string converted(const std::string& name) {
  static std::map<std::string, std::string> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  const std::size_t dot = name.rfind('.');
  const auto source = sources().find(name.substr(0, dot));
  // A name without a dot has no format to pass to --convert, and dot + 1 would wrap to 0 and pass
  // the whole name.
  if (dot == std::string::npos || source == sources().end()) return made[name] = "";
  const std::vector<std::string>& files = source->second;
  for (const std::string& f : files)
    if (!fs::exists(f)) return made[name] = "";
  MakeLock lock(name);
  const std::string src = kRoot + "src/", dir = kRoot + "converted/" + name + "/";
  // Looked at only once the lock is held, since another process may have finished the conversion
  // during the wait.
  if (fresh(dir + "done")) return made[name] = dir + name;
  fs::create_directories(src);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // All files go into one folder, so lmr10.afm lies beside lmr10.pfb although only the first file
  // is named on the command line.
  for (const std::string& f : files)
    fs::copy_file(f, src + fs::path(f).filename().string(), fs::copy_options::overwrite_existing);
  const std::string input = src + fs::path(files[0]).filename().string();
  const orl::ChildRun r = run({kProgram, "--convert", name.substr(dot + 1), "--to", dir, "--standard", input});
  EXPECT_EQ(r.exit_code, 0) << tail(r.out) << r.err;
  if (r.exit_code != 0) return made[name] = "";
  // Written last: a run cut short leaves no marker, and the next process clears the folder and
  // starts over.
  std::ofstream(dir + "done") << r.out;
  return made[name] = dir + name;
}

const Export& exported(const std::string& name, int format) {
  static std::map<std::string, Export> made;
  const std::string key = name + "-" + std::to_string(format);
  if (auto it = made.find(key); it != made.end()) return it->second;
  Export e;
  // Called before this export's lock is taken, so converted() has released its own and no process
  // holds two locks at once.
  const std::string source = converted(name);
  if (source.empty()) return made[key] = e;
  MakeLock lock(key);
  e.dir = kRoot + "exported/" + key + "/";
  const std::string stem = fs::path(source).stem().string();
  // Formats 0 and 3 both give .ttf; the format in the key keeps them apart, as in DejaVuSans.be-0
  // and DejaVuSans.be-3.
  const char* ext = format == 1 ? ".pfb" : format == 2 ? ".otf" : ".ttf";
  if (fresh(e.dir + "listing.txt") && fresh(e.dir + stem + ext)) {
    e.listing = read_file(e.dir + "listing.txt");
    e.errors = read_file(e.dir + "errors.txt");
    e.path = e.dir + stem + ext;
    return made[key] = e;
  }
  fs::remove_all(e.dir);
  fs::create_directories(e.dir);
  const orl::ChildRun r = run({kProgram, "--export", std::to_string(format), "--to", e.dir, "--standard",
                               "--skip-dialog", source});
  e.listing = r.out;
  e.errors = r.err;
  EXPECT_EQ(r.exit_code, 0) << tail(r.out, 30) << r.err;
  EXPECT_EQ(r.out.find("*** error"), std::string::npos) << tail(r.out, 30);
  if (r.exit_code == 0 && fs::exists(e.dir + stem + ext)) {
    e.path = e.dir + stem + ext;
    // errors.txt goes before listing.txt because the reuse test above looks at the listing: once
    // that is there, the errors are too.
    std::ofstream(e.dir + "errors.txt") << r.err;
    std::ofstream(e.dir + "listing.txt") << r.out;
  }
  // Map entries stay where they are when others are added, so the reference returned remains valid
  // through later calls.
  return made[key] = e;
}

}  // namespace orl::wrxbase::test
