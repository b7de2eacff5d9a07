// CCharDisplay: the one display object of a character editor view (and of
// the metrics window): BE outlines through Lumrik, SC outlines through
// Pelmo, ZK outlines through Vornic. The three drawers derive virtually
// from Plindo's DisplayRoutine, so the object carries one mapping, one zoom
// and one clip rectangle for all of them.
//
//   auto* d = new CCharDisplay;           // the view owns it
//   d->m_zoom = d->m_zoomScreen = 1000;
//   d->DisplayBECharacter(dc, &ch, DisplayFill, RGB(0, 0, 0));
//   long px = d->xPos(100.0f);            // font units -> logical units
#pragma once

#include "display/lumrik.h"
#include "editor/chareditor/display_bases.h"

class CCharDisplay : public Lumrik, public Pelmo, public Vornic {
 public:
  CCharDisplay();
  ~CCharDisplay() override;
  CCharDisplay(const CCharDisplay&) = delete;
  CCharDisplay& operator=(const CCharDisplay&) = delete;
};
