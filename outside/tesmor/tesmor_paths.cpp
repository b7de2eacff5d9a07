/*
 * Splits, builds and checks file paths, and manages the temporary files and directories of the
 * process. The temporary-path functions share one TempState: MakeTempDirectory records each
 * directory under a normalized spelling, RemoveTempDirectory deletes nothing that is not recorded
 * there, and an exit handler removes what remains. SplitPath is the base for BuildOutputPath and
 * for the file branch of CheckPathName. Functions that yield a path signal failure with an empty
 * string, while the int functions return 0 for success.
 */
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "fontfiles/cha_table.h"
#include "outside/tesmor/tesmor.h"
#include "platform/core/msgbox.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool is_sep(char c) { return c == '/' || c == '\\'; }

std::string with_sep(std::string dir) {
  // An empty directory stays empty, so a relative path does not turn into one under the root;
  // "/out" becomes "/out/" and "/out/" is unchanged.
  if (!dir.empty() && !is_sep(dir.back())) dir += '/';
  return dir;
}

std::string temp_root() {
  const char* t = std::getenv("TMPDIR");
  std::string root = t && *t ? t : "/tmp";
  return with_sep(root);
}

// The directories this process made, and its private folder of temporary
// files (made on first use). The state is never destroyed, so that a
// dialog destroyed late in the program's clean-up can still remove its
// directory; what is left at exit (the viewer's listing copy, files and
// directories of owners that never removed them) is removed then.
struct TempState {
  std::set<std::string> made;
  std::string files_dir;
};
void remove_temps_at_exit();
TempState& temps() {
  // The initializer runs once, on the first call, so the exit handler is registered once, and not
  // at all in a process that never asks for temporary paths.
  static TempState* s = [] {
    auto* state = new TempState;
    std::atexit(remove_temps_at_exit);
    return state;
  }();
  return *s;
}
void remove_temps_at_exit() {
  TempState& s = temps();
  std::error_code ec;
  for (const std::string& d : s.made) fs::remove_all(fs::path(d), ec);
  s.made.clear();
  if (!s.files_dir.empty()) fs::remove_all(fs::path(s.files_dir), ec);
  s.files_dir.clear();
}

std::string make_private_dir() {
  std::string tmpl = temp_root() + "orl-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer; the
  // directory gets mode 0700.
  if (!::mkdtemp(tmpl.data())) return "";
  return tmpl;
}

