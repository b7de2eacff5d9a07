// The proof text conversions and dialog 152: numbers and text tokenising,
// refused texts, text files (zero bytes, missing files), the layout table,
// the font list's limit of five, and text mode 2.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/app/proof_text.h"
#include "editor/app/tests/view_fixture.h"
#include "platform/core/msgbox.h"

namespace glimret::test {
namespace {

using orl::gui::FileDialogAnswer;
using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;
using orl::gui::test::ScriptedFileDialogs;

// Binary mode and the string's own length let "\r\n" and zero bytes reach the file unchanged,
// which the text file cases need.
std::string File(const std::string& name, const std::string& bytes) {
  const std::string p = ScratchDir() + "/" + name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

TEST(ProofNumbers, Tokenising) {
  // Commas, spaces and carriage returns separate numbers and may repeat without adding anything, a
  // line feed adds -1, and a zero byte ends the text. So "101, 102,\r\n103" gives 101, 102, -1,
  // 103. A sixth digit in a row or any other character refuses the whole text.
  const struct {
    std::string text;
    bool ok;
    std::vector<int> numbers;
  } cases[] = {
      {"101,102,103", true, {101, 102, 103}},
      {"101, 102,\r\n103", true, {101, 102, -1, 103}},
      {"12345", true, {12345}},
      {"00007", true, {7}},
      {"1234567", false, {}},
      {"123456", false, {}},
      {"1,2,a", false, {}},
      {"1;2", false, {}},
      {"7\n8", true, {7, -1, 8}},
      {",, ,\r", true, {}},
      {std::string("5,6\0" "99", 6), true, {5, 6}},
      {"\n\n", true, {-1, -1}},
  };
  for (const auto& c : cases) {
    std::vector<int> out;
    // The length is passed along with the pointer, so the case with a zero byte really hands over
    // the bytes behind it.
    const ProofConversion r = ConvertProofNumbers(c.text.data(), c.text.size(), out);
    EXPECT_EQ(r == ProofConversion::kOk, c.ok) << c.text;
    if (c.ok) EXPECT_EQ(out, c.numbers) << c.text;
  }
  // A text is cut at 31999 bytes.
  std::string big;
  while (big.size() < 40000) big += "1,";
  std::vector<int> out;
  ASSERT_EQ(ConvertProofNumbers(big.data(), big.size(), out), ProofConversion::kOk);
  // The 31999 bytes kept start and end with a digit, which makes 16000 ones and 15999 commas. The
  // last number counts although no comma follows it.
  EXPECT_EQ(out.size(), 16000u);
}

class ProofTextDlgTest : public FontWindowTest {
 protected:
  void SetUp() override {
    FontWindowTest::SetUp();
    // Each row maps a character code to a number, so A, B and C become 101, 102 and 103 in the
    // tests below.
    LayoutTable::s_overridePath =
        File("proof.cha", "Version 002.000\nStarttable\nANNumLat1;BrennoNum\n65;101\n66;102\n67;103\nEndtable\n");
  }
  void TearDown() override {
    // The path is static and would otherwise still point at this test's file when the next test
    // runs.
    LayoutTable::s_overridePath.clear();
    FontWindowTest::TearDown();
  }
  // One run of the dialog from the given state; OK pressed; the result.
  // With `staysOpen` the dialog refuses OK and is then cancelled.
  int Run(CProofTextDlg& dlg, const std::function<void(DialogDriver&)>& more = {}, bool staysOpen = false) {
    // The dialog writes its numbers into memory owned by the fixture, so they can still be read
    // after the dialog has closed.
    dlg.m_pNumbers = buffer.data();
    return RunModal(dlg, [&](DialogDriver& d) {
      if (more) more(d);
      d.Click(IDOK);
      // A refused OK leaves the modal dialog running, and without this click RunModal would not
      // return. IDCANCEL as a result therefore comes from the test, not from the refusal.
      if (staysOpen) d.Click(IDCANCEL);
    });
  }
  std::vector<int> Numbers(const CProofTextDlg& dlg) {
    // Only the first m_nCount entries belong to the last run; those behind them may be left over
    // from an earlier one.
    return std::vector<int>(buffer.begin(), buffer.begin() + dlg.m_nCount);
  }
  std::vector<int> buffer = std::vector<int>(kProofBufferEntries, 0);
};

TEST_F(ProofTextDlgTest, TextsBecomeNumbersOrMessages) {
  const std::string abc = File("abc.txt", "AB\nC");
  // The length is given because the string would otherwise end at the zero byte and the B behind
  // it would never be written.
  const std::string zero = File("zero.txt", std::string("A\0B", 3));
  const std::string empty = File("empty.txt", "");
  const std::string digits = File("digits.txt", "101, 102,\r\n103");
  const struct {
    const char* what;
    int mode, source;
    std::string text;  // edit text or file path
    int result;
    std::vector<int> numbers;
    std::string message;
  } cases[] = {
      {"typed ABC", 0, 1, "AB\r\nC", IDOK, {101, 102, -1, 103}, ""},
      {"file ABC", 0, 0, abc, IDOK, {101, 102, -1, 103}, ""},
      {"bytes without a row", 0, 1, "AxB", IDOK, {101, 102}, ""},
      {"zero byte ends a file", 0, 0, zero, IDOK, {101}, ""},
      {"numbers file", 1, 0, digits, IDOK, {101, 102, -1, 103}, ""},
      {"sixth digit", 1, 1, "1234567", IDCANCEL, {}, "Illegal text inputed"},
      {"letter among numbers", 1, 1, "12,A", IDCANCEL, {}, "Illegal text inputed"},
      {"empty text", 1, 1, "", IDCANCEL, {}, "No text for proof"},
      {"empty file", 0, 0, empty, IDCANCEL, {}, "No text for proof"},
      {"missing file", 0, 0, ScratchDir() + "/none.txt", IDCANCEL, {}, "\"" + ScratchDir() + "/none.txt\""},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so that the number of boxes checked below is that case's own.
    orl::MessageBoxRecorder boxes;
    CProofTextDlg dlg;
    dlg.m_nTextMode = c.mode;
    // Source 1 takes the typed text and 0 the file, so the text of the case goes into the member
    // that matches.
    dlg.m_nTextSource = c.source;
    (c.source == 1 ? dlg.m_strEditText : dlg.m_strTextFile) = c.text.c_str();
    const int r = Run(dlg, {}, c.result != IDOK);
    EXPECT_EQ(r, c.result) << c.what;
    if (r == IDOK) {
      EXPECT_EQ(Numbers(dlg), c.numbers) << c.what;
      // After OK the font list belongs to the caller, who has to delete it.
      delete dlg.m_pProofFonts;
    }
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.boxes().empty()) << c.what;
    } else {
      ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
      // Looks for a part of the message only, so the missing file case needs no more than the
      // quoted path.
      EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << c.what << ": " << boxes.boxes()[0].text;
    }
  }
}

TEST_F(ProofTextDlgTest, MissingLayoutFileKeepsTheDialogOpen) {
  LayoutTable::s_overridePath = ScratchDir() + "/no_such.cha";
  orl::MessageBoxRecorder boxes;
  CProofTextDlg dlg;
  dlg.m_nTextMode = 0;
  dlg.m_nTextSource = 1;
  // The text itself is valid, so the missing table is the only reason left for the dialog to
  // refuse OK.
  dlg.m_strEditText = "AB";
  EXPECT_EQ(Run(dlg, {}, true), IDCANCEL);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Character mapping file " + ScratchDir() + "/no_such.cha can not be found ");
  EXPECT_EQ(dlg.m_nCount, 0);
}

TEST_F(ProofTextDlgTest, FiveFontsDisableAddFontAndTextModeTwoNeedsNoText) {
  CStringArray fonts;
  // Four fonts leave room for exactly one more, so a single click on the add button reaches the
  // limit.
  for (int i = 0; i < 4; ++i) fonts.Add(CString(("/fonts/f" + std::to_string(i) + ".be").c_str()));
  ScriptedFileDialogs files({FileDialogAnswer{true, {"/fonts/fifth.be"}, 1}});
  CProofTextDlg dlg;
  dlg.m_pProofFonts = &fonts;
  dlg.m_nTextMode = 1;
  dlg.m_nTextSource = 1;
  dlg.m_strEditText = "7";
  const int r = Run(dlg, [&](DialogDriver& d) {
    EXPECT_TRUE(d.Enabled(1052));
    EXPECT_FALSE(d.Enabled(1047)) << "typed text: the file controls are off";
    EXPECT_TRUE(d.Enabled(1165));
    d.Click(1052);
    orl::gui::test::Pump();
    EXPECT_EQ(dlg.m_fontList.GetCount(), 5);
    EXPECT_FALSE(d.Enabled(1052)) << "five fonts";
    // Removing the first font moves the others up, so the one added last ends at index 3, where it
    // is looked for after OK.
    dlg.m_fontList.SetSel(0, TRUE);
    d.Click(1053);
    EXPECT_EQ(dlg.m_fontList.GetCount(), 4);
    EXPECT_TRUE(d.Enabled(1052));
    d.Click(1046);  // Text File
    EXPECT_TRUE(d.Enabled(1047));
    EXPECT_TRUE(d.Enabled(1048));
    EXPECT_FALSE(d.Enabled(1165));
    // Goes back to the typed text, so that OK converts the "7" and doesn't look for a text file
    // that was never named.
    d.Click(1049);
  });
  ASSERT_EQ(r, IDOK);
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(files.Asked()[0].filters.at(0).first, "BE Files (*.be)");
  // The dialog hands back a new list instead of changing the one it was given, which is a local
  // object here and must not be deleted.
  ASSERT_NE(dlg.m_pProofFonts, &fonts);
  ASSERT_EQ(dlg.m_pProofFonts->GetSize(), 4);
  EXPECT_EQ(dlg.m_pProofFonts->GetAt(3).str(), "/fonts/fifth.be");
  delete dlg.m_pProofFonts;

  orl::MessageBoxRecorder boxes;
  CProofTextDlg all;
  // Mode 2 takes no text at all: the controls listed are off, and OK is accepted with a count of 0
  // and no message, where mode 1 would report "No text for proof".
  all.m_nTextMode = 2;
  EXPECT_EQ(Run(all, [&](DialogDriver& d) {
              for (int id : {1046, 1049, 1047, 1048, 1165, 1052, 1053, 1051}) EXPECT_FALSE(d.Enabled(id)) << id;
            }),
            IDOK);
  EXPECT_EQ(all.m_nCount, 0);
  EXPECT_TRUE(boxes.boxes().empty());
  // A list is handed over even though the dialog was given none, so it is deleted here too.
  delete all.m_pProofFonts;
}

TEST_F(ProofTextDlgTest, Picture) {
  CStringArray fonts;
  fonts.Add(CString("/fonts/lmr10.be"));
  CProofTextDlg dlg;
  dlg.m_pProofFonts = &fonts;
  dlg.m_nTextMode = 0;
  dlg.m_nTextSource = 1;
  dlg.m_strEditText = "AV";
  // Calls RunModal directly because OK is never pressed: no number buffer is needed, and after the
  // cancel there is no new list to delete.
  RunModal(dlg, [&](DialogDriver& d) {
    EXPECT_TRUE(d.SavePng(std::string(ORL_BINARY_DIR) + "/glimret_dlg_152.png"));
    d.Click(IDCANCEL);
  });
}

}  // namespace
}  // namespace glimret::test
