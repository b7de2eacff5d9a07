// Glimret's one resource table: the string table, the dialog templates and
// the pictures of the program, registered once at start-up (the main
// frame's menus, bars and accelerators come with them, through
// RegisterMainFrameResources).
#pragma once

#include "platform/core/windef.h"

namespace glimret {

// String ids.
constexpr UINT kStrMainTitle = 128;         // the main window's title, "Glimret"
constexpr UINT kStrDocTemplate = 129;       // the document template's fields
constexpr UINT kStrRasterMissing = 119;     // "File with raster-definitions not found:"
constexpr UINT kStrReadOnly = 629;
constexpr UINT kStrCharChanged = 32774;     // "Character %d has been changed, ..."
constexpr UINT kStrTipHeading = 106;        // "Did you know..."
constexpr UINT kStrTipsMissing = 107;
constexpr UINT kStrTipsTrouble = 108;
constexpr UINT kStrSettings = 115;
constexpr UINT kStrReplaceFont = 150;
constexpr UINT kStrNoFileSelected = 151;
constexpr UINT kStrNoArchive = 152;
constexpr UINT kStrOutOfMemory = 167;
constexpr UINT kStrCharNotFound = 624;
constexpr UINT kStrFileNotFound = 61446;    // the class library's "cannot find" text
constexpr UINT kStrInvalidName = 61447;     // the class library's "not a valid name" text
constexpr UINT kStrOpenTitle = 61440;
constexpr UINT kStrSaveAsTitle = 61441;
// Texts of our own for refused opens and saves.
constexpr UINT kStrNotBeFont = 640;         // "... is not a BE font ..."
constexpr UINT kStrNoUnit = 641;            // every record-file unit taken
constexpr UINT kStrSaveFailed = 642;        // Save Font As could not complete
constexpr UINT kStrReplaceOther = 643;      // replace another existing file?
constexpr UINT kStrSecondInstance = 644;    // the running program opened the file

// Dialog templates.
constexpr UINT kDlgTip = 103;
constexpr UINT kDlgEditorConfigs = 130;
constexpr UINT kDlgColorConfig = 140;
constexpr UINT kDlgSelectChar = 139;
constexpr UINT kDlgCharNumber = 145;
constexpr UINT kDlgFileNew = 146;
constexpr UINT kDlgFontManagement = 154;
constexpr UINT kDlgParameters = 160;
constexpr UINT kDlgMessage = 161;
constexpr UINT kDlgSaveArchive = 173;
constexpr UINT kDlgOpenArchive = 515;

// Bitmaps.
constexpr UINT kBmpTip = 102;       // 40 × 53, 16 colours
constexpr UINT kBmpSplash = 110;

// Commands of the application.
constexpr UINT kCmdAppAbout = 57664;
constexpr UINT kCmdAppExit = 57665;
constexpr UINT kCmdSaveFontAs2 = 32836;

// Registers everything (once; later calls do nothing).
void RegisterGlimretResources();

// The text of a string of the table ("" when missing).
const char* Text(UINT id);

}  // namespace glimret
