// A tool on the base dialog for the tests: the standard format filters, the
// settings loaded at opening, and a per-file operation that copies the
// source to the target through a temporary file and counts every hook.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "platform/core/paths.h"

#include "platform/gui/harness.h"

struct AppInit {
  AppInit() { orl::gui::test::InitApplication(); }
};

class TestTool : public CWRXBaseDlg {
 public:
  std::vector<std::string> calls;  // "BeginFile <name>", "ProcessFile <name>", ...
  // Runs inside ProcessFile after the copy (the file's 1-based number).
  std::function<void(TestTool&, int)> during;
  int processed = 0;

  void CreateFileFilters() override {
    SetFontFileFilters();
    CWRXBaseDlg::CreateFileFilters();
  }
  BOOL OnInitDialog() override {
    CWRXBaseDlg::OnInitDialog();
    LoadSettings();
    return TRUE;
  }
  int BeginBatch() override {
    calls.push_back("BeginBatch");
    return CWRXBaseDlg::BeginBatch();
  }
  int BeginFile() override {
    calls.push_back("BeginFile " + name());
    return CWRXBaseDlg::BeginFile();
  }
  int ProcessFile() override {
    calls.push_back("ProcessFile " + name());
    ++processed;
    std::ifstream in(m_strSourceA.GetString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const bool ok = orl::ReplaceFileContents(m_strTargetPath.str(), bytes.str());
    if (during) during(*this, processed);
    return ok ? 0 : 1;
  }
  void EndFile(int f) override {
    calls.push_back("EndFile " + name() + " " + std::to_string(f));
    CWRXBaseDlg::EndFile(f);
  }
  void EndBatch(int r) override {
    calls.push_back("EndBatch " + std::to_string(r));
    CWRXBaseDlg::EndBatch(r);
  }

  // The listing's entries, in order.
  std::vector<std::string> Listing() const {
    std::vector<std::string> out;
    if (m_pLogList)
      for (int i = 0; i < m_pLogList->GetCount(); ++i) out.push_back(m_pLogList->GetEntry(i).str());
    return out;
  }

 private:
  std::string name() const {
    const std::string s = m_strSourceA.str();
    return s.substr(s.find_last_of('/') + 1);
  }
};

// A fresh scratch folder below the test's binary folder, with '/'.
inline std::string fresh_dir(const std::string& name) {
  const std::string dir = std::string(ORL_BINARY_DIR) + "/basetool_tests.tmp/" + name + "/";
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) return dir;
  orl::EnsureDirectory(dir.substr(0, dir.size() - 1));
  return dir;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
