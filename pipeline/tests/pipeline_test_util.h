// Scratch files of the pipeline tests, below the build tree.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string pipeline_scratch(const std::string& name) {
  std::string dir = std::string(ORL_BINARY_DIR) + "/pipeline_tests.tmp";
  ::mkdir(dir.c_str(), 0700);
  return dir + "/" + name;
}

// Writes a layout file with the given column line and rows.
inline std::string write_layout(const std::string& name, const std::string& columns, const std::string& rows) {
  std::string path = pipeline_scratch(name);
  std::ofstream(path) << "Version 002.000\nStarttable\n" << columns << "\n" << rows << "Endtable\n";
  return path;
}

// A layout path that names no file: a record made with it keeps identity
// code tables.
inline std::string no_layout() { return pipeline_scratch("absent-glimret.cha"); }

// The whole content of a file ("" when it cannot be read).
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
