// The front ends of the OpenType compiler ("Deziv OpenType"): a Type 1
// font into an OpenType font with CFF outlines and the compiled feature
// file, and the layout tables alone of a TrueType font, compiled against
// the glyph order in its name-to-GID file.
//
//   int r = make_otf_font(nullptr, "work/", "work/features.txt", nullptr, nullptr, nullptr,
//                         "work/fdb.txt", nullptr, "font.pfb", "font.otf", "work/hotlog.txt",
//                         0x20 /* subroutinize */, mac_style, listing);
//   int t = make_tt_features(nullptr, "work/", "work/features.txt", nullptr, "work/font.n2g",
//                            "work/hotlog.txt", listing);   // then work/features.otf
//
// Both return 0 on success and 1 otherwise: a name longer than its field
// (run name, file names: 255 characters; the directory: 260), an
// unreadable name-to-GID file ("[FATAL] could not read name to gid info
// from file \"%s\"\n"), or any fatal error of the compiler run
// (hot_callbacks.h, features_only.h), whose message is in the log.
//
// The log text is "." and the run's messages, then "- Deziv OpenType (%s)
// has been finished\n" with the run name ("HOT" when none is given). With a
// log file it is written to that file (replaced only when written whole)
// and, when a MsgProcedure is given, replayed through it at level 0:
// "+ begin of %s messages\n", the log in pieces of at most 255 characters
// (a whole line with its line end, or the next 255 characters of a longer
// one), "- end of %s messages\n". Without a log file the text goes to the
// standard error stream and nothing is replayed. The process's own
// standard error is never redirected: the compiler is a child process
// whose output is captured.
//
// One run at a time per process: the run state is static.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "stems/width_check.h"  // MsgProcedure

namespace orl::truetype {

int make_otf_font(const char* run_name, const char* directory, const char* feature_file, const char* unicode_cmap,
                  const char* vertical_cmap, const char* mac_cmap, const char* font_menu_db, const char* alias_file,
                  const char* font_file, const char* otf_file, const char* log_file, std::uint16_t convert_flags,
                  std::uint16_t other_flags, MsgProcedure message);

int make_tt_features(const char* run_name, const char* directory, const char* feature_file, const char* alias_file,
                     const char* n2g_file, const char* log_file, MsgProcedure message);

// Copies text into buffer[size]: none gives "" and 0; otherwise at most
// size - 1 characters and a terminating zero, and 1 when the text has size
// or more characters (it did not fit).
int hot_copy_name(char* buffer, std::size_t size, const char* text);

// Sends a log text through `message` as the replay does (without the begin
// and end lines).
void hot_replay_text(const std::string& text, MsgProcedure message);

}  // namespace orl::truetype
