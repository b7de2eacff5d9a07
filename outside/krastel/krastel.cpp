#include "outside/krastel/krastel.h"

#include "outside/plindo/font_access.h"

namespace {
constexpr const char* kLibrary = "Krastel";
}

int Krastel_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header) {
  return plindo::OpenFont(acc, header, plindo::NewFontFormat::ZK, kLibrary, true);
}

int Krastel_GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index) {
  return plindo::GetRecIndex(acc, header, index, kLibrary);
}

int Krastel_GetCharKXY(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* ch) {
  return plindo::GetChar(acc, number, ch, kLibrary);
}

int Krastel_SaveCharKXY(BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch) {
  return plindo::SaveChar(acc, number, ch, plindo::AddHow::Replace, kLibrary);
}

int Krastel_CloseFont(BrennoFileAccessParam* acc) { return plindo::CloseFont(acc, kLibrary); }
