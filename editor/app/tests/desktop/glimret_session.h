// The desktop session of the glimret program (platform/desktop_test): the
// program, its main window's title, its window list and its settings file.
#pragma once

#include <string>

#include "platform/desktop_test/desktop_session.h"

namespace glimret::desktop {

using orl::desktop::ReadAll;
using orl::desktop::Sleep;
using orl::desktop::WindowEntry;
using orl::desktop::WmCloseProgram;
using orl::desktop::WrxbaseProgram;

inline std::string GlimretProgram() { return orl::desktop::BuildProgram("glimret"); }

class DesktopSession : public orl::desktop::DesktopSession {
 public:
  // The session's folder is test-output/glimret-desktop/<name> of the build.
  explicit DesktopSession(const std::string& name)
      : orl::desktop::DesktopSession(name, {GlimretProgram(), "glimret", "^Glimret", "GLIMRET_WINDOW_LIST"}) {}
  // Where the program keeps its settings under the session's home.
  std::string ProfilePath() const { return Home() + "/.config/glimret/glimret.ini"; }
};

}  // namespace glimret::desktop
