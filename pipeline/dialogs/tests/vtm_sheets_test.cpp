// The font information sheet: loading and storing every control, values no
// list item stands for, Apply writing the VTM and PAR files, the Macintosh
// file name, the path buttons and refused input.
#include "pipeline/dialogs/vtm_sheets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QVariant>
#include <QWidget>

#include "outside/tesmor/tesmor.h"
#include "pipeline/dialogs/tests/dialogs_test_util.h"
#include "platform/core/msgbox.h"

namespace {

using orl::gui::test::DialogDriver;

// These tests load a FontInfoRecord into the font information sheet, run the sheet modally through
// a DialogDriver and then compare the record, or the VTM and PAR files, with what was expected.
// Controls are read while the sheet is open and judged after it closes. Pages are addressed by
// index, 0 for Common to 6 for PAR, and are made active before their controls are used. Sel gives
// -2 when the control is missing or is not a list, which keeps that apart from -1, a list with
// nothing selected.
int Sel(CWnd& page, int id) {
  auto* c = dynamic_cast<CComboBox*>(page.GetDlgItem(id));
  return c ? c->GetCurSel() : -2;
}

// Gives the selected item's text, or an empty string when the list is missing or has no selection.
std::string SelText(CWnd& page, int id) {
  auto* c = dynamic_cast<CComboBox*>(page.GetDlgItem(id));
  std::string t;
  if (c && c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), t);
  return t;
}

// Takes the record by value and hands back the copy with its own file paths. Old files of those
// names are removed, so a file found afterwards was written by the test itself.
FontInfoRecord with_files(FontInfoRecord r, const std::string& stem) {
  r.VtmPath = dialogs_scratch(stem + ".vtm");
  r.ParPath = dialogs_scratch(stem + ".par");
  ::unlink(r.VtmPath.GetString());
  ::unlink(r.ParPath.GetString());
  return r;
}

// Used in the names of the saved pictures only. The order follows the page indices.
const char* const kPageNames[7] = {"common", "type1", "ttf1", "ttf2", "ttf3", "macintosh", "par"};

TEST(VTMSheets, LoadAndStoreEveryControl) {
  init_dialogs();
  // The odd record's values must differ from those of the plain one used for reading back, or a
  // field that was never stored could pass unnoticed.
  FontInfoRecord r = with_files(odd_record(), "roundtrip");
  VTMSheets sheet;
  sheet.LoadFromRecord(&r);
  std::vector<std::string> tabs;
  std::string caption, pcWeight, macStyle, width, subclass, subfamily, panose1, comment;
  bool helpHidden = false, macKind1 = false, vtt = false, bodyReadOnly = false;
  int result = orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
    caption = d.Window().GetWindowText();
    helpHidden = !d.Visible(IDHELP);
    for (int i = 0; i < 7; ++i) {
      // ASSERT_TRUE leaves only the callback when it fails, not the test, as it returns from the
      // function it stands in.
      ASSERT_TRUE(sheet.SetActivePage(i));
      tabs.push_back(sheet.GetPage(i)->GetCaption());
      d.SavePng(dialogs_png(std::string("sheet_") + kPageNames[i] + ".png"));
    }
    pcWeight = SelText(sheet.m_Common, 1136);
    macStyle = SelText(sheet.m_Common, 1135);
    // A missing property gives a null QVariant, so a control without readOnly counts as editable.
    bodyReadOnly = !DialogDriver(sheet.m_Common).Control(1017)->property("readOnly").isNull() &&
                   DialogDriver(sheet.m_Common).Control(1017)->property("readOnly").toBool();
    comment = DialogDriver(sheet.m_Type1).Text(1116);
    subfamily = SelText(sheet.m_Names, 1134);
    width = SelText(sheet.m_Os2, 1137);
    subclass = SelText(sheet.m_Os2, 1139);
    panose1 = SelText(sheet.m_Os2, 1141);
    macKind1 = DialogDriver(sheet.m_Mac).Checked(1161);
    vtt = DialogDriver(sheet.m_Spacing).Checked(1133);
    d.Click(IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(caption, "Advanced: view/change VTM and PAR file entries");
  EXPECT_TRUE(helpHidden);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Common", "Type 1", "TTF/OTF (1)", "TTF/OTF (2)", "TTF/OTF (3)",
                                            "Macintosh", "PAR"}));
  // Weights are stored from 1, so 7 is item 6 of the list.
  EXPECT_EQ(pcWeight, "bold");  // PCWeight 7
  EXPECT_EQ(macStyle, "Bold Italic");
  EXPECT_TRUE(bodyReadOnly);
  EXPECT_EQ(comment, "first\r\nsecond");
  EXPECT_EQ(subfamily, "Bold Italic");
  EXPECT_EQ(width, "Condensed");  // WidthClass 3
  // Only the list for class 8, Sans Serifs, has this text, so the sub-classes were filled for the
  // loaded class and not from the generic list.
  EXPECT_EQ(subclass, "09: Typewriter Gothic");
  EXPECT_EQ(panose1, "Cove");  // serif style 2
  EXPECT_TRUE(macKind1);
  EXPECT_TRUE(vtt);

  // Starts from other values, so that the comparison shows every field listed by sheet_fields was
  // stored by the sheet.
  FontInfoRecord back = plain_record();
  sheet.StoreToRecord(&back);
  EXPECT_EQ(sheet_fields(back), sheet_fields(odd_record()));
  EXPECT_EQ(back.MacFileName, CString("CorviBolIta"));
  // Position -133 and thickness 53: -133 + 26.5 rounds away from zero.
  EXPECT_EQ(back.UnderlineOffset, -107);
  EXPECT_EQ(back.UnderlineWidth, 53);
  // The record the sheet was loaded from holds the same after OK's Apply.
  EXPECT_EQ(sheet_fields(r), sheet_fields(odd_record()));
}

