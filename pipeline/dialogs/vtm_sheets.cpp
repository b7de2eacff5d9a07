// The font information property sheet and its pages (vtm_sheets.h).
#include "pipeline/dialogs/vtm_sheets.h"

#include <cmath>
#include <climits>
#include <type_traits>

#include "fontfiles/mac_names.h"
#include "outside/tesmor/dialog_items.h"
#include "outside/tesmor/tesmor.h"
#include "pipeline/dialogs/font_info_dialogs.h"
#include "platform/core/msgbox.h"
#include "platform/gui/controls.h"

// ------------------------------------------------------------ list texts
namespace vtm_lists {

// Holds the list texts, the exchange rules and the seven pages of the font information sheet.
// LoadFromRecord copies a record into the page variables, each page's DoDataExchange moves them to
// and from its controls, and applying a page calls ApplyAndSave, which stores all pages in the
// record and writes the VTM and PAR files. The pages share the record and the derived Macintosh
// name through m_pSheets. In the lists an item's position stands for the stored number, so texts
// must not be sorted or left out; here the index is the family class.
const char* const kFamilyClasses[15] = {
    "00: No classification", "01: OldStyle Serifs", "02: Transitional Serifs", "03: Modern Serifs",
    "04: Clarendon Serifs",  "05: Slab Serifs",     "06: (reserved)",          "07: Freeform Serifs",
    "08: Sans Serifs",       "09: Ornamentals",     "10: Scripts",             "11: (reserved)",
    "12: Symbolic",          "13: (reserved)",      "14: (reserved)"};

namespace {

// The IBM font sub-classes of the OpenType OS/2 table, per class.
#define R(n) #n ": (reserved)"
// The list for a class without sub-classes of its own. R turns its argument into text as written,
// so R(01) gives "01: (reserved)" with the leading zero kept. This table and the per-class ones
// below have 16 entries each, and the index is the sub-class number.
const char* const kGeneric[16] = {"00: No Classification", R(01), R(02), R(03), R(04), R(05), R(06), R(07),
                                  R(08), R(09), R(10), R(11), R(12), R(13), R(14), "15: Miscallaneous"};
const char* const kOldStyle[16] = {"00: No Classification", "01: IBM Rounded Legibility", "02: Garalde",
                                   "03: Venetian", "04: Modified Venetian", "05: Dutch Modern",
                                   "06: Dutch Traditional", "07: Contemporary", "08: Calligraphic", R(09), R(10),
                                   R(11), R(12), R(13), R(14), "15: Miscallaneous"};
const char* const kTransitional[16] = {"00: No Classification", "01: Direct Line", "02: Script", R(03), R(04),
                                       R(05), R(06), R(07), R(08), R(09), R(10), R(11), R(12), R(13), R(14),
                                       "15: Miscallaneous"};
const char* const kModern[16] = {"00: No Classification", "01: Italian", "02: Script", R(03), R(04), R(05),
                                 R(06), R(07), R(08), R(09), R(10), R(11), R(12), R(13), R(14),
                                 "15: Miscallaneous"};
const char* const kClarendon[16] = {"00: No Classification", "01: Clarendon", "02: Modern", "03: Traditional",
                                    "04: Newspaper", "05: Stub Serif", "06: Monotone", "07: Typewriter", R(08),
                                    R(09), R(10), R(11), R(12), R(13), R(14), "15: Miscallaneous"};
const char* const kSlab[16] = {"00: No Classification", "01: Monotone", "02: Humanist", "03: Geometric",
                               "04: Swiss", "05: Typewriter", R(06), R(07), R(08), R(09), R(10), R(11), R(12),
                               R(13), R(14), "15: Miscallaneous"};
const char* const kFreeform[16] = {"00: No Classification", "01: Modern", R(02), R(03), R(04), R(05), R(06),
                                   R(07), R(08), R(09), R(10), R(11), R(12), R(13), R(14), "15: Miscallaneous"};
const char* const kSans[16] = {"00: No Classification", "01: IBM Neo-grotesque Gothic", "02: Humanist",
                               "03: Low-x Round Geometric", "04: High-x Round Geometric",
                               "05: Neo-grotesque Gothic", "06: Modified Neo-grotesque Gothic", R(07), R(08),
                               "09: Typewriter Gothic", "10: Matrix", R(11), R(12), R(13), R(14),
                               "15: Miscallaneous"};
const char* const kOrnamental[16] = {"00: No Classification", "01: Engraver", "02: Black Letter",
                                     "03: Decorative", "04: Three Dimensional", R(05), R(06), R(07), R(08), R(09),
                                     R(10), R(11), R(12), R(13), R(14), "15: Miscallaneous"};
const char* const kScripts[16] = {"00: No Classification", "01: Uncial", "02: Brush Joined", "03: Formal Joined",
                                  "04: Monotone Joined", "05: Calligraphic", "06: Brush Unjoined",
                                  "07: Formal Unjoined", "08: Monotone Unjoined", R(09), R(10), R(11), R(12),
                                  R(13), R(14), "15: Miscallaneous"};
// Numbers without a meaning in this class keep a reserved entry, so that "03: Mixed Serif" stays
// at index 3.
const char* const kSymbolic[16] = {"00: No Classification", R(01), R(02), "03: Mixed Serif", R(04), R(05),
                                   "06: Oldstyle Serif", "07: Neo-grotesque Sans Serif", R(08), R(09), R(10),
                                   R(11), R(12), R(13), R(14), "15: Miscallaneous"};
#undef R

// The values of the PANOSE 1.0 digits for Latin text, in value order.
const char* const kFamilyKind[] = {"Any", "No Fit", "Text and Display", "Script", "Decorative", "Pictorial"};
// As in the other PANOSE lists, the index is the digit's value: 2 is "Cove".
const char* const kSerifStyle[] = {"Any",        "No Fit",      "Cove",      "Obtuse Cove", "Square Cove",
                                   "Obtuse Square Cove", "Square", "Thin",    "Bone",        "Exaggerated",
                                   "Triangle",   "Normal Sans", "Obtuse Sans", "Perp Sans", "Flared", "Rounded"};
const char* const kWeight[] = {"Any", "No Fit", "Very Light", "Light", "Thin",  "Book",
                               "Medium", "Demi", "Bold",      "Heavy", "Black", "Nord"};
const char* const kProportion[] = {"Any",      "No Fit",    "Old Style",     "Modern",         "Even Width",
                                   "Expanded", "Condensed", "Very Expanded", "Very Condensed", "Monospaced"};
const char* const kContrast[] = {"Any",        "No Fit", "None",        "Very Low", "Low",
                                 "Medium Low", "Medium", "Medium High", "High",     "Very High"};
const char* const kStroke[] = {"Any",           "No Fit",           "Gradual/Diagonal", "Gradual/Transitional",
                               "Gradual/Vertical", "Gradual/Horizontal", "Rapid/Vertical", "Rapid/Horizontal",
                               "Instant/Vertical"};
const char* const kArmStyle[] = {"Any",
                                 "No Fit",
                                 "Straight Arms/Horizontal",
                                 "Straight Arms/Wedge",
                                 "Straight Arms/Vertical",
                                 "Straight Arms/Single Serif",
                                 "Straight Arms/Double Serif",
                                 "Non-Straight Arms/Horizontal",
                                 "Non-Straight Arms/Wedge",
                                 "Non-Straight Arms/Vertical",
                                 "Non-Straight Arms/Single Serif",
                                 "Non-Straight Arms/Double Serif"};
const char* const kLetterform[] = {"Any",            "No Fit",          "Normal/Contact",   "Normal/Weighted",
                                   "Normal/Boxed",   "Normal/Flattened", "Normal/Rounded",  "Normal/Off Center",
                                   "Normal/Square",  "Oblique/Contact", "Oblique/Weighted", "Oblique/Boxed",
                                   "Oblique/Flattened", "Oblique/Rounded", "Oblique/Off Center", "Oblique/Square"};
const char* const kMidline[] = {"Any",              "No Fit",          "Standard/Trimmed", "Standard/Pointed",
                                "Standard/Serifed", "High/Trimmed",    "High/Pointed",     "High/Serifed",
                                "Constant/Trimmed", "Constant/Pointed", "Constant/Serifed", "Low/Trimmed",
                                "Low/Pointed",      "Low/Serifed"};
const char* const kXHeight[] = {"Any",            "No Fit",         "Constant/Small", "Constant/Standard",
                                "Constant/Large", "Ducking/Small",  "Ducking/Standard", "Ducking/Large"};

}  // namespace

// Gives the 16 texts for a class and never a null pointer. The reserved classes 6, 11, 13 and 14,
// class 0 and numbers out of range, such as 20 read from a file, get the generic list. Callers
// rely on the length of 16.
const char* const* SubClasses(int c) {
  switch (c) {
    case 1: return kOldStyle;
    case 2: return kTransitional;
    case 3: return kModern;
    case 4: return kClarendon;
    case 5: return kSlab;
    case 7: return kFreeform;
    case 8: return kSans;
    case 9: return kOrnamental;
    case 10: return kScripts;
    case 12: return kSymbolic;
    default: return kGeneric;
  }
}

// Ordered by PANOSE digit: entry i belongs to m_Panose[i] and to control 1140 + i.
const char* const* const kPanose[10] = {kFamilyKind, kSerifStyle, kWeight,     kProportion, kContrast,
                                        kStroke,     kArmStyle,   kLetterform, kMidline,    kXHeight};
// The lengths of the lists in kPanose, which holds bare pointers and so cannot tell them. A count
// larger than its list would make Fill read past the end, so change both together.
const int kPanoseCount[10] = {6, 16, 12, 10, 10, 9, 12, 16, 14, 8};

}  // namespace vtm_lists

