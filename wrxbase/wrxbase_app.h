// WRX Base: the base tool dialog with the conversion pipeline as its
// operation, and a command line that runs one batch of it.
//
//   wrxbase                                  the dialog ("Apply Tool" converts)
//   wrxbase --convert be|zk --to DIR [layout] FONT...
//   wrxbase --export 0..3 --to DIR [layout] [--skip-dialog] [--overwrite] FONT...
//     layout: --layout CHA --key KEY | --standard
//
// A batch from the command line fills selector A, sets the mode, the output
// directory and the export settings, runs RunBatch, prints the listing on
// standard output and ends with status 1 when a file
// failed or was not written (2 for a bad command line or an output
// directory that cannot be made, which is made when missing). Questions of the batch are answered
// "Cancel" (nothing is overwritten without --overwrite) and printed on
// standard error. A batch that shows no dialog (a conversion, an export
// with --skip-dialog) runs without the window system: no Qt GUI
// application, no window, no font database (CWrxBaseApp::RunWithoutWindow);
// an export that shows the Export Fonts dialog runs in the opened tool
// dialog, on the offscreen platform when there is no display.
#pragma once

#include <string>
#include <vector>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "platform/gui/app.h"

namespace wrxbase {

struct BatchRequest {
  bool batch = false;        // a mode was given
  bool export_mode = false;  // --export
  int format = 0;            // export format 0..3
  bool zk = false;           // --convert zk
  std::string to;            // output or export directory
  std::string layout, key;   // --layout/--key
  bool standard = false;     // --standard
  bool skip_dialog = false;
  bool overwrite = false;
  std::vector<std::string> fonts;
};

// The usage text of --help: every option, the export formats by number.
const char* Usage();

// Parses the arguments after the program name; false with `error` set when
// they do not form a request.
bool ParseArguments(const std::vector<std::string>& args, BatchRequest& request, std::string& error);

// True when the request shows a window: the tool dialog (no batch) or the
// Export Fonts dialog (an export without --skip-dialog).
bool NeedsWindow(const BatchRequest& request);

class CWrxBaseTool : public CWRXBaseDlg {
 public:
  explicit CWrxBaseTool(const BatchRequest* request = nullptr);
  int failed_files() const { return failed_; }

  void CreateFileFilters() override;
  int BeginBatch() override;
  int ProcessFile() override;
  void EndFile(int beginFileResult) override;
  // The request's batch, its listing printed on standard output.
  void RunRequest();

 protected:
  BOOL OnInitDialog() override;

 private:
  const BatchRequest* request_;
  int failed_ = 0;
  int result_ = 0;
};

class CWrxBaseApp : public CWinApp {
 public:
  CWrxBaseApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  // The program without the window system, for a request that shows no
  // window (a bad command line, or a batch for which NeedsWindow is false):
  // the program's status.
  int RunWithoutWindow(int argc, char** argv);

  BatchRequest request;
  std::string parse_error;
  bool parsed = false;

 private:
  // The command line's run or the dialog; the program's status.
  int RunProgram(bool window);
  int exit_code_ = 0;
};

}  // namespace wrxbase
