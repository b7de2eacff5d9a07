// String resources of the program and of its libraries.
//
// Each module (the program, and every shared library that carries texts)
// registers one string table of (id, text) entries, usually from a static
// StringTableRegistration object, which unregisters it again when the module
// is unloaded. A lookup searches the program's table first and then the
// libraries' tables: a library that names itself in the lookup is searched
// alone after the program; otherwise every library table is searched in the
// order of registration. A program that registers a text under an id thus
// overrides a library's text of the same id.
//
// Inside a library's resource scope (ResourceModuleScope, which platform/gui's
// module state opens) that library's table comes first: the library's own
// texts are current, then the program's, then the other libraries' (a lookup
// that names another library keeps the order above).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/windef.h"

namespace orl {

struct StringEntry {
  UINT id;
  const char* text;
};

enum class ModuleKind { Program, Library };

// Registers (or replaces) the table of `module`. The texts are copied.
void RegisterStringTable(const std::string& module, ModuleKind kind,
                         const std::vector<StringEntry>& entries);
void UnregisterStringTable(const std::string& module);

// The text of string `id`: program first, then `library` (or every library
// when `library` is empty). False, and `out` empty, when no table has it.
bool LoadResourceString(UINT id, std::string& out, const std::string& library = {});

// The library whose resources are current on this thread: empty for the
// program's (outside every library scope).
const std::string& CurrentResourceModule();

// Makes `module`'s resources current until the object goes; scopes nest,
// each restoring the one before. An empty name makes the program's current.
class ResourceModuleScope {
 public:
  explicit ResourceModuleScope(std::string module);
  ~ResourceModuleScope();
  ResourceModuleScope(const ResourceModuleScope&) = delete;
  ResourceModuleScope& operator=(const ResourceModuleScope&) = delete;

 private:
  std::string previous_;
};

// Registers a module's table for the lifetime of this object.
class StringTableRegistration {
 public:
  StringTableRegistration(std::string module, ModuleKind kind, const std::vector<StringEntry>& entries);
  ~StringTableRegistration();
  StringTableRegistration(const StringTableRegistration&) = delete;
  StringTableRegistration& operator=(const StringTableRegistration&) = delete;

 private:
  std::string module_;
};

}  // namespace orl