namespace {

// Used in two ways: the Common page stores the index, where 1 is bold, 2 is italic and 3 is both,
// and the names page stores the text itself.
const char* const kMacStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
// Stored numbers start at 1, so "thin" is 1, "normal" is 4 and "heavy" is 9.
const char* const kPCWeights[] = {"thin", "extra light", "light", "normal", "medium",
                                  "semi bold", "bold", "extra bold", "heavy"};
// Stored from 1 to 9, which makes "Medium (normal)" 5.
const char* const kWidthClasses[] = {"Ultra-condensed", "Extra-condensed", "Condensed",
                                     "Semi-condensed",  "Medium (normal)", "Semi-expanded",
                                     "Expanded",        "Extra-expanded",  "Ultra-expanded"};

// Null when the page has no such control or when it is not a list, so callers test the result.
CComboBox* Combo(CWnd* page, int id) { return dynamic_cast<CComboBox*>(page->GetDlgItem(id)); }

// Replaces the whole content, so it can be called again on a filled list without doubling its
// items. The selection goes with the old items, and the caller has to set it again.
void Fill(CWnd* page, int id, const char* const* items, int count) {
  if (CComboBox* c = Combo(page, id)) {
    c->ResetContent();
    for (int i = 0; i < count; ++i) c->AddString(items[i]);
  }
}

// A list whose selected index stands for value - offset. A value no item
// stands for shows no selection; with no selection the value is kept.
void DDX_ListValue(CDataExchange* dx, int id, int& value, int offset) {
  // After an earlier field has failed nothing more is exchanged, so the remaining variables keep
  // their values.
  if (dx->m_bFailed) return;
  CComboBox* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    const int sel = c->GetCurSel();
    // With offset 1, item 6 is stored as 7. No selection gives a negative index and leaves the
    // value alone.
    if (sel >= 0) value = sel + offset;
  } else {
    // Worked out in long long because the lowest int minus 1 would overflow an int.
    const long long i = static_cast<long long>(value) - offset;
    // Weight 12 with offset 1 asks for item 11 of 9, and width 0 for item -1. Both show no
    // selection.
    c->SetCurSel(i >= 0 && i < c->GetCount() ? static_cast<int>(i) : -1);
  }
}

