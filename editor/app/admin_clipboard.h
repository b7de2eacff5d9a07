// The character clipboard of the font administration windows.
//
// Copy and Cut put a small block on the system clipboard (format
// "REZazoZevar" for FontAdminFrm, "ZKFontAdmin" for CFontAdminGridWnd),
// written with CArchive:
//   int32 n (0..256), CString source font path, CString layout path,
//   n x int16 character numbers (0 for a cell without a character);
// and the outlines go into the character clipboard font "clipboard.be", a
// BE record file in the user's data folder (orl::UserDataDir("glimret"))
// with header name "cl" and format "be", one record per copied character
// under its own number.
//
// WriteClipboardFont builds the new file under a temporary name beside the
// old one and renames it over the old one only when every step worked, so
// a failed copy leaves the old file as it was. A target that some unit of
// the process has open (the clipboard font opened as a document) is not
// replaced (status 1).
//
// The clipboard block is outside data (any program may place the format):
// LoadClipData refuses a count outside 0..256, a string longer than the
// block and fewer numbers than the count.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "outside/plindo/plindo.h"
#include "platform/gui/wintypes.h"

namespace glimret {

// Statuses of WriteClipboardFont.
constexpr int kClipWritten = 0, kClipNotReplaced = 1, kClipNoMemory = 1000, kClipNotCreated = 1001;

// The clipboard font's path (its folder is made when missing).
std::string ClipboardFontPath();

// Copies the characters `numbers` (count of them) from the open font of
// `source` into a new clipboard font at `path` (default ClipboardFontPath()).
// A number the source cannot give shows "Sorry, could not read a character
// for copying" and is passed over.
void WriteClipboardFont(BrennoFileAccessParam* source, const std::int32_t* numbers, int count, int* status,
                        const std::string& path = std::string());

struct AdminClipData {
  std::string fontPath;
  std::string layoutPath;
  std::vector<std::int16_t> numbers;  // the count is numbers.size()
};

std::vector<std::uint8_t> StoreClipData(const AdminClipData& data);
// False (out untouched) for a block that is not such data.
bool LoadClipData(std::span<const std::uint8_t> bytes, AdminClipData* out);

// Places a block on the system clipboard under `format` (empties it
// first); false when the clipboard could not be opened.
bool PutClipboardBlock(UINT format, const std::vector<std::uint8_t>& bytes, HWND owner);
// The bytes of the clipboard's block of `format`: 0 read, 113 the
// clipboard cannot be opened, 114 no block of that format.
int GetClipboardBlock(UINT format, std::vector<std::uint8_t>* bytes, HWND owner);

// A record-file unit no open file uses, `preferred` when it is free; -1
// when every unit 1..99 is taken.
int FreeUnit(int preferred);

}  // namespace glimret
