// Controls: static texts, icons and bitmaps, buttons, edits, list boxes,
// combo boxes and report-style list views.
//
// Template controls are made by the dialog (resources.h names the
// statements); each gets a CWnd of its class (GetDlgItem returns it, or the
// program's own object after DDX_Control / SubclassDlgItem). What the
// program does through these members raises no notification; what the user
// does raises the notifications of the original controls to the parent:
//   buttons     BN_CLICKED (check boxes and radio buttons too)
//   edits       EN_CHANGE (single-line edits also when the program sets the
//               text), EN_SETFOCUS, EN_KILLFOCUS
//   list boxes  LBN_SELCHANGE, LBN_DBLCLK (with LBS_NOTIFY), LBN_SETFOCUS,
//               LBN_KILLFOCUS; with LBS_WANTKEYBOARDINPUT each key press
//               first as WM_VKEYTOITEM
//   combo boxes CBN_SELCHANGE then CBN_SELENDOK on a choice, CBN_EDITCHANGE,
//               CBN_DROPDOWN, CBN_CLOSEUP, CBN_SETFOCUS, CBN_KILLFOCUS
//   list views  WM_NOTIFY NM_CLICK, NM_DBLCLK, NM_RCLICK (NMITEMACTIVATE,
//               iItem -1 off the items), LVN_ITEMCHANGED (NMLISTVIEW),
//               LVN_COLUMNCLICK
// Sorted lists (LBS_SORT, CBS_SORT, LVS_SORTASCENDING) insert by a
// case-insensitive comparison. Indexes count from 0; LB_ERR / CB_ERR (-1)
// report a bad index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/wnd.h"

class CStatic : public CWnd {
  ORL_DECLARE_DYNAMIC(CStatic)
 public:
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
  ORL_DECLARE_DYNAMIC(CButton)
 public:
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HICON SetIcon(HICON icon);
  HBITMAP SetBitmap(HBITMAP bitmap);
  // Owner-drawn buttons (BS_OWNERDRAW) paint here: dis->hDC draws on the
  // button within dis->rcItem; itemState tells pressed, focused, disabled.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
  ORL_DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void LimitText(int chars = 0);
  void SetLimitText(UINT chars) { LimitText(static_cast<int>(chars)); }
  UINT GetLimitText() const;
  // Selection in characters; (0, -1) selects all, (-1, x) removes it.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  int GetLineCount() const;
  int GetLine(int index, LPTSTR buffer, int max) const;
  void LineScroll(int lines, int chars = 0);
  int LineIndex(int line = -1) const;
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  BOOL Undo();
  BOOL CanUndo() const;
  void EmptyUndoBuffer();
};

class CListBox : public CWnd {
  ORL_DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetText(int index, LPTSTR buffer) const;
  void GetText(int index, std::string& text) const;
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  int GetSel(int index) const;
  int SetSel(int index, BOOL select = TRUE);
  int GetSelCount() const;
  int GetSelItems(int max, int* items) const;
  int FindString(int startAfter, LPCTSTR prefix) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  int SelectString(int startAfter, LPCTSTR prefix);
  std::uintptr_t GetItemData(int index) const;
  int SetItemData(int index, std::uintptr_t data);
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemDataPtr(int index, void* p) { return SetItemData(index, reinterpret_cast<std::uintptr_t>(p)); }
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int GetCaretIndex() const;
  int SetCaretIndex(int index, BOOL scroll = TRUE);
  // The width in pixels across which the rows can be scrolled (with
  // WS_HSCROLL a scroll bar appears when it exceeds the client width). A
  // list box with an extent shows every row one text line high.
  void SetHorizontalExtent(int cx);
  int GetHorizontalExtent() const;
  // The extent a row of `text` needs in the list box's font.
  int GetTextExtent(LPCTSTR text) const;
  // The widest row extent shown without scrolling sideways (the client
  // width, less a vertical scroll bar when the list box can have one).
  int GetRowWidth() const;
  // Appends many rows at once (one layout and repaint for all); the index
  // of the last, LB_ERR without rows or window.
  int AddStrings(const std::vector<std::string>& texts);
  // The LB_ messages, as the members above.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CComboBox : public CWnd {
  ORL_DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetLBText(int index, LPTSTR buffer) const;
  void GetLBText(int index, std::string& text) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  int FindString(int startAfter, LPCTSTR prefix) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  int SelectString(int startAfter, LPCTSTR prefix);
  std::uintptr_t GetItemData(int index) const;
  int SetItemData(int index, std::uintptr_t data);
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemDataPtr(int index, void* p) { return SetItemData(index, reinterpret_cast<std::uintptr_t>(p)); }
  BOOL LimitText(int chars);
  BOOL SetEditSel(int start, int end);
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  // Owner-drawn combo boxes (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE).
  // Without CBS_HASSTRINGS the list keeps no texts: AddString and
  // InsertString take the item's data in place of the string pointer (it
  // is never read), FindString / FindStringExact look for that data, and
  // with CBS_SORT AddString places items by CompareItem. The face's item
  // and every row of the opened list are drawn by DrawItem (the face with
  // ODS_COMBOBOXEDIT; the highlighted row with ODS_SELECTED); heights come
  // from MeasureItem, asked once (fixed) or per row (variable) when first
  // needed. The parent's default handling of WM_DRAWITEM, WM_MEASUREITEM
  // and WM_COMPAREITEM hands them to these.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);
  // index -1: the face's item; others (every row when fixed).
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The CB_ messages, as the members above.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int FindData(int startAfter, std::uintptr_t data) const;
};