// A list exchanged as the selected item's text; a text none of the items
// holds shows no selection and is kept.
void DDX_ListText(CDataExchange* dx, int id, CString& value) {
  // The same stop after a failed field as in DDX_ListValue.
  if (dx->m_bFailed) return;
  CComboBox* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    const int sel = c->GetCurSel();
    if (sel >= 0) {
      std::string text;
      c->GetLBText(sel, text);
      value = CString(text);
    }
  } else {
    // The search gives a negative index when no item matches, and that index clears the selection.
    c->SetCurSel(c->FindStringExact(-1, value.GetString()));
  }
}

// Radio buttons: an index no button stands for shows none checked; with
// none checked the value is kept.
void DDX_RadioValue(CDataExchange* dx, int id, int& value) {
  // DDX_Radio works on a copy, because with no button checked it yields -1 and would overwrite a
  // value such as 7 that no button stands for.
  int shown = value;
  DDX_Radio(dx, id, shown);
  if (dx->m_bSaveAndValidate && !dx->m_bFailed && shown >= 0) value = shown;
}

// std::round takes halves away from zero, so -106.5 becomes -107 and 12.5 becomes 13. Limits are
// checked before the cast, since converting a double outside the range of int is undefined.
int RoundHalfAway(double v) {
  const double r = std::round(v);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace

// ------------------------------------------------------------ VTMSheetPage
BOOL VTMSheetPage::OnApply() {
  // Reads and checks this page only. A refused field ends the apply here, before the record or the
  // files are touched.
  if (!UpdateData(TRUE)) return FALSE;
  // This saves the whole sheet, not just this page, so one OK can write the files several times as
  // pages are applied in turn. FALSE passes a failed write on and keeps the sheet open.
  if (m_pSheets && !m_pSheets->ApplyAndSave()) return FALSE;
  return CPropertyPage::OnApply();
}

// Only marks the page. The controls are not read here, so a number still being typed raises no
// message until the page is taken.
void VTMSheetPage::OnChange() { SetModified(TRUE); }

// Lets the user choose a file for a path field. The field must be a variable that this page's
// DoDataExchange handles, or the new path would not be shown. The two arrays are read in pairs and
// need count entries each.
void VTMSheetPage::BrowseInto(CString& field, int count, const CString* patterns, const CString* descriptions) {
  // Takes what has been typed first, because UpdateData(FALSE) below writes all variables back
  // over the controls. A refused field ends the browse before the file dialog opens.
  if (!UpdateData(TRUE)) return;
  CString dir, name, ext;
  // Only the folder of the present path is used, so that the dialog opens where the current file
  // lies.
  Tesmor::SplitPath(field.GetString(), dir, name, ext);
  CPathSelStandard chooser(this, 0, dir.GetString(), nullptr);
  CString chosen = chooser.OpenGetPath(dir.GetString(), count, patterns, descriptions);
  // An empty result means the dialog was cancelled. Field and modified mark stay as they are.
  if (chosen.IsEmpty()) return;
  field = chosen;
  UpdateData(FALSE);
  SetModified(TRUE);
}

// Empties a path field, reading the page first for the same reason as BrowseInto.
void VTMSheetPage::Clear(CString& field) {
  if (!UpdateData(TRUE)) return;
  // Tested after the read, so it judges the text now on screen. Clearing an empty field does not
  // mark the page as changed.
  if (field.IsEmpty()) return;
  field.Empty();
  UpdateData(FALSE);
  SetModified(TRUE);
}

// Puts a given path into the field and marks the page even when the same path was there before.
void VTMSheetPage::SetPath(CString& field, const CString& path) {
  if (!UpdateData(TRUE)) return;
  field = path;
  UpdateData(FALSE);
  SetModified(TRUE);
}

// ------------------------------------------------------------ Common
ORL_IMPLEMENT_DYNCREATE(CommonHeaderInfo, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(CommonHeaderInfo, CPropertyPage)
  ON_CONTROL_RANGE(EN_CHANGE, 1000, 1200, OnChangeId)
  ON_CONTROL_RANGE(CBN_SELCHANGE, 1000, 1200, OnChangeId)
  ON_CONTROL_RANGE(BN_CLICKED, 1000, 1200, OnChangeId)
END_MESSAGE_MAP()

CommonHeaderInfo::CommonHeaderInfo() : VTMSheetPage(kCommonPageId) {}

BOOL CommonHeaderInfo::OnInitDialog() {
  // The lists are filled before the base class runs, since that performs the first exchange and a
  // value cannot be selected in a list that is still empty.
  Fill(this, 1135, kMacStyles, 4);
  Fill(this, 1136, kPCWeights, 9);
  return CPropertyPage::OnInitDialog();
}

void CommonHeaderInfo::DoDataExchange(CDataExchange* dx) {
  // The body size is read back too, but it has no entry in EachField, so it never reaches the
  // record from here.
  DDX_Text(dx, 1017, m_Bodysize);
  DDX_Text(dx, 1065, m_FontName);
  // The field's limit would cut a longer name read from a file without a
  // word; such a name is shown whole and refused when the page is taken.
  if (dx->m_bSaveAndValidate || m_FontName.GetLength() <= 27) DDV_MaxChars(dx, m_FontName, 27);
  DDX_Text(dx, 1009, m_Version);
  DDX_Text(dx, 1011, m_Copyright);
  DDX_Text(dx, 1015, m_UnderlinePosition);
  DDX_Text(dx, 1016, m_UnderlineThickness);
  DDX_Text(dx, 1020, m_SubScript);
  DDX_Text(dx, 1023, m_SuperScript);
  DDX_Text(dx, 1021, m_SubScriptSize);
  DDX_Text(dx, 1024, m_SuperScriptSize);
  DDX_Text(dx, 1113, m_StrikeOutOffset);
  DDX_Text(dx, 1114, m_StrikeOutWidth);
  DDX_Check(dx, 1014, m_IsFixedPitch);
  // Offset 0: the style number is the item index.
  DDX_ListValue(dx, 1135, m_MacStyle, 0);
  // Offset 1: weights count from 1, so weight 7 selects item 6, "bold".
  DDX_ListValue(dx, 1136, m_PCWeight, 1);
}

// ------------------------------------------------------------ Type 1
ORL_IMPLEMENT_DYNCREATE(ZkConvPage3, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(ZkConvPage3, CPropertyPage)
  ON_CONTROL_RANGE(EN_CHANGE, 1000, 1200, OnChangeId)
END_MESSAGE_MAP()

ZkConvPage3::ZkConvPage3() : VTMSheetPage(kType1PageId) {}

// Serves both directions and stops at the first value that cannot be converted. A "-5" in 1126 is
// refused with a message asking for a positive integer.
void ZkConvPage3::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1124, m_FamilyName);
  DDX_Text(dx, 1123, m_FaceName);
  DDX_Text(dx, 1127, m_Weight);
  DDX_Text(dx, 1125, m_FullName);
  DDX_Text(dx, 1115, m_Notice);
  DDX_Text(dx, 1116, m_Comment);
  DDX_Text(dx, 1126, m_UniqueID);
  DDX_Text(dx, 1130, m_Slant);
  DDX_Text(dx, 1128, m_InternalLeading);
  DDX_Text(dx, 1129, m_ExternalLeading);
}

// ------------------------------------------------------------ TTF/OTF (1)
ORL_IMPLEMENT_DYNCREATE(TrueTypeNameTable, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(TrueTypeNameTable, CPropertyPage)
  ON_CONTROL_RANGE(EN_CHANGE, 1000, 1200, OnChangeId)
  ON_CONTROL_RANGE(CBN_SELCHANGE, 1000, 1200, OnChangeId)
END_MESSAGE_MAP()

TrueTypeNameTable::TrueTypeNameTable() : VTMSheetPage(kNamePageId) {}

BOOL TrueTypeNameTable::OnInitDialog() {
  // Filled before the first exchange, which looks up the subfamily name among these texts.
  Fill(this, 1134, kMacStyles, 4);
  return CPropertyPage::OnInitDialog();
}

void TrueTypeNameTable::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1002, m_FontFamilyName);
  DDX_Text(dx, 1007, m_TrueTypeID);
  // Exchanged as text. A name such as "Demi Condensed" matches no item, shows no selection and is
  // kept when the page is stored.
  DDX_ListText(dx, 1134, m_SubfamilyName);
  DDX_Text(dx, 1140, m_TTName9);
  DDX_Text(dx, 1141, m_TTName11);
  DDX_Text(dx, 1142, m_TTName14);
  DDX_Text(dx, 1041, m_AscenderHHEA);
  DDX_Text(dx, 1042, m_DescenderHHEA);
  DDX_Text(dx, 1043, m_LineGapHHEA);
}

