// Scratch files of the pipeline tests, below the build tree.
#pragma once

#include <sys/stat.h>

#include <fstream>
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