TEST(VTMSheets, ValuesNoControlStandsForAreKept) {
  init_dialogs();
  FontInfoRecord r = with_files(odd_record(), "outside");
  // Each value lies outside its list or button group: weight 12 would be item 11 of 9, width 0
  // would be item -1, class 20 is past the 15 classes, and sub-class 17 is past the 16 entries.
  r.SubfamilyName = "Demi Condensed";  // as read from a VTM file
  r.PCWeight = 12;
  r.MacStyle = 5;
  r.CodePageKind = 7;
  r.WidthClass = 0;
  r.FamilyClass[0] = 20;
  r.FamilyClass[1] = 17;
  // Digit 3 belongs to control 1140 + 3 = 1143, whose list has 10 items.
  r.Panose[3] = 40;
  r.HintingMode = -3;
  VTMSheets sheet;
  sheet.LoadFromRecord(&r);
  std::vector<int> sels;
  bool anyRadio = true;
  std::string subclass0;
  orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
    // Visits each page, so that all seven have shown their values and take part in Apply.
    for (int i = 0; i < 7; ++i) sheet.SetActivePage(i);
    sels = {Sel(sheet.m_Common, 1136), Sel(sheet.m_Common, 1135), Sel(sheet.m_Names, 1134),
            Sel(sheet.m_Os2, 1137),    Sel(sheet.m_Os2, 1138),    Sel(sheet.m_Os2, 1139),
            Sel(sheet.m_Os2, 1143)};
    // A class out of range lists the generic sub-classes.
    auto* sub = dynamic_cast<CComboBox*>(sheet.m_Os2.GetDlgItem(1139));
    if (sub) sub->GetLBText(0, subclass0);
    DialogDriver mac(sheet.m_Mac), par(sheet.m_Spacing);
    anyRadio = mac.Checked(1160) || mac.Checked(1161) || mac.Checked(1162) || mac.Checked(1174) ||
               par.Checked(1131) || par.Checked(1132) || par.Checked(1133);
    // Marks the page as changed, so that there is something to apply although no control was
    // touched.
    sheet.m_Common.SetModified();
    d.Click(ID_APPLY_NOW);
    d.Click(IDOK);
  });
  // All seven lists show no selection. Had one fallen back to its first item, Apply would have
  // overwritten the odd value.
  EXPECT_EQ(sels, std::vector<int>(7, -1));
  EXPECT_EQ(subclass0, "00: No Classification");
  EXPECT_FALSE(anyRadio);
  EXPECT_EQ(r.SubfamilyName, CString("Demi Condensed"));
  EXPECT_EQ(r.PCWeight, 12);
  EXPECT_EQ(r.MacStyle, 5);
  EXPECT_EQ(r.CodePageKind, 7);
  EXPECT_EQ(r.WidthClass, 0);
  EXPECT_EQ(r.FamilyClass[0], 20);
  EXPECT_EQ(r.FamilyClass[1], 17);
  EXPECT_EQ(r.Panose[3], 40);
  EXPECT_EQ(r.HintingMode, -3);
}