// ------------------------------------------------------------ TTF/OTF (2)
ORL_IMPLEMENT_DYNCREATE(TrueTypeOS2Table, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(TrueTypeOS2Table, CPropertyPage)
  ON_CBN_SELCHANGE(1138, OnSelchangeFamilyClass)
  ON_CONTROL_RANGE(EN_CHANGE, 1000, 1200, OnChangeId)
  ON_CONTROL_RANGE(CBN_SELCHANGE, 1000, 1200, OnChangeId)
END_MESSAGE_MAP()

TrueTypeOS2Table::TrueTypeOS2Table() : VTMSheetPage(kOs2PageId) {}

// Sets up the lists in two steps, because the content of 1139 depends on the family class.
BOOL TrueTypeOS2Table::OnInitDialog() {
  Fill(this, 1137, kWidthClasses, 9);
  Fill(this, 1138, vtm_lists::kFamilyClasses, 15);
  // Control 1140 + i shows PANOSE digit i, so the ten lists take up 1140 to 1149.
  for (int i = 0; i < 10; ++i) Fill(this, 1140 + i, vtm_lists::kPanose[i], vtm_lists::kPanoseCount[i]);
  CPropertyPage::OnInitDialog();
  // List 1139 is filled only now, after the base class's exchange, so a second exchange is needed
  // to select the loaded sub-class. FALSE keeps that sub-class.
  FillSubClassList(FALSE);
  return TRUE;
}

void TrueTypeOS2Table::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1026, m_TypoAscender);
  DDX_Text(dx, 1027, m_TypoDescender);
  DDX_Text(dx, 1028, m_TypoLineGap);
  DDX_Text(dx, 1044, m_WinAscent);
  DDX_Text(dx, 1045, m_WinDescent);
  DDX_Text(dx, 1022, m_SubscriptXSize);
  DDX_Text(dx, 1025, m_SuperscriptXSize);
  DDX_Text(dx, 1032, m_VendID);
  DDX_Text(dx, 1047, m_FirstCharIndex);
  DDX_ListValue(dx, 1137, m_WidthClass, 1);
  // The class and its sub-class come after the text fields, so a bad number in one of those ends
  // the exchange before the class is read. OnSelchangeFamilyClass has to allow for that.
  DDX_ListValue(dx, 1138, m_FamilyClass[0], 0);
  // The index means something only together with the class: 9 is "09: Typewriter Gothic" under
  // class 8 and reserved under class 1.
  DDX_ListValue(dx, 1139, m_FamilyClass[1], 0);
  for (int i = 0; i < 10; ++i) DDX_ListValue(dx, 1140 + i, m_Panose[i], 0);
}

