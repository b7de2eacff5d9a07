/*
 * Works out per-user folders from environment variables, creates folder chains and replaces files
 * through SafeFileWriter. ORL_CONFIG_ROOT outranks the XDG variable, which outranks HOME.
 */
#include "platform/core/paths.h"

#include "platform/core/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace orl {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

std::string strip_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string user_dir(const std::string& program, const char* sub, const char* xdg, const char* fallback) {
  std::string root = env("ORL_CONFIG_ROOT");
  if (!root.empty()) return strip_slashes(root) + "/" + sub + "/" + program;
  // XDG_CONFIG_HOME set to "conf" is dropped as relative; with HOME /home/u the base becomes
  // /home/u/.config.
  std::string base = env(xdg);
  // The XDG rules ignore relative paths.
  if (base.empty() || base[0] != '/') base = env("HOME") + fallback;
  return strip_slashes(base) + "/" + program;
}

}  // namespace

std::string UserConfigDir(const std::string& program) {
  return user_dir(program, "config", "XDG_CONFIG_HOME", "/.config");
}

std::string UserDataDir(const std::string& program) {
  return user_dir(program, "data", "XDG_DATA_HOME", "/.local/share");
}

bool EnsureDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  std::string path;
  std::size_t at = 0;
  while (at != std::string::npos) {
    // Searching from at + 1 skips a leading slash: "/a/b" makes "/a", then at is npos and substr
    // yields the whole path.
    at = dir.find('/', at + 1);
    path = dir.substr(0, at);
    if (path.empty()) continue;
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // mkdir reports EEXIST for a plain file too, so the type of the final path is checked.
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReplaceFileContents(const std::string& path, std::string_view data) {
  if (path.empty()) return false;
  SafeFileWriter w(path, ".tmp");
  // A failed step stops the chain, so commit runs only after open and write have succeeded.
  return w.open() && w.write(data.data(), data.size()) && w.commit();
}

}  // namespace orl
