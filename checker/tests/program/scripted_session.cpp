// A user's session played into the real Orlisk program (linked with the
// program's own main.cpp and application object): once the main dialog is
// up, the splash is dismissed, the source and target folders are chosen
// with "...", one font is checked and corrected, the dialog is grabbed,
// the options dialog, Print, View and About are opened and closed, and
// Quit ends the program through its normal exit.
//
// The session takes its places from the environment:
//   ORLISK_SESSION_SOURCE  folder with the font "one.be"
//   ORLISK_SESSION_TARGET  target folder
//   ORLISK_SESSION_OUTPUT  where the grab and the printed PDF go
#include <cstdlib>
#include <string>

#include "checker/orlisk_dlg.h"
#include "outside/tesmor/dialog_items.h"
#include "platform/gui/harness.h"

namespace {

using orl::gui::test::DialogDriver;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct Session {
  Session() {
    orl::gui::test::ExpectModal(
        [](DialogDriver& d) {
          const std::string source = env("ORLISK_SESSION_SOURCE"), target = env("ORLISK_SESSION_TARGET");
          const std::string output = env("ORLISK_SESSION_OUTPUT");
          d.Click(orlisk::IDC_OPTIONS_TEXT);  // the first press closes the splash
          {
            orl::gui::test::ScriptedFileDialogs folders({{true, {source}, 1}, {true, {target}, 1}});
            d.Click(orlisk::IDC_SOURCE_BROWSE);
            d.Click(orlisk::IDC_TARGET_BROWSE);
          }
          d.SelectString(orlisk::IDC_SOURCE_LIST, "one.be");
          d.Click(IDOK);  // Check and Correct
          d.SavePng(output + "/orlisk_after_batch.png");
          orl::gui::test::ExpectModal([](DialogDriver& o) { o.Click(IDOK); });
          d.Click(orlisk::IDC_OPTIONS);
          orl::tesmor::SetPrintAnswerer([output](const std::string&) {
            return orl::tesmor::PrintAnswer{true, "", output + "/orlisk_listing.pdf"};
          });
          d.Click(kIdPrintListing);
          orl::tesmor::SetPrintAnswerer({});
          d.Click(kIdViewListing);
          orl::gui::test::ExpectModal([](DialogDriver& a) { a.Click(IDOK); });
          d.Click(kIdAbout);
          d.Click(IDCANCEL);  // Quit
        },
        60000);
  }
} session;

}  // namespace