// Refills the sub-classes for the class held in m_FamilyClass[0], which must be up to date. With
// reset the old sub-class is dropped, since its number would mean something else under the new
// class.
void TrueTypeOS2Table::FillSubClassList(BOOL reset) {
  Fill(this, 1139, vtm_lists::SubClasses(m_FamilyClass[0]), 16);
  if (reset) m_FamilyClass[1] = 0;
  // Refilling removed the selection, and this sets it again. All other controls of the page are
  // rewritten from their variables as well, so typed text must have been read before.
  UpdateData(FALSE);
}

// Keeps the sub-class list in step with the class. Its map entry stands ahead of the CBN_SELCHANGE
// range, which covers 1138 as well.
void TrueTypeOS2Table::OnSelchangeFamilyClass() {
  if (!UpdateData(TRUE)) {
    // A field elsewhere on the page does not hold a valid value (its
    // message has been shown): the sub-classes follow the class chosen
    // without showing the variables over what was typed.
    CComboBox* cls = Combo(this, 1138);
    // The failed exchange may have stopped before it reached the class, so the class is taken
    // straight from its list.
    if (cls && cls->GetCurSel() >= 0) m_FamilyClass[0] = cls->GetCurSel();
    Fill(this, 1139, vtm_lists::SubClasses(m_FamilyClass[0]), 16);
    m_FamilyClass[1] = 0;
    // Selects the item directly. UpdateData(FALSE) would replace the refused text before the user
    // could correct it.
    if (CComboBox* sub = Combo(this, 1139)) sub->SetCurSel(0);
  } else {
    // All fields are valid and held in the variables, so the whole page can be shown again. Going
    // from class 1, sub-class 4 to class 8 ends at sub-class 0.
    FillSubClassList(TRUE);
  }
  // The class has changed in both branches, even where another field was refused.
  SetModified(TRUE);
}

// ------------------------------------------------------------ TTF/OTF (3)
ORL_IMPLEMENT_DYNCREATE(VTMOpenTypePage, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(VTMOpenTypePage, CPropertyPage)
  ON_EN_CHANGE(1143, OnChange)
  ON_BN_CLICKED(1144, OnBrowse)
  ON_BN_CLICKED(1146, OnStandard)
  ON_BN_CLICKED(1145, OnNone)
END_MESSAGE_MAP()

VTMOpenTypePage::VTMOpenTypePage() : VTMSheetPage(kOpenTypePageId) {}

// The path is exchanged as plain text, without a check here that the file exists.
void VTMOpenTypePage::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, 1081, m_Subroutinize);
  DDX_Text(dx, 1143, m_FeatureFile);
}

void VTMOpenTypePage::OnBrowse() {
  // One filter entry that holds two patterns, separated by a semicolon.
  const CString patterns[] = {"*.fea;*.txt"};
  const CString descriptions[] = {"HOT feature files (*.fea, *.txt)"};
  BrowseInto(m_FeatureFile, 1, patterns, descriptions);
}

// Fills in features.txt at the path that Tesmor::GetExePath gives for it.
void VTMOpenTypePage::OnStandard() { SetPath(m_FeatureFile, Tesmor::GetExePath("features.txt")); }
void VTMOpenTypePage::OnNone() { Clear(m_FeatureFile); }

