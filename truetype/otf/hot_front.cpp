// The front ends of the OpenType compiler: see hot_front.h.
#include "truetype/otf/hot_front.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <memory>

#include "platform/core/safe_write.h"
#include "truetype/otf/features_only.h"
#include "truetype/otf/hot_callbacks.h"
#include "truetype/otf/name2gid.h"

namespace orl::truetype {
namespace {

// The names and folders of a run are paths: each holds as much as a path
// may (the system's PATH_MAX, its NUL included).
constexpr std::size_t kNameSize = PATH_MAX;
constexpr std::size_t kDirSize = PATH_MAX;

using Name = char[kNameSize];
using Dir = char[kDirSize];

// The state of the one run of the process: the copied names and the log.
struct HotRunNames {
  Name run_name;
  Dir dirs[5];  // font file, second, output, CMap, feature include
  Name feature_file, unicode_cmap, vertical_cmap, mac_cmap, font_menu_db, alias_file, font_file, otf_file;
};
struct HotRunState : HotRunNames {
  std::string log;
};

HotRunState g_run;

// A copied name, or none when the caller gave none or an empty text.
const char* given(const char* text, const char* copy) { return text != nullptr && *text != '\0' ? copy : nullptr; }

HotDirectories directories() { return {g_run.dirs[0], g_run.dirs[1], g_run.dirs[2], g_run.dirs[3], g_run.dirs[4]}; }

bool copy_directory(const char* directory) {
  int r = 0;
  for (auto& d : g_run.dirs) r |= hot_copy_name(d, kDirSize, directory);
  return r == 0;
}

void begin_run() {
  static_cast<HotRunNames&>(g_run) = HotRunNames{};
  g_run.log.clear();
}

// Steps 6 to 9 of a run: the closing line, the log and its replay.
int finish_run(int result, const char* log_file, MsgProcedure message) {
  const std::string run = g_run.run_name;
  g_run.log += "- Deziv OpenType (" + run + ") has been finished\n";
  if (log_file == nullptr) {
    std::fputs(g_run.log.c_str(), stderr);
    return result;
  }
  SafeFileWriter w(log_file);
  const bool written = w.open() && w.write(g_run.log.data(), g_run.log.size()) && w.commit();
  if (!written) g_run.log += run + " [WARNING] could not write the log file [" + log_file + "]\n";
  if (message != nullptr) {
    message(0, ("+ begin of " + run + " messages\n").c_str());
    hot_replay_text(g_run.log, message);
    message(0, ("- end of " + run + " messages\n").c_str());
  }
  g_run.log.clear();
  return result;
}

// The refusal of a run whose name or folder is longer than a path may be:
// the log names the first such text whole.
int refuse_long_name(std::initializer_list<const char*> texts, const char* log_file, MsgProcedure message) {
  if (g_run.run_name[0] == '\0') std::strcpy(g_run.run_name, "HOT");
  for (const char* t : texts)
    if (t != nullptr && std::strlen(t) >= kNameSize) {
      g_run.log += std::string(g_run.run_name) + " [FATAL] file name too long (" + std::to_string(std::strlen(t)) +
                   " characters, at most " + std::to_string(kNameSize - 1) + ") [" + t + "]\n";
      break;
    }
  return finish_run(1, log_file, message);
}

}  // namespace

int hot_copy_name(char* buffer, std::size_t size, const char* text) {
  if (size == 0) return text != nullptr ? 1 : 0;
  buffer[0] = '\0';
  if (text == nullptr) return 0;
  const std::size_t n = std::strlen(text);
  const std::size_t k = n < size - 1 ? n : size - 1;
  std::memcpy(buffer, text, k);
  buffer[k] = '\0';
  return n >= size ? 1 : 0;
}

void hot_replay_text(const std::string& text, MsgProcedure message) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    if (end - pos > 255) end = pos + 255;
    message(0, text.substr(pos, end - pos).c_str());
    pos = end;
  }
}

