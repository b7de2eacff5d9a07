// PFB segments and whole-file loading (pfb.h).
#include "type1/files/pfb.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include "platform/core/safe_write.h"

// Cuts a Type 1 font program image into PFB segments and writes them. An image, such as load_file
// returns, goes to write_pfb, which has pfb_scan find the cuts, writes three segments and an end
// mark to a temporary file, and lets check_pfb load that file with FreeType. Only after this check
// is the temporary file committed to the target name.
int load_file(const std::string& path, std::vector<unsigned char>& data) {
  data.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, ">>> ERROR: Cannot open %s\n", path.c_str());
    return 1;
  }
  struct stat st {};
  // The buffer is sized from st_size, which is the length of the contents only for a regular file;
  // pipes and directories are refused here.
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, ">>> ERROR: Cannot stat %s\n", path.c_str());
    std::fclose(f);
    return 2;
  }
  try {
    data.resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, ">>> ERROR: Cannot malloc for %s\n", path.c_str());
    std::fclose(f);
    return 3;
  }
  // An empty file is a success with an empty buffer; pfb_scan then refuses it with 2.
  const std::size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  if (got != data.size()) {
    data.clear();
    data.shrink_to_fit();
    return 9;
  }
  return 0;
}

int pfb_scan(const unsigned char* image, std::size_t length, PfbSegments& s, std::size_t text_end) {
  s = {};
  // These are bytes of value 0, not the '0' digits of the trailer. A null image counts as empty.
  std::size_t end = image != nullptr ? length : 0;
  while (end > 0 && image[end - 1] == 0) --end;
  s.end = end;
  static const char kWord[] = "eexec";
  if (text_end != 0) {
    // The cut the writer names: right after "eexec" and its white space.
    const bool space = text_end >= 6 && text_end <= end && std::isspace(image[text_end - 1]) != 0;
    // The range test comes first so that text_end - 6 cannot wrap. For text_end 1000, bytes 994 to
    // 998 must be "eexec" and byte 999 white space.
    if (!space || std::memcmp(image + text_end - 6, kWord, 5) != 0) return 2;
    s.text_end = text_end;
  } else {
    std::size_t at = end;
    for (std::size_t i = 0; i + 5 <= end; ++i)
      if (std::memcmp(image + i, kWord, 5) == 0) {
        at = i;
        break;
      }
    if (at == end) return 2;
    // A word at 994 gives 1000; the limit covers an image that ends right after the word.
    s.text_end = std::min(at + 6, end);
  }
  // Backwards over the trailer: zeros count, white space between them is
  // passed over, anything else after a zero starts the count again.
  int zeros = 0;
  std::size_t start = end;
  // The count stops at the 512th zero from the end, so with 520 zeros the first 8 stay in the
  // binary segment. The scan never enters the clear text.
  for (std::size_t i = end; i > s.text_end && zeros < 512; --i) {
    const unsigned char c = image[i - 1];
    if (c == '0') {
      ++zeros;
      start = i - 1;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      continue;
    } else if (zeros > 0) {
      zeros = 0;
      start = end;
    }
  }
  if (zeros < 512) return 2;
  s.zeros = start;
  return 0;
}

namespace {
// The length goes out low byte first: 1000 becomes E8 03 00 00.
void put_header(orl::SafeFileWriter& w, unsigned char type, std::size_t n) {
  const unsigned char h[6] = {0x80, type, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                              static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  w.write(h, sizeof h);
}
}  // namespace

int write_pfb(const std::string& path, const unsigned char* image, std::size_t length, std::size_t text_end) {
  PfbSegments s;
  if (pfb_scan(image, length, s, text_end) != 0) return 2;
  // No segment is longer than s.end, so this one test covers all three 32-bit length fields.
  if (s.end > 0xFFFFFFFFu) return 1;
  orl::SafeFileWriter w(path);
  if (!w.open()) return 1;
  put_header(w, 1, s.text_end);
  w.write(image, s.text_end);
  put_header(w, 2, s.zeros - s.text_end);
  w.write(image + s.text_end, s.zeros - s.text_end);
  put_header(w, 1, s.end - s.zeros);
  w.write(image + s.zeros, s.end - s.zeros);
  const unsigned char eof[2] = {0x80, 0x03};
  w.write(eof, 2);
  // The PFB replaces the target only when FreeType reads it as the font
  // it should be.
  if (w.file() == nullptr || std::fflush(w.file()) != 0) return 1;
  std::string why;
  // FreeType opens the temporary file by name, so the buffered bytes had to be flushed first.
  if (check_pfb(w.temp_path(), &why) != 0) {
    std::fprintf(stderr, ">>> ERROR: %s is no usable Type 1 font: %s\n", path.c_str(), why.c_str());
    w.abandon();
    return 3;
  }
  return w.commit() ? 0 : 1;
}

int check_pfb(const std::string& path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return 1;
  };
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return fail("FreeType cannot start");
  FT_Face face = nullptr;
  if (const FT_Error e = FT_New_Face(lib, path.c_str(), 0, &face); e != 0) {
    FT_Done_FreeType(lib);
    return fail("FreeType cannot open the font (error " + std::to_string(e) + ")");
  }
  std::string reason;
  const char* format = FT_Get_Font_Format(face);
  // FT_New_Face opens other font formats too, hence the test of the format.
  if (format == nullptr || std::strcmp(format, "Type 1") != 0) reason = "FreeType reads no Type 1 font";
  // The first failing glyph fills `reason` and ends the loop. Unscaled loading needs no size set
  // on the face.
  for (FT_Long g = 0; reason.empty() && g < face->num_glyphs; ++g)
    if (const FT_Error e = FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE); e != 0)
      reason = "FreeType cannot load glyph " + std::to_string(g) + " (error " + std::to_string(e) + ")";
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return reason.empty() ? 0 : fail(reason);
}