// ------------------------------------------------------------ Macintosh
ORL_IMPLEMENT_DYNCREATE(MacInfos, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(MacInfos, CPropertyPage)
  ON_CONTROL_RANGE(EN_CHANGE, 1150, 1155, OnChangeId)
  ON_BN_CLICKED(1147, OnChange)
  ON_BN_CLICKED(1156, OnBrowseType1)
  ON_BN_CLICKED(1157, OnNoneType1)
  ON_BN_CLICKED(1158, OnBrowseTrueType)
  ON_BN_CLICKED(1159, OnNoneTrueType)
END_MESSAGE_MAP()

MacInfos::MacInfos() : VTMSheetPage(kMacPageId) {}

// Moves the Macintosh values. The path buttons depend on it, because they change one variable and
// then have the whole page shown again.
void MacInfos::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1150, m_FondName);
  DDX_Text(dx, 1155, m_FondID);
  // What is read here does not last: StoreToRecord derives the file name from the font name again
  // before copying.
  DDX_Text(dx, 1151, m_MacFileName);
  DDX_Text(dx, 1152, m_FondAscender);
  DDX_Text(dx, 1153, m_FondDescender);
  DDX_Text(dx, 1154, m_FondLeading);
  DDX_Text(dx, 1148, m_Type1IconFile);
  DDX_Text(dx, 1149, m_TrueTypeIconFile);
  // 1160 is the first button of the group, and the value is the index of the checked one. An index
  // without a button shows none checked and is kept.
  DDX_RadioValue(dx, 1160, m_CodePageKind);
  DDX_Check(dx, 1147, m_MakeFontFamily);
}

BOOL MacInfos::OnSetActive() {
  // The font name may have changed on the Common page since this page was last shown, so its file
  // name is derived again and then displayed. The order matters: UpdateData(FALSE) shows whatever
  // the variable holds at that moment.
  if (m_pSheets) m_pSheets->UpdateMacFileName();
  UpdateData(FALSE);
  return CPropertyPage::OnSetActive();
}

namespace {
// Shared by the Type 1 and TrueType icon buttons, which differ only in the field they fill.
const CString kIconPatterns[] = {"*.rsrc;rsrc"};
const CString kIconDescriptions[] = {"Resource files (*.rsrc, 'rsrc')"};
}  // namespace

void MacInfos::OnBrowseType1() { BrowseInto(m_Type1IconFile, 1, kIconPatterns, kIconDescriptions); }
void MacInfos::OnNoneType1() { Clear(m_Type1IconFile); }
void MacInfos::OnBrowseTrueType() { BrowseInto(m_TrueTypeIconFile, 1, kIconPatterns, kIconDescriptions); }
void MacInfos::OnNoneTrueType() { Clear(m_TrueTypeIconFile); }

// ------------------------------------------------------------ PAR
ORL_IMPLEMENT_DYNCREATE(SpacingTable, CPropertyPage, 0xFFFF)
BEGIN_MESSAGE_MAP(SpacingTable, CPropertyPage)
  ON_BN_CLICKED(1135, OnBrowse)
  ON_BN_CLICKED(1136, OnNone)
  ON_CONTROL_RANGE(EN_CHANGE, 1000, 1200, OnChangeId)
  ON_BN_CLICKED(1081, OnChange)
  ON_CONTROL_RANGE(BN_CLICKED, 1131, 1133, OnChangeId)
END_MESSAGE_MAP()

SpacingTable::SpacingTable() : VTMSheetPage(kSpacingPageId) {}

// Control numbers are unique only within a page: 1134 is the kerning source here and the subfamily
// list on the names page.
void SpacingTable::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1033, m_MaxBezierDeviation);
  // The index within the group that starts at 1131. A stored -3 shows no button checked and stays
  // -3.
  DDX_RadioValue(dx, 1131, m_HintingMode);
  DDX_Text(dx, 1076, m_StemTolerance);
  DDX_Text(dx, 1080, m_MinStemLength);
  DDX_Check(dx, 1081, m_IgnoreBaselines);
  DDX_Text(dx, 1090, m_RasterSize);
  DDX_Text(dx, 1094, m_DropoutPpem);
  DDX_Text(dx, 1096, m_SingleWidthVertical);
  DDX_Text(dx, 1097, m_SingleWidthHorizontal);
  DDX_Text(dx, 1098, m_CutInVertical);
  DDX_Text(dx, 1099, m_CutInHorizontal);
  DDX_Text(dx, 1100, m_MinBlackDistVertical);
  DDX_Text(dx, 1101, m_MinBlackDistHorizontal);
  // The kerning limit and the table number are hidden from the user but still exchanged, and so
  // must hold valid numbers like the visible fields.
  DDX_Text(dx, 1093, m_KerningLimit);
  DDX_Text(dx, 1092, m_SpacingTableNumber);
  DDX_Text(dx, 1134, m_KerningSource);
}

void SpacingTable::OnBrowse() {
  // The first entry joins all three kinds of file and each of the others shows one. Entry i
  // belongs to description i, and the 4 passed below has to match both arrays.
  const CString patterns[] = {"*.afm;*.tfm;*.fea", "*.afm;", "*.tfm;", "*.fea;"};
  const CString descriptions[] = {"All Metrics Files (*.afm, *.tfm, *,fea)", "AFM Files (*.afm)",
                                  "TFM Files (*.tfm)", "OpenType style Feature Files (*.fea)"};
  BrowseInto(m_KerningSource, 4, patterns, descriptions);
}

void SpacingTable::OnNone() { Clear(m_KerningSource); }

// ------------------------------------------------------------ VTMSheets
ORL_IMPLEMENT_DYNAMIC(VTMSheets, CPropertySheet)