TEST(VTMSheets, ListChoicesAndClassChange) {
  init_dialogs();
  FontInfoRecord r = with_files(plain_record(), "lists");
  // Width classes count from 1, so 5 is item 4, "Medium (normal)".
  r.WidthClass = 5;
  r.FamilyClass[0] = 1;
  // A sub-class other than 0, so that the reset caused by the change of class can be seen.
  r.FamilyClass[1] = 4;
  VTMSheets sheet;
  sheet.LoadFromRecord(&r);
  std::string widthShown, subAfter;
  std::vector<std::string> sans;
  bool modified = false;
  orl::gui::test::RunModal(sheet, [&](DialogDriver&) {
    sheet.SetActivePage(3);
    DialogDriver p(sheet.m_Os2);
    widthShown = SelText(sheet.m_Os2, 1137);
    p.SelectString(1137, "Expanded");
    // Changing the class refills list 1139 and sets its selection back to item 0.
    p.SelectString(1138, "08: Sans Serifs");
    modified = sheet.m_Os2.IsModified();
    subAfter = SelText(sheet.m_Os2, 1139);
    auto* sub = dynamic_cast<CComboBox*>(sheet.m_Os2.GetDlgItem(1139));
    for (int i = 0; sub && i < sub->GetCount(); ++i) {
      std::string t;
      sub->GetLBText(i, t);
      sans.push_back(t);
    }
    sheet.SetActivePage(0);
    DialogDriver(sheet.m_Common).SelectString(1136, "thin");
    DialogDriver(sheet.m_Common).SelectString(1135, "Italic");
    sheet.SetActivePage(2);
    DialogDriver(sheet.m_Names).SelectString(1134, "Bold");
    // Sends the command straight to the sheet instead of clicking the button through the driver.
    sheet.SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(widthShown, "Medium (normal)");
  EXPECT_TRUE(modified);
  // "Expanded" is item 6, stored as 7 because the numbering starts at 1.
  EXPECT_EQ(r.WidthClass, 7);
  EXPECT_EQ(r.FamilyClass[0], 8);
  EXPECT_EQ(r.FamilyClass[1], 0);
  EXPECT_EQ(subAfter, "00: No Classification");
  ASSERT_EQ(sans.size(), 16u);
  EXPECT_EQ(sans[1], "01: IBM Neo-grotesque Gothic");
  EXPECT_EQ(sans[6], "06: Modified Neo-grotesque Gothic");
  EXPECT_EQ(sans[7], "07: (reserved)");
  EXPECT_EQ(sans[9], "09: Typewriter Gothic");
  EXPECT_EQ(sans[10], "10: Matrix");
  EXPECT_EQ(sans[15], "15: Miscallaneous");
  // "thin" is item 0 and is stored as 1, while the Macintosh style is stored as the item index
  // itself.
  EXPECT_EQ(r.PCWeight, 1);
  EXPECT_EQ(r.MacStyle, 2);
  // This list is stored as text, not as a number.
  EXPECT_EQ(r.SubfamilyName, CString("Bold"));
}

TEST(VTMSheets, ListTables) {
  // The PANOSE lists begin with "Any" and "No Fit" and have the lengths of
  // the PANOSE 1.0 Latin text digits; the classes read as the OS/2 table
  // numbers them.
  const int counts[10] = {6, 16, 12, 10, 10, 9, 12, 16, 14, 8};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(vtm_lists::kPanoseCount[i], counts[i]);
    EXPECT_STREQ(vtm_lists::kPanose[i][0], "Any");
    EXPECT_STREQ(vtm_lists::kPanose[i][1], "No Fit");
  }
  EXPECT_STREQ(vtm_lists::kFamilyClasses[0], "00: No classification");
  EXPECT_STREQ(vtm_lists::kFamilyClasses[1], "01: OldStyle Serifs");
  EXPECT_STREQ(vtm_lists::kFamilyClasses[8], "08: Sans Serifs");
  EXPECT_STREQ(vtm_lists::kFamilyClasses[12], "12: Symbolic");
  for (int c : {6, 11, 13, 14}) EXPECT_NE(std::string(vtm_lists::kFamilyClasses[c]).find("(reserved)"), std::string::npos);
  // Runs from -1 to 15 to take in numbers below and above the 15 classes. SubClasses must give 16
  // entries for these as well.
  for (int c = -1; c <= 15; ++c) {
    const char* const* sub = vtm_lists::SubClasses(c);
    EXPECT_STREQ(sub[0], "00: No Classification") << c;
    EXPECT_STREQ(sub[15], "15: Miscallaneous") << c;
    // The two digits at the start of each text must equal its position, since the position is what
    // gets stored as the sub-class.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(std::string(sub[i]).substr(0, 2), (i < 10 ? "0" : "") + std::to_string(i));
  }
  // Class 6 is reserved and has no list of its own, so it gets the generic one.
  EXPECT_STREQ(vtm_lists::SubClasses(6)[3], "03: (reserved)");
}

TEST(VTMSheets, ApplyWritesEveryPageToVtmAndPar) {
  init_dialogs();
  FontInfoRecord r = with_files(odd_record(), "apply");
  r.Comment = "";
  VTMSheets sheet;
  sheet.LoadFromRecord(&r);
  bool applyBefore = true, applyAfter = true, stillOpen = false;
  std::string macName;
  orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
    applyBefore = d.Enabled(ID_APPLY_NOW);
    DialogDriver common(sheet.m_Common);
    // Typing marks the page as changed, which is what enables Apply.
    common.SetText(1065, "Serifa-Light");
    common.SetText(1015, "-200");
    sheet.SetActivePage(1);
    sheet.m_Type1.GetDlgItem(1116)->SetWindowText("line one\r\nline two");
    sheet.m_Type1.SetModified();
    // The Macintosh page shows the name of the font name just typed.
    sheet.SetActivePage(5);
    // The Macintosh name is built from the name variable, not from the edit control, so leaving
    // the Common page must already have taken the typed text. "Serifa-Light" gives "Serif" and
    // "Lig".
    macName = DialogDriver(sheet.m_Mac).Text(1151);
    d.Click(ID_APPLY_NOW);
    applyAfter = d.Enabled(ID_APPLY_NOW);
    stillOpen = sheet.m_hWnd != nullptr;
    // Cancel can drop only what was typed after the last Apply.
    d.Click(IDCANCEL);
  });
  EXPECT_FALSE(applyBefore);
  EXPECT_FALSE(applyAfter);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(macName, "SerifLig");
  // Cancel after Apply: the record holds what Apply stored.
  EXPECT_EQ(r.FontName, CString("Serifa-Light"));
  EXPECT_EQ(r.MacFileName, CString("SerifLig"));

  const std::string vtm = read_text(r.VtmPath.str());
  // The comment goes into the file as one Comment entry for each line.
  EXPECT_NE(vtm.find("Comment line one\n"), std::string::npos) << vtm;
  EXPECT_NE(vtm.find("Comment line two\n"), std::string::npos) << vtm;
  FontInfoRecord back = plain_record();
  ASSERT_EQ(back.ReadVtm(r.VtmPath.GetString()), 0);
  ASSERT_EQ(back.ReadPar(r.ParPath.GetString()), 0);
  FontInfoRecord want = odd_record();
  want.FontName = "Serifa-Light";
  want.UnderlinePosition = -200;
  // Reading back ends each line with CR LF, the last one too, though the text typed had none
  // there.
  want.Comment = "line one\r\nline two\r\n";
  // The pages never shown (TTF/OTF and PAR) reach the files with the
  // record's values, the hidden kerning limit and table number included.
  for (const char* f : {"FontName=", "UnderlinePosition=", "TypoAscender=", "VendID=", "WidthClass=",
                        "FeatureFile=", "Subroutinize=", "FondID=", "KerningLimit=", "SpacingTableNumber=",
                        "MaxBezierDeviation=", "HintingMode=", "CutInHorizontal="}) {
    std::string a, b;
    // rfind with position 0 asks only whether the string starts with the field's name.
    for (const std::string& s : sheet_fields(back))
      if (s.rfind(f, 0) == 0) a = s;
    for (const std::string& s : sheet_fields(want))
      if (s.rfind(f, 0) == 0) b = s;
    EXPECT_EQ(a, b) << f;
  }
  EXPECT_EQ(back.Comment, want.Comment);
}

