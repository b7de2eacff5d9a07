// The proof text dialog (152 "Text") and the conversions behind it: a
// proof text, typed or read from a file, becomes the list of character
// numbers a font printout shows, -1 marking a line break.
//
// Numbers mode (text mode 1): the bytes up to the first zero byte are
// tokens of at most five decimal digits, ended by a blank, a comma, a
// carriage return, a line feed or the end; a token with digits is stored
// as its number, an empty one stores nothing, and a line feed also stores
// -1. Any other byte, or a sixth digit in one token, makes the whole text
// illegal ("Illegal text inputed").
//
// Text mode (0): every byte is looked up in the layout table glimret.cha
// beside the program (column "ANNumLat1" to column "BrennoNum"); a line
// feed stores -1, a carriage return is skipped, a byte without a row is
// dropped.
//
// Texts are cut at 31999 bytes; the numbers buffer holds 32000 entries, one
// entry at most a byte, so a conversion never writes past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontfiles/cha_table.h"
#include "platform/core/cstring.h"
#include "platform/core/lists.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

namespace glimret {

inline constexpr int kProofBufferEntries = 32000;
inline constexpr std::size_t kProofTextLimit = 31999;
inline constexpr UINT kDlgProofText = 152;
inline constexpr UINT kStrNoTextForProof = 110, kStrIllegalText = 116;

// The layout table glimret.cha: its path (the program's folder; tests put
// another in s_overridePath), read once per object and freed with it.
class LayoutTable {
 public:
  static std::string s_overridePath;  // used when not empty
  static std::string Path();
  LayoutTable();
  ~LayoutTable();
  LayoutTable(const LayoutTable&) = delete;
  LayoutTable& operator=(const LayoutTable&) = delete;
  // ChaRead's result: 0 read, 1 the file cannot be opened, 2 or 3 damaged.
  int status() const { return m_status; }
  int textColumn() const { return m_textCol; }
  int numberColumn() const { return m_numCol; }
  // The BrennoNum of a byte code, or -1 when no row has it (or a column is
  // missing).
  int Lookup(unsigned code) const;
  const std::string& path() const { return m_path; }

 private:
  ChaTable m_table{};
  std::string m_path;
  int m_status = 1;
  int m_textCol = -1, m_numCol = -1;
};

// The messages of a missing column, with the table's path.
std::string MissingTextColumnMessage(const std::string& path);
std::string MissingNumberColumnMessage(const std::string& path);

enum class ProofConversion { kOk, kIllegal };

// Numbers mode over text[0, size): the entries appended to `out`.
ProofConversion ConvertProofNumbers(const char* text, std::size_t size, std::vector<int>& out);
// Text mode with a lookup from byte code to number (-1: none).
template <class Lookup>
void ConvertProofBytes(const char* text, std::size_t size, Lookup lookup, std::vector<int>& out) {
  for (std::size_t i = 0; i < size && i < kProofTextLimit && text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out.push_back(-1);
    } else if (c != '\r') {
      const int n = lookup(c);
      if (n >= 0) out.push_back(n);
    }
  }
}

// Reads a proof text file: at most 31999 bytes, up to the first zero byte,
// line ends untouched. False when it cannot be opened.
bool ReadProofTextFile(const std::string& path, std::string& text);

}  // namespace glimret

class CProofTextDlg : public CDialog {
 public:
  explicit CProofTextDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CStringArray* m_pProofFonts = nullptr;  // in: shown; after OK: a new array the creator owns
  int* m_pNumbers = nullptr;              // the creator's buffer of 32000 entries
  CListBox m_fontList;
  int m_nTextMode = -1;
  CString m_strEditText;
  CString m_strTextFile;
  int m_nTextSource = -1;
  int m_bLineMode = 0;
  int m_nCount = 0;

 protected:
  void OnOK() override;
  // Enables the text source and font controls by the text mode and source.
  void UpdateEnabling();
  afx_msg void OnSelectFile();
  afx_msg void OnAddFont();
  afx_msg void OnRemoveFont();
  afx_msg void OnRadio();
  afx_msg int OnVKeyToItem(UINT key, CListBox* list, UINT index);
  DECLARE_MESSAGE_MAP()
};