VTMSheets::VTMSheets(CWnd* parent) : CPropertySheet(kVtmSheetsCaptionId, parent, 0) {
  // The order here is the order of the tabs and the page index used with SetActivePage and
  // GetPage: Common is 0, Macintosh 5 and PAR 6.
  VTMSheetPage* pages[] = {&m_Common, &m_Type1, &m_Names, &m_Os2, &m_OpenType, &m_Mac, &m_Spacing};
  for (VTMSheetPage* p : pages) {
    // Applying a page and showing the Macintosh page both go through this pointer. A page without
    // it would skip the saving.
    p->m_pSheets = this;
    AddPage(p);
  }
}

VTMSheets::~VTMSheets() {
  // The pages are members: they go before the base class's destructor runs.
  if (m_hWnd) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPage(0));
}

BOOL VTMSheets::OnInitDialog() {
  // The sheet offers no help, so the button is hidden if the sheet has one.
  if (CWnd* help = GetDlgItem(IDHELP)) help->ShowWindow(SW_HIDE);
  return CPropertySheet::OnInitDialog();
}

// Derives the Macintosh file name from the font name: "Serifa-Light" gives "SerifLig". Only the
// variable changes, so a page already on screen needs UpdateData(FALSE) to show it.
void VTMSheets::UpdateMacFileName() {
  m_Mac.m_MacFileName = CString(mac_printer_font_name(m_Common.m_FontName.str()));
}

namespace {

// The page variables and the record fields they stand for, in the pages'
// order; copy(variable, field) is called for each pair. The body size is
// only shown and is not among them.
template <class Copy>
void EachField(VTMSheets& s, FontInfoRecord& r, Copy copy) {
  // Loading and storing both walk this one list, so a pair added here works in both directions and
  // a pair left out in neither. UnderlineOffset and UnderlineWidth are absent because
  // StoreToRecord works them out.
  copy(s.m_Common.m_FontName, r.FontName);
  copy(s.m_Common.m_Version, r.Version);
  copy(s.m_Common.m_Copyright, r.Copyright);
  copy(s.m_Common.m_UnderlinePosition, r.UnderlinePosition);
  copy(s.m_Common.m_UnderlineThickness, r.UnderlineThickness);
  copy(s.m_Common.m_SubScript, r.SubScript);
  copy(s.m_Common.m_SuperScript, r.SuperScript);
  copy(s.m_Common.m_SubScriptSize, r.SubScriptSize);
  copy(s.m_Common.m_SuperScriptSize, r.SuperScriptSize);
  copy(s.m_Common.m_StrikeOutOffset, r.StrikeOutOffset);
  copy(s.m_Common.m_StrikeOutWidth, r.StrikeOutWidth);
  copy(s.m_Common.m_IsFixedPitch, r.IsFixedPitch);
  // The stored numbers are copied as they are. Turning them into list positions is left to the
  // exchange functions, which is how values outside the lists survive.
  copy(s.m_Common.m_MacStyle, r.MacStyle);
  copy(s.m_Common.m_PCWeight, r.PCWeight);

  copy(s.m_Type1.m_FamilyName, r.FamilyName);
  copy(s.m_Type1.m_FaceName, r.FaceName);
  copy(s.m_Type1.m_Weight, r.Weight);
  copy(s.m_Type1.m_FullName, r.FullName);
  copy(s.m_Type1.m_Notice, r.Notice);
  copy(s.m_Type1.m_Comment, r.Comment);
  copy(s.m_Type1.m_UniqueID, r.UniqueID);
  copy(s.m_Type1.m_Slant, r.Slant);
  copy(s.m_Type1.m_InternalLeading, r.InternalLeading);
  copy(s.m_Type1.m_ExternalLeading, r.ExternalLeading);

  copy(s.m_Names.m_FontFamilyName, r.FontFamilyName);
  copy(s.m_Names.m_TrueTypeID, r.TrueTypeID);
  copy(s.m_Names.m_SubfamilyName, r.SubfamilyName);
  copy(s.m_Names.m_TTName9, r.TTName9);
  copy(s.m_Names.m_TTName11, r.TTName11);
  copy(s.m_Names.m_TTName14, r.TTName14);
  copy(s.m_Names.m_AscenderHHEA, r.AscenderHHEA);
  copy(s.m_Names.m_DescenderHHEA, r.DescenderHHEA);
  copy(s.m_Names.m_LineGapHHEA, r.LineGapHHEA);

  copy(s.m_Os2.m_TypoAscender, r.TypoAscender);
  copy(s.m_Os2.m_TypoDescender, r.TypoDescender);
  copy(s.m_Os2.m_TypoLineGap, r.TypoLineGap);
  copy(s.m_Os2.m_WinAscent, r.WinAscent);
  copy(s.m_Os2.m_WinDescent, r.WinDescent);
  copy(s.m_Os2.m_SubscriptXSize, r.SubscriptXSize);
  copy(s.m_Os2.m_SuperscriptXSize, r.SuperscriptXSize);
  copy(s.m_Os2.m_VendID, r.VendID);
  copy(s.m_Os2.m_FirstCharIndex, r.FirstCharIndex);
  copy(s.m_Os2.m_WidthClass, r.WidthClass);
  // Class and sub-class travel as two separate numbers and are not checked against each other.
  copy(s.m_Os2.m_FamilyClass[0], r.FamilyClass[0]);
  copy(s.m_Os2.m_FamilyClass[1], r.FamilyClass[1]);
  for (int i = 0; i < 10; ++i) copy(s.m_Os2.m_Panose[i], r.Panose[i]);

  copy(s.m_OpenType.m_Subroutinize, r.Subroutinize);
  copy(s.m_OpenType.m_FeatureFile, r.FeatureFile);

  copy(s.m_Mac.m_FondName, r.FondName);
  copy(s.m_Mac.m_FondID, r.FondID);
  // Copied on loading too, but LoadFromRecord then replaces it with the name derived from the font
  // name.
  copy(s.m_Mac.m_MacFileName, r.MacFileName);
  copy(s.m_Mac.m_FondAscender, r.FondAscender);
  copy(s.m_Mac.m_FondDescender, r.FondDescender);
  copy(s.m_Mac.m_FondLeading, r.FondLeading);
  copy(s.m_Mac.m_Type1IconFile, r.Type1IconFile);
  copy(s.m_Mac.m_TrueTypeIconFile, r.TrueTypeIconFile);
  copy(s.m_Mac.m_CodePageKind, r.CodePageKind);
  copy(s.m_Mac.m_MakeFontFamily, r.MakeFontFamily);

  copy(s.m_Spacing.m_MaxBezierDeviation, r.MaxBezierDeviation);
  copy(s.m_Spacing.m_HintingMode, r.HintingMode);
  copy(s.m_Spacing.m_StemTolerance, r.StemTolerance);
  copy(s.m_Spacing.m_MinStemLength, r.MinStemLength);
  copy(s.m_Spacing.m_IgnoreBaselines, r.IgnoreBaselines);
  copy(s.m_Spacing.m_RasterSize, r.RasterSize);
  copy(s.m_Spacing.m_DropoutPpem, r.DropoutPpem);
  copy(s.m_Spacing.m_SingleWidthVertical, r.SingleWidthVertical);
  copy(s.m_Spacing.m_SingleWidthHorizontal, r.SingleWidthHorizontal);
  copy(s.m_Spacing.m_CutInVertical, r.CutInVertical);
  copy(s.m_Spacing.m_CutInHorizontal, r.CutInHorizontal);
  copy(s.m_Spacing.m_MinBlackDistVertical, r.MinBlackDistVertical);
  copy(s.m_Spacing.m_MinBlackDistHorizontal, r.MinBlackDistHorizontal);
  // These two have no visible control and still need their place here, or the sheet would lose the
  // record's values when it writes.
  copy(s.m_Spacing.m_KerningLimit, r.KerningLimit);
  copy(s.m_Spacing.m_SpacingTableNumber, r.SpacingTableNumber);
  copy(s.m_Spacing.m_KerningSource, r.KerningSource);
}

}  // namespace

