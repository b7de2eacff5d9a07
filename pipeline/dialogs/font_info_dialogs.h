// The resources of the font information dialogs: the seven page templates
// of VTMSheets (vtm_sheets.h), the Export Fonts dialog (export_fonts_dlg.h),
// the sheet's caption (string 37) and the dialog's logo (bitmap 134).
#pragma once

#include "platform/gui/wintypes.h"

inline constexpr UINT kCommonPageId = 148;    // "Common"
inline constexpr UINT kType1PageId = 154;     // "Type 1"
inline constexpr UINT kNamePageId = 150;      // "TTF/OTF (1)"
inline constexpr UINT kOs2PageId = 151;       // "TTF/OTF (2)"
inline constexpr UINT kOpenTypePageId = 155;  // "TTF/OTF (3)"
inline constexpr UINT kMacPageId = 146;       // "Macintosh"
inline constexpr UINT kSpacingPageId = 152;   // "PAR"
inline constexpr UINT kExportFontsDlgId = 153;
inline constexpr UINT kVtmSheetsCaptionId = 37;
inline constexpr UINT kExportLogoId = 134;

// Registers the templates and the logo (once at start-up, before the first
// of these dialogs opens; again after orl::res::ClearAll). The caption
// string is registered with the library.
void RegisterFontInfoDialogs();

// The suite's logo, bitmap 134 (114 x 25 pixels, 8 bits a pixel), shown by
// the Export Fonts dialog and by the base tool dialog; both register it
// through this one routine. A bitmap 134 already registered is kept.
void RegisterLogoBitmap();
