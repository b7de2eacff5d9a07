// The font-file engine behind Zeprin and Krastel: record-file fonts opened,
// read, written and closed through a BrennoFileAccessParam. Both libraries
// call these with their own name (for messages) and their own default
// format for new fonts; the codec follows the format code of each file, so
// a ZK font opened through Zeprin (the guide-line and body-size helpers do
// that) reads correctly too.
//
// Statuses are those of the record-file layer (fontfiles/rws_status.h): 0,
// 1 not writable, 2 missing, 3 damaged, 4 write error, 5 bad unit, 17 no
// room, 18 not found, 19 exists; and kNotOpen for a call on a record with no
// open font, kNoBuffer when AllocIOBuffer was not called. Every call stores
// its status in the record's m_nStatus as well. Failures other than 18 and
// 19 are also shown as a message box naming the library and the file (one
// box for the open, one per failed write or save; a read of a damaged
// character shows one box per font).
#pragma once

#include <cstdint>
#include <string>

#include "outside/plindo/plindo.h"

namespace plindo {

constexpr int kNotOpen = 6;    // the record has no open font
constexpr int kNoBuffer = 7;   // the record has no I/O buffer

enum class NewFontFormat { BE, ZK };
enum class Family { BE, ZK };  // the codec of a format code
enum class AddHow { Replace, AddOnly };

// Opens the font of acc->m_szFilePath on unit acc->m_nUnit and copies the
// first 72 header words to `header` (may be null). A path where no font is
// yet (no file, or an empty one) gets a new, empty font of `fmt`, saved at
// once so that the file exists; its body size (word 60) is 1000 for BE and
// 15000 for ZK. A file that cannot be written is opened read-only (writes
// then give 1). Opening a record that is still open closes it first.
// With read_zi, a record of kind 1 opens a ZI tagged font read-only: its
// header words come from the file's heights and unit size (format code
// "ZI"), its index from the file's directory, its characters with their
// ZK point codes; writes give 1.
PLINDO_API int OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header, NewFontFormat fmt, const char* library,
                        bool read_zi = false);

// A new handle of the index: one entry of three 16-bit words a character in
// record order, the first the character number (unsigned), then the record
// and word of its data. Header word 58 (when header is not null) is set to
// the count. *index is 0 on failure.
PLINDO_API int GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index, const char* library);

// Reads character `number` (mode "next ": the one after it; -1 the first)
// into ch, whose blocks are released first. Header word 3 becomes the
// character number (0..65534, unsigned). When there is no such character
// (18) the record is left empty and keeps the number it had.
PLINDO_API int GetChar(BrennoFileAccessParam* acc, int number, ZKCharData* ch, const char* library);

// Stores ch under `number` whatever the mode text says (Replace), or only
// when the number is still free (AddOnly: 19 otherwise, nothing written).
// Point count, extrema and black width are taken from the points; when the
// side-bearing lines are set, the side bearings and the advance width follow
// from them (lsb = xmin - left line, rsb = right line - xmax).
PLINDO_API int SaveChar(BrennoFileAccessParam* acc, int number, const ZKCharData* ch, AddHow how,
                        const char* library);

// Removes character `number` from the index (18 when it is not there).
PLINDO_API int DeleteChar(BrennoFileAccessParam* acc, int number, const char* library);

// Writes what was changed to the file now (0 when nothing was).
PLINDO_API int SaveFont(BrennoFileAccessParam* acc, const char* library);

// Saves what was changed (characters written, or header words changed in
// the I/O buffer), then closes the unit. The I/O buffer stays with the
// record. Closing a record that is not open gives 0.
PLINDO_API int CloseFont(BrennoFileAccessParam* acc, const char* library);

// Number of characters of the open font (header word 58), or -1.
PLINDO_API int CharacterCount(const BrennoFileAccessParam* acc);

// The short English text of a status, for messages.
PLINDO_API std::string StatusText(int status);

}  // namespace plindo
