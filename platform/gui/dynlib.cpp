/*
 * Turns a suite library name into a shared library file name, loads that file through QLibrary and
 * looks up symbols in it. The constructor does the whole search and keeps the outcome in path_ and
 * error_, so a failure shows in loaded() and not as an exception. The destructor unloads, which
 * ends the life of addresses got from resolve.
 */
#include "platform/gui/dynlib.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cctype>
#include <vector>

namespace orl::gui {

// "bin\Uldren.DLL" is cut to "Uldren.DLL", loses its four-character tail and becomes
// "libUldren.so". A name ending in a slash, or just ".dll", gives an empty result, which the
// constructor reports as an error.
std::string SharedLibraryFileName(const std::string& suiteName) {
  std::string base = suiteName;
  const std::size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    if (base.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(base[base.size() - n + i])) != tail[i]) return false;
    return true;
  };
  if (endsWith(".so")) return base;
  if (endsWith(".dll")) base.resize(base.size() - 4);
  if (base.empty()) return "";
  return "lib" + base + ".so";
}

struct SuiteLibrary::Impl {
  QLibrary lib;
};

namespace {

std::string ProgramDir() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath().toStdString();
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  // readlink writes no terminating zero, so the length it returned bounds the string.
  std::string p(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash);
}

}  // namespace

SuiteLibrary::SuiteLibrary(const std::string& suiteName) : impl_(std::make_unique<Impl>()) {
  const std::string file = SharedLibraryFileName(suiteName);
  if (file.empty()) {
    error_ = "no library name";
    return;
  }
  std::vector<std::string> tries;
  const std::string dir = ProgramDir();
  if (!dir.empty()) tries.push_back(dir + "/" + file);
  tries.push_back(file);  // the library path
  for (const std::string& t : tries) {
    // A candidate with a directory is skipped when absent, leaving error_ untouched; the bare name
    // goes to the loader, which searches its own path.
    if (t.find('/') != std::string::npos && !QFileInfo::exists(QString::fromStdString(t))) continue;
    impl_->lib.setFileName(QString::fromStdString(t));
    if (impl_->lib.load()) {
      path_ = t;
      error_.clear();
      return;
    }
    error_ = impl_->lib.errorString().toStdString();
  }
}

SuiteLibrary::~SuiteLibrary() {
  if (impl_ && impl_->lib.isLoaded()) impl_->lib.unload();
}

bool SuiteLibrary::loaded() const { return impl_ && impl_->lib.isLoaded(); }

void* SuiteLibrary::resolve(const char* symbol) const {
  if (!loaded() || symbol == nullptr) return nullptr;
  return reinterpret_cast<void*>(impl_->lib.resolve(symbol));
}

}  // namespace orl::gui