TEST(VTMSheets, WithoutRecordWritesNothing) {
  init_dialogs();
  const std::string vtm = dialogs_scratch("norecord.vtm");
  ::unlink(vtm.c_str());
  VTMSheets sheet;
  // With no record the page variables keep the values they were built with, and the texts below
  // are those defaults.
  sheet.LoadFromRecord(nullptr);
  std::string version, copyright, weight, fondDescender;
  int result = orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
    DialogDriver common(sheet.m_Common);
    version = common.Text(1009);
    copyright = common.Text(1011);
    weight = SelText(sheet.m_Common, 1136);
    sheet.SetActivePage(5);
    fondDescender = DialogDriver(sheet.m_Mac).Text(1153);
    sheet.m_Common.SetModified();
    d.Click(IDOK);
  });
  // Having nothing to save counts as success, so OK closes the sheet.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(version, "001.005");
  EXPECT_EQ(copyright, "Generated by TVX Puvik");
  EXPECT_EQ(weight, "normal");
  EXPECT_EQ(fondDescender, "-1");
  EXPECT_EQ(sheet.GetRecord(), nullptr);
  EXPECT_NE(::access(vtm.c_str(), F_OK), 0);
}

TEST(VTMSheets, PathButtons) {
  init_dialogs();
  FontInfoRecord r = with_files(plain_record(), "buttons");
  r.Type1IconFile = "/icons/t1.rsrc";
  r.KerningSource = "";
  VTMSheets sheet;
  sheet.LoadFromRecord(&r);
  const std::string chosen = dialogs_scratch("kern.afm");
  // One scripted answer for two browses: the first chooses kern.afm, and the second finds no
  // answer left and counts as cancelled.
  orl::gui::test::ScriptedFileDialogs files({{true, {chosen}, 1}});
  std::string standard, fondName, icon, kern, kernAfterCancel;
  bool modifiedByNone = true, modifiedMac = false, modifiedKern = false;
  orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
    sheet.SetActivePage(4);
    DialogDriver ot(sheet.m_OpenType);
    ot.Click(1146);
    standard = ot.Text(1143);
    ot.Click(1145);
    EXPECT_EQ(ot.Text(1143), "");
    // "None" on an empty field changes nothing.
    sheet.SetActivePage(6);
    DialogDriver par(sheet.m_Spacing);
    par.Click(1136);
    // Read before the next click, because the browse that follows does mark the page.
    modifiedByNone = sheet.m_Spacing.IsModified();
    par.Click(1135);  // answered with kern.afm
    kern = par.Text(1134);
    modifiedKern = sheet.m_Spacing.IsModified();
    par.Click(1135);  // cancelled
    kernAfterCancel = par.Text(1134);
    // Text typed into another field stays when a button is pressed.
    sheet.SetActivePage(5);
    DialogDriver mac(sheet.m_Mac);
    mac.SetText(1150, "Typed Fond");
    // Typing has just marked the page. Clearing the mark shows that the button sets it again by
    // itself.
    sheet.m_Mac.SetModified(FALSE);
    // Clearing the icon path shows all variables of the page again, so the typed FOND name
    // survives only if it was read from its control first.
    mac.Click(1157);
    fondName = mac.Text(1150);
    icon = mac.Text(1148);
    modifiedMac = sheet.m_Mac.IsModified();
    d.Click(IDOK);
  });
  EXPECT_EQ(standard, Tesmor::GetExePath("features.txt").str());
  EXPECT_FALSE(modifiedByNone);
  EXPECT_EQ(kern, chosen);
  EXPECT_TRUE(modifiedKern);
  EXPECT_EQ(kernAfterCancel, chosen);
  EXPECT_EQ(fondName, "Typed Fond");
  EXPECT_EQ(icon, "");
  EXPECT_TRUE(modifiedMac);
  // Both browses asked, the cancelled one included.
  ASSERT_EQ(files.Asked().size(), 2u);
  const auto& filters = files.Asked()[0].filters;
  ASSERT_GE(filters.size(), 4u);
  EXPECT_EQ(filters[0].first, "All Metrics Files (*.afm, *.tfm, *,fea)");
  EXPECT_EQ(filters[3].first, "OpenType style Feature Files (*.fea)");
  // The standard path was set and then removed before OK, so nothing of it reaches the record.
  EXPECT_EQ(r.FeatureFile, CString(""));
  EXPECT_EQ(r.KerningSource, CString(chosen));
  EXPECT_EQ(r.Type1IconFile, CString(""));
  EXPECT_EQ(r.FondName, CString("Typed Fond"));
}

