/*
 * Defines the display object's constructor and destructor, which add no steps.
 */
#include "editor/chareditor/char_display.h"

CCharDisplay::CCharDisplay() = default;
CCharDisplay::~CCharDisplay() = default;