void VTMSheets::LoadFromRecord(FontInfoRecord* r) {
  // Keeps the pointer and not a copy: Apply writes into this same record, so it has to live as
  // long as the sheet can be applied.
  m_pRecord = r;
  // Without a record the variables keep their present values, and ApplyAndSave has nothing to
  // write.
  if (!r) return;
  m_Common.m_Bodysize = static_cast<UINT>(r->Bodysize);
  // The lambda's parameters are references, and decay_t strips the reference and const so that the
  // cast names the variable's own type. This fills variables only; the controls follow with the
  // next UpdateData(FALSE).
  EachField(*this, *r, [](auto& var, const auto& field) { var = static_cast<std::decay_t<decltype(var)>>(field); });
  // Has to come after the copy, since it needs the loaded font name and replaces the loaded file
  // name.
  UpdateMacFileName();
}

// Writes the variables of all pages into any record, not only the one loaded. A page never shown
// still holds the loaded values and passes them on unchanged.
void VTMSheets::StoreToRecord(FontInfoRecord* r) {
  if (!r) return;
  // Comes before the copy, so that the record gets the file name matching the font name stored
  // with it.
  UpdateMacFileName();
  // The body size is shown only: the record's lengths are in its units and
  // only Rescale changes it.
  EachField(*this, *r, [](const auto& var, auto& field) { field = static_cast<std::decay_t<decltype(field)>>(var); });
  // Moves the position by half the thickness. Dividing by 2.0 keeps the half: position 10 and
  // thickness 5 give 12.5 and so 13, where whole-number division would end at 12. It reads the
  // record's fields, so it must follow the copy.
  r->UnderlineOffset = RoundHalfAway(static_cast<double>(r->UnderlinePosition) + r->UnderlineThickness / 2.0);
  r->UnderlineWidth = r->UnderlineThickness;
}

BOOL VTMSheets::ApplyAndSave() {
  // A sheet without a record reports success, so OK can close it.
  if (!m_pRecord) return TRUE;
  // The record comes first because both files are written from it.
  StoreToRecord(m_pRecord);
  const CString* failed = nullptr;
  // The writers return 0 on success. The PAR file is tried only after the VTM file has been
  // written, so at most one path is reported, and when the PAR file fails the VTM file already has
  // the new values.
  if (m_pRecord->WriteVtm(m_pRecord->VtmPath.GetString()) != 0) failed = &m_pRecord->VtmPath;
  else if (m_pRecord->WritePar(m_pRecord->ParPath.GetString()) != 0) failed = &m_pRecord->ParPath;
  if (!failed) return TRUE;
  CString text;
  // failed points at the path inside the record, so the message names the very file that was
  // tried.
  text.Format("The file \"%s\" could not be written; the changes are not saved.", failed->GetString());
  AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
  // Makes OnApply return FALSE as well, which leaves the sheet open for another try or for Cancel.
  return FALSE;
}
