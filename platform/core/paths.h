// Per-user folders of the suite's programs, and the safe rewrite of a file.
//
// Settings that the programs kept beside themselves (".prf" files, the
// registry store) live in the per-user config folder of the program, files
// such as the character clipboard font in its data folder:
//   config: $XDG_CONFIG_HOME/<program>   (default ~/.config/<program>)
//   data:   $XDG_DATA_HOME/<program>     (default ~/.local/share/<program>)
// When the environment variable ORL_CONFIG_ROOT is set (the tests set it),
// both move below it: $ORL_CONFIG_ROOT/config/<program> and
// $ORL_CONFIG_ROOT/data/<program>. Paths use '/' and have no trailing '/'.
#pragma once

#include <string>
#include <string_view>

namespace orl {

// The folders of `program` (not created).
std::string UserConfigDir(const std::string& program);
std::string UserDataDir(const std::string& program);

// Creates `dir` and its missing parents; true when it exists afterwards.
bool EnsureDirectory(const std::string& dir);

// Writes `data` to a temporary file beside `path` and renames it over `path`
// only when everything was written; on failure `path` is untouched and the
// temporary file removed. Missing parent folders are not created.
bool ReplaceFileContents(const std::string& path, std::string_view data);

}  // namespace orl