std::string normalized(const std::string& p) {
  std::error_code ec;
  // Resolves links and "..", and accepts a path whose tail does not exist. With the trailing
  // slashes cut below, "/tmp/orl-a/" and "/tmp/orl-a" give the same key in the set.
  fs::path a = fs::weakly_canonical(fs::path(p), ec);
  std::string s = ec ? p : a.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

CString Tesmor::GetExePath(const char* name) {
  char buf[PATH_MAX + 1];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  std::string dir = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  std::size_t slash = dir.find_last_of('/');
  // Keeps the slash, so the name can be appended directly; if the link can't be read, the result
  // is relative to the working directory.
  dir = slash == std::string::npos ? "./" : dir.substr(0, slash + 1);
  return CString(dir + (name ? name : ""));
}

CString Tesmor::GetPersonalPath(const char* name) {
  const char* home = std::getenv("HOME");
  std::string dir;
  if (home && *home) {
    dir = home;
  } else if (const passwd* pw = ::getpwuid(::getuid())) {
    dir = pw->pw_dir ? pw->pw_dir : "";
  }
  if (dir.empty()) dir = "/";
  return CString(with_sep(dir) + (name ? name : ""));
}

CString Tesmor::GetTempFilePath(const char* name) {
  TempState& s = temps();
  if (s.files_dir.empty()) s.files_dir = make_private_dir();
  if (s.files_dir.empty()) return CString();
  // A named path is only composed, not created, and the same name gives the same path again.
  // Without a name, mkstemp below creates an empty file under a fresh name.
  if (name && *name) return CString(with_sep(s.files_dir) + name);
  std::string tmpl = with_sep(s.files_dir) + "tmp-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return CString();
  ::close(fd);
  return CString(tmpl);
}

CString Tesmor::MakeTempDirectory() {
  std::string dir = make_private_dir();
  if (dir.empty()) return CString();
  temps().made.insert(normalized(dir));
  return CString(with_sep(dir));
}

int Tesmor::RemoveTempDirectory(const char* path) {
  if (!path || !*path) return 1;
  auto& made = temps().made;
  // The lookup uses the same normalization as the insert in MakeTempDirectory; any directory not
  // found in the set is refused before something is deleted.
  auto it = made.find(normalized(path));
  if (it == made.end()) return 1;
  std::error_code ec;
  fs::remove_all(fs::path(*it), ec);
  // After a failed removal the entry stays recorded, so the caller can try again and the exit
  // handler still tries too.
  if (ec) return 1;
  made.erase(it);
  return 0;
}

void Tesmor::SplitPath(const char* path, CString& dir, CString& name, CString& ext) {
  std::string p = path ? path : "";
  std::size_t sep = p.find_last_of("/\\");
  std::string d = sep == std::string::npos ? "" : p.substr(0, sep + 1);
  std::string file = sep == std::string::npos ? p : p.substr(sep + 1);
  std::size_t dot = file.rfind('.');
  std::string n = file, e;
  // A dot at index 0 starts a hidden file's name, not an extension: ".hidden" stays whole, while
  // "a.tar.gz" gives "a.tar" and ".gz".
  if (dot != std::string::npos && dot > 0) {
    n = file.substr(0, dot);
    e = file.substr(dot);
  }
  dir = d;
  name = n;
  ext = e;
}

void Tesmor::SplitPath(const char* path, CString& drive, CString& dir, CString& name, CString& ext) {
  drive.Empty();
  SplitPath(path, dir, name, ext);
}

// Takes only the bare name from path: "/src/Times.be" with "/out" and ".vtm" gives
// "/out/Times.vtm". The extension must bring its own dot.
CString Tesmor::BuildOutputPath(const char* path, const char* dir, const char* ext) {
  CString d, n, e;
  SplitPath(path, d, n, e);
  return CString(with_sep(dir ? dir : "") + n.str() + (ext ? ext : ""));
}

BOOL Tesmor::DoesFileExist(const char* path) {
  struct stat st {};
  return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Returns 0 for a usable path, else 1. A directory must exist and be writable and searchable,
// whatever must_exist says; a file may be absent if must_exist is 0 and its parent directory
// exists.
int Tesmor::CheckPathName(const char* path, int directory, int must_exist) {
  if (!path || !*path) return 1;
  struct stat st {};
  if (directory) {
    std::string p = path;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(p.c_str(), W_OK | X_OK) == 0 ? 0 : 1;
  }
  CString d, n, e;
  SplitPath(path, d, n, e);
  if ((n + e).IsEmpty()) return 1;
  if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
  if (must_exist) return 1;
  // A bare file name has no directory part, so its parent is the working directory.
  std::string parent = d.IsEmpty() ? "." : d.str();
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : 1;
}

// Returns 0 if the table has the key, 2 if it was read but lacks the key, and 1 for bad arguments
// or a failed read. The table is freed on both paths after ChaInit.
int Tesmor::CheckChaFile(const char* layout_path, const char* key) {
  if (!layout_path || !*layout_path || !key) return 1;
  ChaTable t;
  ChaInit(&t);
  if (ChaRead(layout_path, &t) != 0) {
    ChaFree(&t);
    return 1;
  }
  const int id = ChaGetKeyId(t, key);
  ChaFree(&t);
  return id < 0 ? 2 : 0;
}

int Tesmor::OpenDocument(CWnd* /*owner*/, const char* path) {
  if (!path || !*path) return 1;
  const char* program = "xdg-open";
  // The path is an argument of its own and passes through no shell here, so blanks and quotes in
  // it need no escaping.
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc == 0) {
    // A signal can interrupt the wait, which is then repeated; the exit status is needed to tell
    // whether the opener succeeded.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string text = std::string("\"") + path + "\" could not be opened with the desktop's program.";
    MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  return 0;
}

BOOL Tesmor::ReadString(CStdioFile& file, CString& line) { return file.ReadString(line) ? TRUE : FALSE; }