// List-view notifications.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};
using NM_LISTVIEW = NMLISTVIEW;
using LPNMLISTVIEW = NMLISTVIEW*;
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_CUT = 0x4, LVIS_DROPHILITED = 0x8,
               LVIS_OVERLAYMASK = 0x0F00, LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
constexpr int LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;
constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3;
constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8;
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4,
               LVHT_ONITEMSTATEICON = 0x8, LVHT_ONITEM = 0xE, LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10,
               LVHT_TORIGHT = 0x20, LVHT_TOLEFT = 0x40;
// List-view messages; the list sends its image lists, colours and
// scrolling through these, so a subclass's table sees them.
constexpr UINT LVM_FIRST = 0x1000, LVM_GETBKCOLOR = LVM_FIRST + 0, LVM_SETBKCOLOR = LVM_FIRST + 1,
               LVM_GETIMAGELIST = LVM_FIRST + 2, LVM_SETIMAGELIST = LVM_FIRST + 3,
               LVM_SCROLL = LVM_FIRST + 20, LVM_GETTEXTCOLOR = LVM_FIRST + 35,
               LVM_SETTEXTCOLOR = LVM_FIRST + 36, LVM_GETTEXTBKCOLOR = LVM_FIRST + 37,
               LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
using POSITION = void*;

struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  LPTSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
using LV_ITEM = LVITEM;
struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  LPTSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
using LV_COLUMN = LVCOLUMN;
struct LVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};
// LVN_BEGINLABELEDIT / LVN_ENDLABELEDIT: item.pszText is null when the
// edit was cancelled.
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
using LV_DISPINFO = NMLVDISPINFO;

class CImageList;

// The column header of a report list.
class CHeaderCtrl : public CWnd {
  ORL_DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  int GetItemCount() const;
  // Column i's header in the list's client coordinates.
  BOOL GetItemRect(int index, LPRECT r) const;
};

// A report-style list view: rows of texts in columns.
//
// Client coordinates are the control's (the header at the top); rows are
// selected across all their columns. Row geometry as on the original
// platform: a row's bounds span every column from column 0's left edge
// (scrolled sideways with the list); in column 0 the state image (when a
// state image list is set), then the small icon (when a small image list
// is set), then the label up to column 0's right edge. State bits 12..15
// hold the state image (INDEXTOSTATEIMAGEMASK, 0 = none), 8..11 the overlay.
//
// LVS_OWNERDRAWFIXED (report view): each visible row is drawn by DrawItem
// (WM_DRAWITEM to the parent, whose default hands it back to the list): a
// context whose pixels are the row's exactly, rcItem the row's bounds,
// itemState ODS_SELECTED / ODS_FOCUS (the focused row while the list has
// the focus). Otherwise the list draws state image, icon (blended 50 % when
// selected) and texts aligned by the column formats.
//
// EditLabel edits column 0 in place: LVN_BEGINLABELEDIT (a non-zero result
// refuses), then at Enter or when it loses the focus LVN_ENDLABELEDIT with
// the text (Escape: null text); a non-zero result takes the text. Labels
// are edited only through EditLabel, also with LVS_EDITLABELS.
class CListCtrl : public CWnd {
  ORL_DECLARE_DYNAMIC(CListCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int column, const LVCOLUMN* col);
  BOOL DeleteColumn(int column);
  BOOL SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  BOOL GetColumn(int column, LVCOLUMN* col) const;
  BOOL SetColumn(int column, const LVCOLUMN* col);
  CHeaderCtrl* GetHeaderCtrl();
  // Inserts a row at index (sorted lists place it by its text); its index.
  int InsertItem(int index, LPCTSTR text);
  int InsertItem(int index, LPCTSTR text, int image);
  int InsertItem(const LVITEM* item);
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
               LPARAM lParam);
  BOOL SetItemText(int item, int subItem, LPCTSTR text);
  std::string GetItemText(int item, int subItem) const;
  int GetItemText(int item, int subItem, LPTSTR buffer, int max) const;
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  int GetSelectedCount() const;
  int GetNextItem(int start, int flags) const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  BOOL SetItemData(int item, std::uintptr_t data);
  std::uintptr_t GetItemData(int item) const;
  // Scrolls the row into view; with partialOk a partly visible row stays.
  BOOL EnsureVisible(int item, BOOL partialOk);
  // The first visible row, and how many rows fit wholly.
  int GetTopIndex() const;
  int GetCountPerPage() const;
  // Scrolls by pixels sideways and by whole rows (the nearest to cy pixels)
  // up or down (LVM_SCROLL).
  BOOL Scroll(CSize size);
  BOOL GetItemRect(int item, LPRECT r, UINT code) const;
  // Column `subItem`'s part of a row; sub-item 0 with LVIR_BOUNDS is the
  // whole row, with LVIR_ICON / LVIR_LABEL as GetItemRect.
  BOOL GetSubItemRect(int item, int subItem, int area, CRect& r) const;
  DWORD SetExtendedStyle(DWORD style);
  DWORD GetExtendedStyle() const;
  int HitTest(CPoint p, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;
  BOOL SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  BOOL SetTextBkColor(COLORREF c);
  COLORREF GetTextBkColor() const;
  BOOL SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  int GetStringWidth(LPCTSTR text) const;
  BOOL RedrawItems(int first, int last);
  BOOL Update(int item);
  CEdit* EditLabel(int item);
  CEdit* GetEditControl() const;

  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CHeaderCtrl> m_header;
};
