/*
 * Sets the scroll range during the initial update, once the base class has run.
 */
#include "editor/app/font_admin_view.h"

ORL_IMPLEMENT_DYNCREATE(FontAdminView, CScrollView, 0xFFFF)

void FontAdminView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, CSize(100, 100));
}

void FontAdminView::OnDraw(CDC*) {}
