#include "editor/app/glimret_doc.h"

ORL_IMPLEMENT_DYNCREATE(CGlimretDoc, CDocument, 0xFFFF)

BEGIN_MESSAGE_MAP(CGlimretDoc, CDocument)
END_MESSAGE_MAP()

CGlimretDoc::CGlimretDoc() = default;
CGlimretDoc::~CGlimretDoc() = default;
BOOL CGlimretDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
BOOL CGlimretDoc::OnOpenDocument(LPCTSTR) { return FALSE; }
void CGlimretDoc::Serialize(CArchive&) {}
void CGlimretDoc::DeleteContents() {}
void CGlimretDoc::OnFileClose() {}
void CGlimretDoc::SaveFontAs() {}
BOOL CGlimretDoc::SaveFontTo(const char*, BOOL) { return FALSE; }
CGlimretView* CGlimretDoc::GetFontView() const { return nullptr; }
int CGlimretDoc::FindCharPosition(int) const { return m_nCharacters; }
int CGlimretDoc::CharNumberAt(int) const { return -1; }
void CGlimretDoc::ReloadIndex() {}
int CGlimretDoc::BodySize() const { return 1000; }
float CGlimretDoc::ContouringParam(int) const { return 0; }
float CGlimretDoc::ImproveParam(int) const { return 0; }
void CGlimretDoc::SetImproveParam(int, float) {}
void CGlimretDoc::CloseFont() {}
BOOL CGlimretDoc::OpenFontFile(const char*, BOOL) { return FALSE; }