TEST(VTMSheets, RefusedInputLeavesRecordAndFiles) {
  init_dialogs();
  // Each case breaks one field. The third puts the 28 letters into the record beforehand, because
  // the field would not let that many be typed.
  struct Case {
    int page, id;
    const char* text;
    const char* message;
    bool loaded;  // the record holds the text (typing stops at the field's limit)
  } cases[] = {
      {0, 1015, "12a", "Please enter an integer.", false},         // not a number
      {1, 1126, "-5", "Please enter a positive integer.", false},  // negative unsigned
      {0, 1065, "ABCDEFGHIJKLMNOPQRSTUVWXYZab", "Please enter no more than 27 characters.", true},  // 28
      {6, 1033, "fast", "Please enter a number.", false},          // not a real
  };
  for (const Case& c : cases) {
    FontInfoRecord r = with_files(odd_record(), "refused");
    if (c.loaded) r.FontName = c.text;
    // Taken after the long name is set, so the record is compared with what was really loaded.
    const std::vector<std::string> before = sheet_fields(r);
    VTMSheets sheet;
    sheet.LoadFromRecord(&r);
    orl::MessageBoxRecorder boxes({IDOK});
    bool stayed = false;
    orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
      sheet.SetActivePage(c.page);
      if (!c.loaded) DialogDriver(*sheet.GetPage(c.page)).SetText(c.id, c.text);
      d.Click(IDOK);
      // The sheet must stay open on the page that holds the refused field.
      stayed = sheet.m_hWnd != nullptr && sheet.GetActiveIndex() == c.page;
      d.Click(IDCANCEL);
    });
    EXPECT_TRUE(stayed) << c.text;
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.text;
    EXPECT_EQ(boxes.boxes()[0].text, c.message);
    EXPECT_EQ(sheet_fields(r), before) << c.text;
    // with_files removed the file, so finding it here would mean that something was saved in spite
    // of the refusal.
    EXPECT_NE(::access(r.VtmPath.GetString(), F_OK), 0) << c.text;
  }
}

TEST(VTMSheets, UnwritableFileIsNamedAndSheetStays) {
  init_dialogs();
  FontInfoRecord r = plain_record();
  // The directory does not exist, so opening the VTM file for writing fails.
  r.VtmPath = dialogs_scratch("no-such-dir/font.vtm");
  r.ParPath = dialogs_scratch("no-such-dir/font.par");
  VTMSheets sheet;
  sheet.LoadFromRecord(&r);
  orl::MessageBoxRecorder boxes({IDOK});
  bool stayed = false;
  orl::gui::test::RunModal(sheet, [&](DialogDriver& d) {
    d.Click(IDOK);
    stayed = sheet.m_hWnd != nullptr;
    d.Click(IDCANCEL);
  });
  EXPECT_TRUE(stayed);
  // Neither path can be written, yet only one box appears: after the VTM file fails the PAR file
  // is not tried.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(r.VtmPath.str()), std::string::npos);
}

}  // namespace
