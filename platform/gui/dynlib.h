// Libraries of the suite loaded by name when a command runs (the EPS
// converters): a name as the suite writes it ("Uldren.DLL") stands for the
// shared library libUldren.so, looked for beside the running program first
// and then on the library path. The library stays loaded while the object
// lives; a symbol found through it is valid as long.
//
//   orl::gui::SuiteLibrary lib("Uldren.DLL");
//   if (!lib.loaded()) return;                       // nothing further
//   auto* f = reinterpret_cast<Fn*>(lib.resolve("Uldren_EPSBE"));
//   if (f == nullptr) { ...message "No Function"... }
#pragma once

#include <memory>
#include <string>

namespace orl::gui {

// "Uldren.DLL", "Uldren.dll", "Uldren" -> "libUldren.so"; a name that
// already ends in ".so" is kept. Only the last path element is used: a name
// never points into another directory.
std::string SharedLibraryFileName(const std::string& suiteName);

class SuiteLibrary {
 public:
  explicit SuiteLibrary(const std::string& suiteName);
  ~SuiteLibrary();  // unloads
  SuiteLibrary(const SuiteLibrary&) = delete;
  SuiteLibrary& operator=(const SuiteLibrary&) = delete;

  bool loaded() const;
  // The address of a C symbol, or null when the library or the symbol is missing.
  void* resolve(const char* symbol) const;
  // The file that was loaded (empty when none) and the last loader error.
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_, error_;
};

}  // namespace orl::gui
