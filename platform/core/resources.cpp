/*
 * Keeps the string tables of all modules in one process-wide list behind a mutex and looks texts
 * up by id. The current module is a separate name per thread, set and restored by scope objects,
 * and it moves that library's table to the front of a lookup.
 */
#include "platform/core/resources.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace orl {
namespace {

struct Table {
  std::string module;
  ModuleKind kind;
  // When a table lists an id twice, the later entry wins.
  std::map<UINT, std::string> texts;
};

struct Registry {
  std::mutex mutex;
  std::vector<Table> tables;  // in order of registration
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: modules unload after main
  return *r;
}

// The pointer leads into the table, so callers use it and copy the text while they hold the lock.
const std::string* find_in(const Table& t, UINT id) {
  auto it = t.texts.find(id);
  return it == t.texts.end() ? nullptr : &it->second;
}

std::string& current_module() {
  thread_local std::string module;
  return module;
}

}  // namespace

const std::string& CurrentResourceModule() { return current_module(); }

ResourceModuleScope::ResourceModuleScope(std::string module) : previous_(current_module()) {
  // The old name is already saved in previous_ by the initialiser. Scopes therefore have to end in
  // reverse order, on the thread that opened them.
  current_module() = std::move(module);
}

ResourceModuleScope::~ResourceModuleScope() { current_module() = std::move(previous_); }

void RegisterStringTable(const std::string& module, ModuleKind kind,
                         const std::vector<StringEntry>& entries) {
  Table t{module, kind, {}};
  // A null text is stored as "", so a lookup finds it and returns true, unlike a missing id.
  for (const StringEntry& e : entries) t.texts[e.id] = e.text != nullptr ? e.text : "";
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A module registered again is replaced in place and keeps its position, and with it its rank
  // among the libraries.
  auto it = std::find_if(r.tables.begin(), r.tables.end(),
                         [&](const Table& x) { return x.module == module; });
  if (it != r.tables.end())
    *it = std::move(t);
  else
    r.tables.push_back(std::move(t));
}

void UnregisterStringTable(const std::string& module) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.tables, [&](const Table& x) { return x.module == module; });
}

bool LoadResourceString(UINT id, std::string& out, const std::string& library) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  out.clear();
  // The current library's own texts first (inside its scope), unless the
  // lookup names another library.
  if (const std::string& cur = current_module(); !cur.empty() && (library.empty() || library == cur))
    for (const Table& t : r.tables)
      if (t.kind == ModuleKind::Library && t.module == cur)
        if (const std::string* s = find_in(t, id)) {
          out = *s;
          return true;
        }
  // Reached inside a library's scope too, when its own table lacks the id or another library is
  // named. In the scope of A, a lookup naming B searches the program, then B.
  for (const Table& t : r.tables)
    if (t.kind == ModuleKind::Program)
      if (const std::string* s = find_in(t, id)) {
        out = *s;
        return true;
      }
  for (const Table& t : r.tables) {
    if (t.kind != ModuleKind::Library) continue;
    if (!library.empty() && t.module != library) continue;
    if (const std::string* s = find_in(t, id)) {
      out = *s;
      return true;
    }
  }
  return false;
}

StringTableRegistration::StringTableRegistration(std::string module, ModuleKind kind,
                                                 const std::vector<StringEntry>& entries)
    : module_(std::move(module)) {
  RegisterStringTable(module_, kind, entries);
}

// Removal goes by name, so it takes out whatever table is registered under module_ at that time.
StringTableRegistration::~StringTableRegistration() { UnregisterStringTable(module_); }

}  // namespace orl
