#include "outside/krastel/krastel.h"

#include <algorithm>
#include <cstring>

#include "outside/plindo/font_access.h"
#include "platform/core/msgbox.h"

namespace {
constexpr const char* kLibrary = "Krastel";
}

int Krastel_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header) {
  if (acc && acc->m_nFileKind == kFileKindZI) {
    if (header) std::fill(header, header + kFontHeaderWords, std::uint16_t{0});
    std::string text = std::string("ZI fonts cannot be opened here: \"") +
                       std::string(acc->m_szFilePath, strnlen(acc->m_szFilePath, sizeof acc->m_szFilePath)) + "\".";
    MessageBox(text.c_str(), kLibrary, MB_OK | MB_ICONEXCLAMATION);
    acc->m_nStatus = 2;
    return 2;
  }
  return plindo::OpenFont(acc, header, plindo::NewFontFormat::ZK, kLibrary);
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
