/*
 * Lets the document template create TestFontDoc at run time and routes ID_FILE_CLOSE to its
 * OnClose.
 */
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {
ORL_IMPLEMENT_DYNCREATE(TestFontDoc, CGlimretDoc, 0xFFFF)
BEGIN_MESSAGE_MAP(TestFontDoc, CGlimretDoc)
  ON_COMMAND(ID_FILE_CLOSE, OnClose)
END_MESSAGE_MAP()
}  // namespace glimret::test
