/*
 * Exported entry points that hand the caller's BrennoFileAccessParam to the plindo functions and
 * return their status unchanged. No state is kept here: the open font is known only through that
 * record, so the same one has to go through open, character calls, save and close. The library
 * name goes along with each plindo call that returns a status. What is decided here is the format
 * of a new font, and whether a save may replace an existing character.
 */
#include "outside/zeprin/zeprin.h"

#include "fontfiles/be_codec.h"
#include "fontfiles/rws_status.h"
#include "outside/plindo/font_access.h"

namespace {
constexpr const char* kLibrary = "Zeprin";
}

int Zeprin_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header) {
  // A new font takes the record's kind: ZK for kind 0, BE otherwise.
  const auto fmt = acc && acc->m_nFileKind == kFileKindZK ? plindo::NewFontFormat::ZK : plindo::NewFontFormat::BE;
  return plindo::OpenFont(acc, header, fmt, kLibrary);
}

int Zeprin_GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index) {
  return plindo::GetRecIndex(acc, header, index, kLibrary);
}

int Zeprin_GetCharKXY(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* ch) {
  return plindo::GetChar(acc, number, ch, kLibrary);
}

int Zeprin_SaveCharKXY(BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch) {
  return plindo::SaveChar(acc, number, ch, plindo::AddHow::Replace, kLibrary);
}

int Zeprin_SaveCharKXY_New(std::int32_t flag, BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch,
                           std::int32_t* out1, std::int32_t* out2) {
  // Only flag 1 refuses an existing number; 0 and other values replace it.
  const int st =
      plindo::SaveChar(acc, number, ch, flag == 1 ? plindo::AddHow::AddOnly : plindo::AddHow::Replace, kLibrary);
  if (out1) *out1 = st;
  // Taken after the save, so a character just added is counted, and set even when the save
  // returned a failure.
  if (out2) *out2 = plindo::CharacterCount(acc);
  return st;
}

int Zeprin_DeleteChar(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* /*scratch*/) {
  return plindo::DeleteChar(acc, number, kLibrary);
}

int Zeprin_SaveFont(BrennoFileAccessParam* acc) { return plindo::SaveFont(acc, kLibrary); }

int Zeprin_CloseFont(BrennoFileAccessParam* acc) { return plindo::CloseFont(acc, kLibrary); }

void rwbbe_(const char* op, const int* unit, int* number, char* mode, const char* format, const float* p,
            std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
            std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y, const int* point_cap,
            int* status, int op_len, int mode_len, int format_len) {
  rwbbe(op, unit, number, mode, format, p, buffer, capacity, header, dir, dir_cap, area, area_cap, codes, x, y,
        point_cap, status, op_len, mode_len, format_len);
}
