// FontAdminView: a scroll view registered for dynamic creation (100 × 100
// text units, nothing drawn); the font administration's windows are made
// elsewhere, nothing in the program creates this one.
#pragma once

#include "platform/gui/docview.h"

class FontAdminView : public CScrollView {
  ORL_DECLARE_DYNCREATE(FontAdminView)
 public:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
};
