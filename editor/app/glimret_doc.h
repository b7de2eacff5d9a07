// CGlimretDoc: one open BE font of Glimret.
//
// The document owns the font's access record (BrennoFileAccessParam), the
// 72-word font header and the record index that the open fills, the
// per-font parameters of the Contouring and Improve Points commands, and
// the list of the character editors open on the font. It has no file
// format of its own: every read and write goes through Zeprin, character by
// character, on the record's unit, which the document takes from the
// application's unit pool when it is made (the highest free one: 99, 98,
// ...) and gives back when it goes.
//
// Opening (OnOpenDocument) is checked: a file that does not exist, a
// damaged file or one whose format code is not BE (either case) is refused
// with a message and nothing stays open; a body size of 0 counts as 1000.
// With every unit taken (GetUnit() < 0) the open is refused too.
//
// Save Font As never deletes a font before its copy is complete: the copy
// is built in a temporary file beside the target (the font's path with its
// last two characters replaced by "eo" for its own file, the target path
// plus "_REO" for any other path) and renamed over the target once it is
// closed. On failure the font stays as it was, open on its own file.
#pragma once

#include <cstdint>

#include "outside/plindo/plindo.h"
#include "platform/core/lists.h"
#include "platform/gui/docview.h"

class CGlimretView;
class CFrameWnd;
namespace glimret {
struct EditorInfo;
}

class CGlimretDoc : public CDocument {
  ORL_DECLARE_DYNCREATE(CGlimretDoc)
 public:
  CGlimretDoc();
  ~CGlimretDoc() override;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR path) override;
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;

  // File Close (57602): the font window's close of its editors, each with
  // its save prompt, then of the font window (see the source).
  afx_msg void OnFileClose();
  // Save Font As (57604, 32836): asks for a path and copies the font there.
  afx_msg void SaveFontAs();
  // The copy behind Save Font As, without the prompt: TRUE when the font is
  // now open on `target` (its title and the recent-file list follow);
  // FALSE with the font unchanged and open on its own file. `askReplace`
  // asks before replacing another existing file.
  BOOL SaveFontTo(const char* target, BOOL askReplace = TRUE);

  // The unit of the font's record, or -1 when the pool had none.
  int GetUnit() const { return m_nUnit; }
  // The font window on this document (its first CGlimretView), or null.
  CGlimretView* GetFontView() const;
  // Position of character `number` in the record index: the first entry
  // whose first word equals it; m_nCharacters when there is none.
  int FindCharPosition(int number) const;
  // Character number of the entry at `position`, or -1 outside the index.
  int CharNumberAt(int position) const;
  // Reloads the record index after a character was added; with
  // `takeCount` m_nCharacters becomes the new header word 58 (otherwise the
  // font window counts the new cell itself when it inserts it).
  void ReloadIndex(bool takeCount = true);
  // As FindCharPosition over every entry the index block holds.
  int FindIndexPosition(int number) const;
  // Body size (header word 60), 1000 when the header holds none.
  int BodySize() const;
  // Writes a character under its number ("write" in the mode text) and
  // flushes the font to disk through the safe save, once per command.
  // False when the file layer refused (it has shown why); the file on disk
  // is then unchanged. A character the font already holds as it is is not
  // written (true): the file keeps its bytes.
  bool WriteCharacterFlushed(int number, const ZKCharData& ch);
  // The save question of an editor whose pending points are settled: for a
  // changed character dialog 161 with string 32774 over `parent`. Returns 0
  // when the character is unchanged (nothing asked), 6 when it was saved
  // (written and flushed; its cell repaints), 7 for Don't Save, IDCANCEL
  // for Cancel or a refused write (the editor stays as it is, modified).
  // The editor frame's close and CloseEditor both ask through it.
  int AskSaveEditor(const glimret::EditorInfo& editor, CWnd* parent);
  // Closes one editor of the font: its pending points settled, the save
  // question (AskSaveEditor; Cancel or a refused write clears
  // m_bCloseAllowed and returns FALSE with the editor kept), then its frame
  // destroyed and taken off the application's list.
  BOOL CloseEditor(const glimret::EditorInfo& editor);

  int m_bCloseRequested = 0;
  CSize m_sizeDocument{2000, 2000};
  float m_fBodyPercent = 100.0f;
  int m_bCloseAllowed = 1;
  CObList m_editorViews;          // the character editor views open on the font
  void* m_pRecordIndex = nullptr; // the record index while it is locked
  HGLOBAL m_hRecordIndex = nullptr;
  CString m_strFilePath;
  int m_nCharacters = 0;
  std::int32_t m_contouringParams[20] = {};
  std::int32_t m_improveParams[26] = {};
  BrennoFileAccessParam m_fileParam;
  std::uint16_t m_fontHeader[72] = {};

  // Float views of the parameter words.
  float ContouringParam(int word) const;
  float ImproveParam(int word) const;
  void SetImproveParam(int word, float value);

 protected:
  // Closes the font (when open) and frees the index.
  void CloseFont();
  // Opens the record on `path`: the open, the index and the checks of
  // OnOpenDocument; FALSE (with the message shown when `report`) leaves
  // nothing open.
  BOOL OpenFontFile(const char* path, BOOL report);

  int m_nUnit = -1;
  DECLARE_MESSAGE_MAP()
};