int make_otf_font(const char* run_name, const char* directory, const char* feature_file, const char* unicode_cmap,
                  const char* vertical_cmap, const char* mac_cmap, const char* font_menu_db, const char* alias_file,
                  const char* font_file, const char* otf_file, const char* log_file, std::uint16_t convert_flags,
                  std::uint16_t other_flags, MsgProcedure message) {
  begin_run();
  int result = 0;
  const bool fits =
      hot_copy_name(g_run.run_name, kNameSize, run_name != nullptr && *run_name ? run_name : "HOT") == 0 &&
      hot_copy_name(g_run.feature_file, kNameSize, feature_file) == 0 &&
      hot_copy_name(g_run.unicode_cmap, kNameSize, unicode_cmap) == 0 &&
      hot_copy_name(g_run.vertical_cmap, kNameSize, vertical_cmap) == 0 &&
      hot_copy_name(g_run.mac_cmap, kNameSize, mac_cmap) == 0 &&
      hot_copy_name(g_run.font_menu_db, kNameSize, font_menu_db) == 0 &&
      hot_copy_name(g_run.alias_file, kNameSize, alias_file) == 0 &&
      hot_copy_name(g_run.font_file, kNameSize, font_file) == 0 &&
      hot_copy_name(g_run.otf_file, kNameSize, otf_file) == 0 && copy_directory(directory);
  if (!fits)
    return refuse_long_name({run_name, feature_file, unicode_cmap, vertical_cmap, mac_cmap, font_menu_db, alias_file,
                             font_file, otf_file, directory},
                            log_file, message);

  auto ctx = hotcb_new(g_run.run_name, directories(), &g_run.log);
  HotConvertParams p;
  p.font_file = g_run.font_file;
  p.otf_file = given(otf_file, g_run.otf_file);
  p.feature_file = given(feature_file, g_run.feature_file);
  p.unicode_cmap = given(unicode_cmap, g_run.unicode_cmap);
  p.vertical_cmap = given(vertical_cmap, g_run.vertical_cmap);
  p.mac_cmap = given(mac_cmap, g_run.mac_cmap);
  p.convert_flags = convert_flags;
  p.other_flags = static_cast<std::uint16_t>(((other_flags & 1) ? 0x1 : 0) | ((other_flags & 2) ? 0x10 : 0));
  try {
    if (given(font_menu_db, g_run.font_menu_db)) hotcb_read_fcdb(*ctx, g_run.font_menu_db);
    if (given(alias_file, g_run.alias_file)) {
      hotcb_read_alias_db(*ctx, g_run.alias_file);
      p.use_alias = true;
    }
    hotcb_convert(*ctx, p);
  } catch (const HotFatal& fatal) {
    result = fatal.value;
  }
  ctx.reset();
  return finish_run(result, log_file, message);
}

int make_tt_features(const char* run_name, const char* directory, const char* feature_file, const char* alias_file,
                     const char* n2g_file, const char* log_file, MsgProcedure message) {
  begin_run();
  int result = 0;
  const bool fits =
      hot_copy_name(g_run.run_name, kNameSize, run_name != nullptr && *run_name ? run_name : "HOT") == 0 &&
      hot_copy_name(g_run.feature_file, kNameSize, feature_file) == 0 &&
      hot_copy_name(g_run.alias_file, kNameSize, alias_file) == 0 && copy_directory(directory);
  if (!fits) return refuse_long_name({run_name, feature_file, alias_file, directory}, log_file, message);
  if (name2gid_load(n2g_file, &g_run.log) != 0) {
    g_run.log += std::string("[FATAL] could not read name to gid info from file \"") +
                 (n2g_file != nullptr ? n2g_file : "") + "\"\n";
    return finish_run(1, log_file, message);
  }
  auto ctx = hotcb_new(g_run.run_name, directories(), &g_run.log);
  try {
    // The alias file is checked; the stand-in font's glyphs carry the
    // table's names already, so there is nothing for it to rename.
    if (given(alias_file, g_run.alias_file)) hotcb_read_alias_db(*ctx, g_run.alias_file);
    // The compiler's messages name the font after its name-to-GID file.
    const std::string font_name = std::filesystem::path(n2g_file).stem().string();
    hotcb_convert_features(*ctx, given(feature_file, g_run.feature_file), font_name);
  } catch (const HotFatal& fatal) {
    result = fatal.value;
  }
  ctx.reset();
  name2gid_free();
  return finish_run(result, log_file, message);
}

}  // namespace orl::truetype
