// Opens arbitrary bytes as a font through Zeprin (record files) and Krastel
// (ZI files), reads the index and walks every character with "next ", then
// rewrites one character and closes: no input may crash or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "memory/haspin/haspin.h"
#include "outside/krastel/krastel.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"

namespace {

// The process id in the name keeps fuzz processes that run side by side off each other's file, and
// the static string lets later inputs in the same process reuse one path.
std::string scratch_path() {
  static const std::string p = "/tmp/open_font_fuzz_" + std::to_string(::getpid()) + ".fnt";
  return p;
}

void walk(BrennoFileAccessParam& r, bool krastel) {
  std::uint16_t header[72];
  if ((krastel ? Krastel_OpenFont(&r, header) : Zeprin_OpenFont(&r, header)) != 0) return;
  HGLOBAL index = nullptr;
  // The index handle is freed only when the call reports 0.
  if ((krastel ? Krastel_GetRecIndex(&r, header, &index) : Zeprin_GetRecIndex(&r, header, &index)) == 0)
    FreeHandle(&index);
  std::memcpy(r.m_szMode, "next ", 5);
  ZKCharData ch;
  int current = -1;
  // The walk normally ends when a read brings the same number again or 0. The bound of 70000 lies
  // above the 65536 values a 16-bit number can take, so an index whose numbers go round in a
  // circle still ends.
  for (int guard = 0; guard < 70000; ++guard) {
    krastel ? Krastel_GetCharKXY(&r, current, &ch) : Zeprin_GetCharKXY(&r, current, &ch);
    const int got = ch.m_header[ZKCharData::kCharNumber];
    if (got == current || got == 0) break;
    current = got;
  }
  // Nothing is rewritten when the walk found no character, since current is then still -1.
  if (current > 0) krastel ? Krastel_SaveCharKXY(&r, current, &ch) : Zeprin_SaveCharKXY(&r, current, &ch);
  krastel ? Krastel_CloseFont(&r) : Zeprin_CloseFont(&r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    // Every message box is answered with OK at once, so damaged input cannot leave the run waiting
    // for a user. The static initialiser sets the hook once a process.
    orl::SetMessageBoxHook([](const orl::MessageBoxRequest&) { return IDOK; });
    return true;
  }();
  (void)quiet;
  const std::string path = scratch_path();
  for (int kind : {kFileKindBE, kFileKindZI}) {
    // The input is written again for each kind, because the walk before may have saved a character
    // into the file.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    BrennoFileAccessParam r;
    std::strncpy(r.m_szFilePath, path.c_str(), sizeof r.m_szFilePath - 1);
    r.m_nUnit = 50;
    r.m_nFlag = 1;
    r.m_nFileKind = kind;
    if (!r.AllocIOBuffer()) return 0;
    walk(r, kind == kFileKindZI);
  }
  std::remove(path.c_str());
  return 0;
}
