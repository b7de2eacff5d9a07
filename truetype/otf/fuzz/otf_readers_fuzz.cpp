// Arbitrary bytes through every reader of the OpenType compiler runs: as a
// name-to-GID file (then the stand-in font built from it), an alias file, a
// FontMenuNameDB, an AFM file, the head of a Type 1 font and the
// compiler's output lines. The first byte picks the reader, so that the
// corpus can hold files of each kind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "truetype/otf/afm_kern.h"
#include "truetype/otf/features_only.h"
#include "truetype/otf/hot_callbacks.h"
#include "truetype/otf/name2gid.h"

using namespace orl::truetype;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/otf_readers_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d != nullptr ? d : "/tmp");
  }();
  if (size == 0) return 0;
  const int kind = data[0] % 6;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = dir + "/input";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
  } else {
    return 0;
  }
  std::string log;
  auto ctx = hotcb_new("FUZZ", {dir + "/", "", dir + "/", dir + "/", dir + "/"}, &log);
  try {
    switch (kind) {
      case 0: {
        if (name2gid_load(path.c_str(), &log) == 0) {
          // Keep the stand-in small: its size follows the highest GID.
          const auto& order = name2gid_table().gid_order;
          if (order.empty() || order.back().gid < 4096) (void)hot_standin_pfa(hot_standin_glyph_names(), "F");
          for (const auto& e : name2gid_table().entries) (void)name2gid_gid(e.name.c_str());
        }
        name2gid_free();
        break;
      }
      case 1:
        hotcb_read_alias_db(*ctx, path.c_str());
        (void)hotcb_final_glyph_name(*ctx, "a");
        break;
      case 2:
        hotcb_read_fcdb(*ctx, path.c_str());
        (void)hotcb_fcdb_has_font(*ctx, "a");
        break;
      case 3:
        (void)afm_kern_to_feature(path.c_str(), (dir + "/kern.fea").c_str(), 2048);
        break;
      case 4:
        (void)hotcb_read_font(*ctx, path);
        (void)hotcb_otf_name(*ctx, body.substr(0, 64));
        break;
      default:
        hotcb_copy_compiler_lines(*ctx, body);
        break;
    }
  } catch (const HotFatal&) {
  }
  return 0;
}
