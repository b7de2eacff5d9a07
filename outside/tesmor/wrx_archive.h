// CWRXArchive: a tool's settings file, read and written section by section
// as key and value pairs.
//
//   CWRXArchive ar(0, path);                 // 0 store, 1 load
//   ar.ChangeSection("BaseDialogEntries");
//   if (ar.IsStoring()) ar << "BodySize" << m_nBodySize;
//   else                ar >> "BodySize" >> m_nBodySize;
//
// The archive alternates key and value: the first text shifted in (or out)
// is a key, the next item is its value. Values are int, unsigned, float or
// string (CString). Loading a key that the file lacks, or whose value does
// not read as the asked type, leaves the value unchanged: the members keep
// their defaults. Sections and keys match without regard to ASCII case.
//
// File format: a profile ("ini") text file of "[section]" lines and
// "key=value" lines. Floats are written with nine significant digits, so
// they read back exactly; a string with leading or trailing blanks or
// quotes is written in double quotes. A store keeps every section and key of
// the old file that it does not write, and writes the file when the archive
// is closed (Close, or the destructor) through a temporary file that
// replaces it only when complete. When the file's folder cannot be written
// (a program folder is often read-only), the settings go to the file of the
// same name in the user's config folder (orl::UserConfigDir of the program),
// and a load prefers that copy when it is the newer one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/cstring.h"

#define TESMOR_API __attribute__((visibility("default")))

class CArchive;

class TESMOR_API CWRXArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CWRXArchive(int mode, const char* path);
  ~CWRXArchive();  // Close()
  CWRXArchive(const CWRXArchive&) = delete;
  CWRXArchive& operator=(const CWRXArchive&) = delete;

  void ChangeSection(const char* name);
  BOOL IsStoring() const { return storing_; }
  BOOL IsLoading() const { return !storing_; }
  // The platform archive carried along: none here.
  CArchive* GetArchive() const { return nullptr; }

  CWRXArchive& operator<<(const char* text);  // a key, or a string value after a key
  CWRXArchive& operator<<(const CString& text) { return *this << text.GetString(); }
  CWRXArchive& operator<<(int value);
  CWRXArchive& operator<<(unsigned value);
  CWRXArchive& operator<<(float value);

  CWRXArchive& operator>>(const char* key);   // always a key
  CWRXArchive& operator>>(CString& text);     // a key (when none is pending) or a string value
  CWRXArchive& operator>>(int& value);
  CWRXArchive& operator>>(unsigned& value);
  CWRXArchive& operator>>(float& value);

  // Stores: writes the file now (later stores rewrite it). True when the
  // settings reached a file; loads: true.
  bool Close();
  // The file the settings were read from or written to ("" before a store
  // reached a file).
  const std::string& FilePath() const { return used_path_; }

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  void read_file(const std::string& path);
  Section& section();
  const std::string* find(const std::string& key) const;
  void put(const std::string& value);
  bool take_key(std::string* key);

  bool storing_;
  bool dirty_ = false;
  std::string path_, used_path_;
  std::vector<Section> sections_;
  std::string current_ = "";
  std::string pending_key_;
  bool has_key_ = false;
};
