// The edit control (CEdit in controls.h).
#include "platform/gui/controls.h"
#include "platform/gui/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <cctype>
#include <cstring>

#include "platform/gui/controls_shared.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::ControlKind;
using orl::gui::InfoOf;
using orl::gui::WidgetInfo;
using namespace orl::gui::controls;

// ------------------------------------------------------------ CEdit
ORL_IMPLEMENT_DYNAMIC(CEdit, CWnd)

void CEdit::LimitText(int chars) {
  // Zero or a negative count lifts the limit by setting a very large one. QLineEdit cuts text that
  // is already longer than the new maximum, so lowering the limit can lose characters. A
  // multi-line edit is left as it is.
  if (auto* le = As<QLineEdit>(this)) le->setMaxLength(chars > 0 ? chars : 0x7FFFFFFE);
}
UINT CEdit::GetLimitText() const {
  auto* le = As<QLineEdit>(this);
  // A multi-line edit has no limit of its own here and reports the same large number that
  // LimitText sets for "no limit".
  return le ? static_cast<UINT>(le->maxLength()) : 0x7FFFFFFEu;
}
void CEdit::SetSel(int start, int end, BOOL) {
  if (auto* le = As<QLineEdit>(this)) {
    // A negative start removes the selection, whatever end is. A negative or too large end means
    // the end of the text, so SetSel(0, -1) selects everything.
    if (start < 0) {
      le->deselect();
      return;
    }
    int len = le->text().size();
    if (end < 0 || end > len) end = len;
    le->setSelection(start, end - start);
  } else if (auto* te = As<QPlainTextEdit>(this)) {
    QTextCursor c = te->textCursor();
    // Qt counts the document's closing paragraph separator as a character, so the last valid
    // position is one less. For "ab\ncd" characterCount() is 6 and len is 5.
    int len = te->document()->characterCount() - 1;
    if (start < 0) {
      c.clearSelection();
    } else {
      if (end < 0 || end > len) end = len;
      // The anchor goes to start and the caret to end. Both are held within the text because
      // QTextCursor refuses a position out of range and would stay where it was.
      c.setPosition(std::min(start, len));
      c.setPosition(end, QTextCursor::KeepAnchor);
    }
    te->setTextCursor(c);
  }
}
void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  if (auto* le = As<QLineEdit>(this)) {
    // Without a selection both ends are the caret position, so callers can use start == end as the
    // test for "nothing selected".
    if (le->hasSelectedText()) start = le->selectionStart(), end = start + le->selectedText().size();
    else start = end = le->cursorPosition();
  } else if (auto* te = As<QPlainTextEdit>(this)) {
    start = te->textCursor().selectionStart(), end = te->textCursor().selectionEnd();
  }
}
DWORD CEdit::GetSel() const {
  int s, e;
  GetSel(s, e);
  // Each position gets 16 bits, start in the low word and end in the high one: 3 and 7 give
  // 0x00070003. Positions above 65535 don't fit, so long texts need the overload with two
  // references.
  return static_cast<DWORD>(MAKELPARAM(s, e));
}
void CEdit::ReplaceSel(LPCTSTR text, BOOL) {
  QString t = QString::fromStdString(text ? text : "");
  if (auto* le = As<QLineEdit>(this)) {
    le->insert(t);
  } else if (auto* te = As<QPlainTextEdit>(this)) {
    orl::gui::Quiet q(te);
    // QPlainTextEdit breaks lines at '\n', so the '\r' of a "\r\n" pair is dropped first: "a\r\nb"
    // becomes two lines. The insertion replaces the selection, if there is one.
    te->insertPlainText(t.remove(QLatin1Char('\r')));
  }
}
BOOL CEdit::SetReadOnly(BOOL ro) {
  // ModifyStyle takes the bits to remove, then the bits to add; exactly one of the two arguments
  // is ES_READONLY.
  ModifyStyle(ro ? 0 : ES_READONLY, ro ? ES_READONLY : 0);
  return TRUE;
}
int CEdit::GetLineCount() const {
  auto* te = As<QPlainTextEdit>(this);
  // Counts text blocks, that is, lines ended by a line break. A long line wrapped on screen counts
  // once, and an empty document still has one.
  return te ? te->document()->blockCount() : 1;
}
int CEdit::GetLine(int index, LPTSTR buffer, int max) const {
  QString line;
  if (auto* te = As<QPlainTextEdit>(this)) {
    QTextBlock b = te->document()->findBlockByNumber(index);
    if (!b.isValid()) return 0;
    line = b.text();
  } else if (auto* le = As<QLineEdit>(this)) {
    if (index != 0) return 0;
    line = le->text();
  }
  std::string s = line.toStdString();
  // The count is in UTF-8 bytes, not characters, and no terminating zero is written. The caller
  // must end the string at the returned length. With a null buffer nothing is copied, but the
  // count is still returned, limited to max.
  int n = std::min(static_cast<int>(s.size()), max);
  if (buffer && n > 0) std::memcpy(buffer, s.data(), static_cast<size_t>(n));
  return n;
}
void CEdit::LineScroll(int lines, int) {
  if (auto* te = As<QPlainTextEdit>(this)) te->verticalScrollBar()->setValue(te->verticalScrollBar()->value() + lines);
}
int CEdit::LineIndex(int line) const {
  if (auto* te = As<QPlainTextEdit>(this)) {
    QTextBlock b = line < 0 ? te->textCursor().block() : te->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
  }
  return line <= 0 ? 0 : -1;
}
BOOL CEdit::GetModify() const {
  if (auto* le = As<QLineEdit>(this)) return le->isModified();
  if (auto* te = As<QPlainTextEdit>(this)) return te->document()->isModified();
  return FALSE;
}
void CEdit::SetModify(BOOL m) {
  if (auto* le = As<QLineEdit>(this)) le->setModified(m != FALSE);
  if (auto* te = As<QPlainTextEdit>(this)) te->document()->setModified(m != FALSE);
}
void CEdit::Clear() {
  if (auto* le = As<QLineEdit>(this)) le->del();
  if (auto* te = As<QPlainTextEdit>(this)) te->textCursor().removeSelectedText();
}
void CEdit::Copy() {
  if (auto* le = As<QLineEdit>(this)) le->copy();
  if (auto* te = As<QPlainTextEdit>(this)) te->copy();
}
void CEdit::Cut() {
  if (auto* le = As<QLineEdit>(this)) le->cut();
  if (auto* te = As<QPlainTextEdit>(this)) te->cut();
}
void CEdit::Paste() {
  if (auto* le = As<QLineEdit>(this)) le->paste();
  if (auto* te = As<QPlainTextEdit>(this)) te->paste();
}
BOOL CEdit::Undo() {
  // TRUE says only that the control could take the request, not that something was undone; CanUndo
  // tells that beforehand.
  if (auto* le = As<QLineEdit>(this)) { le->undo(); return TRUE; }
  if (auto* te = As<QPlainTextEdit>(this)) { te->undo(); return TRUE; }
  return FALSE;
}
BOOL CEdit::CanUndo() const {
  if (auto* le = As<QLineEdit>(this)) return le->isUndoAvailable();
  if (auto* te = As<QPlainTextEdit>(this)) return te->document()->isUndoAvailable();
  return FALSE;
}
void CEdit::EmptyUndoBuffer() {
  if (auto* te = As<QPlainTextEdit>(this)) te->document()->clearUndoRedoStacks();
}

BOOL CEdit::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", "", style | WS_CHILD, r, parent, id);
}
