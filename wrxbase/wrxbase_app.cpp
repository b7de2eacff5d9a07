// The WRX Base program: its tool dialog and the command-line batch.
#include "wrxbase/wrxbase_app.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "pipeline/run/conversion_pipeline.h"
#include "platform/core/msgbox.h"
#include "truetype/job/generate/tt_generator.h"

namespace wrxbase {

// Turns a command line into a BatchRequest and carries it out, either in the tool dialog or with
// no window at all. ParseArguments fills the request, and RunProgram prepares the output folder,
// the conversion pipeline and the message box answers before it creates CWrxBaseTool. The tool's
// RunRequest copies the request into the dialog's fields and starts the batch, while its
// BeginBatch, ProcessFile and EndFile overrides count failures in failed_. RunProgram turns that
// count into the exit status, which ExitInstance returns.
const char* Usage() {
  return "usage: wrxbase                      the WRX Base window\n"
         "       wrxbase --convert be|zk --to DIR [--layout CHA --key KEY | --standard] FONT...\n"
         "       wrxbase --export 0..3 --to DIR [--layout CHA --key KEY | --standard]\n"
         "               [--skip-dialog] [--overwrite] FONT...\n"
         "       wrxbase --help\n"
         "\n"
         "  --convert be|zk   convert the fonts into BE or ZK fonts\n"
         "  --export N        export the fonts in format N:\n"
         "                      0  TrueType\n"
         "                      1  Type 1\n"
         "                      2  OpenType CFF\n"
         "                      3  OpenType TrueType\n"
         "  --to DIR          the output folder (made when it does not exist)\n"
         "  --layout CHA      the character layout file\n"
         "  --key KEY         its encoding key\n"
         "  --standard        the standard character layout and code pages\n"
         "  --skip-dialog     export without the Export Fonts dialog\n"
         "  --overwrite       replace results that exist already\n"
         "  --help            this text\n"
         "\n"
         "The listing goes to standard output. Status 0: every font done; 1: a font failed or\n"
         "was not written; 2: a bad command line or an output folder that cannot be made.\n";
}

// Reads the options first and checks their combinations after the loop, so their order on the
// command line does not matter. On false, error holds the message and r may be partly filled. No
// arguments at all is valid and leaves r.batch unset, which means the interactive window.
bool ParseArguments(const std::vector<std::string>& args, BatchRequest& r, std::string& error) {
  auto value = [&](std::size_t& i, std::string& out) {
    if (i + 1 >= args.size()) {
      error = "missing value after " + args[i];
      return false;
    }
    // Moves the caller's loop index on, so the value is not read again as an option or a font.
    out = args[++i];
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--export") {
      if (!value(i, v)) return false;
      if (v.size() != 1 || v[0] < '0' || v[0] > '3') {
        error = "export format must be 0, 1, 2 or 3";
        return false;
      }
      // Both modes set r.batch, so this one flag catches --export with --convert in either order,
      // and either of them given twice.
      if (r.batch) {
        error = "give one of --export and --convert";
        return false;
      }
      r.batch = r.export_mode = true;
      // The check above left a single digit, so '2' gives format 2.
      r.format = v[0] - '0';
    } else if (a == "--convert") {
      if (!value(i, v)) return false;
      if (v != "be" && v != "zk") {
        error = "conversion target must be be or zk";
        return false;
      }
      if (r.batch) {
        error = "give one of --export and --convert";
        return false;
      }
      r.batch = true;
      r.zk = v == "zk";
    } else if (a == "--to") {
      if (!value(i, r.to)) return false;
    } else if (a == "--layout") {
      if (!value(i, r.layout)) return false;
    } else if (a == "--key") {
      if (!value(i, r.key)) return false;
    } else if (a == "--standard") {
      r.standard = true;
    } else if (a == "--skip-dialog") {
      r.skip_dialog = true;
    } else if (a == "--overwrite") {
      // Only a leading "--" marks an option; everything else, even a name with a single dash, is
      // taken as a font.
      r.overwrite = true;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
      return false;
    } else {
      r.fonts.push_back(a);
    }
  }
  if (!r.batch) {
    if (!r.fonts.empty() || !r.to.empty()) {
      error = "give --export or --convert for a batch";
      return false;
    }
    return true;
  }
  if (r.to.empty()) {
    error = "--to DIR is needed";
    return false;
  }
  if (r.fonts.empty()) {
    error = "no font given";
    return false;
  }
  if (r.standard && (!r.layout.empty() || !r.key.empty())) {
    error = "give --layout and --key or --standard";
    return false;
  }
  // True when exactly one of the two is set; both or neither pass.
  if (r.layout.empty() != r.key.empty()) {
    error = "--layout and --key go together";
    return false;
  }
  return true;
}

// A conversion never needs the window; an export needs it unless --skip-dialog is given, because
// the Export Fonts dialog may come up.
bool NeedsWindow(const BatchRequest& r) { return !r.batch || (r.export_mode && !r.skip_dialog); }

CWrxBaseTool::CWrxBaseTool(const BatchRequest* request) : CWRXBaseDlg(kBaseDialogTemplate), request_(request) {}

void CWrxBaseTool::CreateFileFilters() {
  SetFontFileFilters();
  CWRXBaseDlg::CreateFileFilters();
}

BOOL CWrxBaseTool::OnInitDialog() {
  CWRXBaseDlg::OnInitDialog();
  // Stored settings are loaded here only for interactive use; a batch returns through the path
  // below.
  if (request_ == nullptr || !request_->batch) {
    LoadSettings();
    return TRUE;
  }
  // On the offscreen platform nobody sees the window: the batch runs in
  // the dialog without showing or painting it, and its listing is kept
  // as text only (no list box rows laid out for thousands of lines nobody
  // reads there); the program prints it at the end.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    if (QWidget* w = GetWidget()) {
      w->setAttribute(Qt::WA_DontShowOnScreen);
      w->setUpdatesEnabled(false);
    }
    m_pLogList = std::make_unique<CLogList>(this, -1, -1, -1, -1);
  }
  // The batch runs once the dialog is up, then the dialog closes.
  QTimer::singleShot(0, [this] {
    RunRequest();
    EndDialog(IDOK);
  });
  return TRUE;
}

// Needs a request that is not null. The mode, folder and layout are set before the fonts are added
// and RunBatch starts, since the batch works from the dialog's state and not from the request.
void CWrxBaseTool::RunRequest() {
  const BatchRequest& r = *request_;
  m_bExportMode = r.export_mode ? 1 : 0;
  m_nExportFormat = r.format;
  m_strExportDir = r.to.c_str();
  // Filter 2 selects ZK and filter 1 BE.
  if (m_pOutputFilter) m_pOutputFilter->SetFltIndex(r.zk ? 2 : 1);
  if (m_pOutputSel) m_pOutputSel->SetDirectory(r.to.c_str());
  m_bUseStandardLayout = r.standard ? 1 : 0;
  if (!r.layout.empty() && m_pLayoutSelector) {
    m_pLayoutSelector->SetChaPath(r.layout.c_str());
    m_pLayoutSelector->SetEncodingKey(r.key.c_str());
  }
  for (const std::string& f : r.fonts) m_pInputSelA->OnButtonAddFile(f.c_str(), 1);
  RunBatch();
  if (m_pLogList) std::fputs(m_pLogList->Text().c_str(), stdout);
  std::fflush(stdout);
}

int CWrxBaseTool::BeginBatch() {
  const int r = CWRXBaseDlg::BeginBatch();
  if (r != 0) {
    // A batch that cannot begin counts as a failure, so the program ends with status 1 even though
    // no file was processed.
    ++failed_;
  } else if (request_ != nullptr && request_->batch) {
    // The batch start clears both flags; the command line sets them again.
    m_bSkipExportDialog = request_->skip_dialog ? 1 : 0;
    m_bOverwriteAll = request_->overwrite ? 1 : 0;
  }
  return r;
}

int CWrxBaseTool::ProcessFile() {
  const int status = CWRXBaseDlg::ProcessFile();
  // The count may take in one file twice, here and in EndFile when the run is also canceled.
  // RunProgram only asks whether it is above zero, so don't read it as an exact number of files.
  if (status != 0) ++failed_;
  return status;
}

void CWrxBaseTool::EndFile(int beginFileResult) {
  // A file not begun, or canceled on (a result that exists and may not be
  // overwritten), was not written.
  if (beginFileResult != 0 || m_bCancel != 0) ++failed_;
  CWRXBaseDlg::EndFile(beginFileResult);
}

CWrxBaseApp::CWrxBaseApp() : CWinApp(nullptr) {}

BOOL CWrxBaseApp::InitInstance() {
  // The whole run, modal dialog included, happens inside this call. By MFC's convention the FALSE
  // below then ends the program without entering the main message loop.
  exit_code_ = RunProgram(true);
  return FALSE;
}

// Takes the place of the framework's start sequence: it initializes the program, runs it and calls
// ExitInstance itself.
int CWrxBaseApp::RunWithoutWindow(int argc, char** argv) {
  AfxInitProgram(argc, argv);
  exit_code_ = RunProgram(false);
  return ExitInstance();
}

int CWrxBaseApp::RunProgram(bool window) {
  orl::SetAppName("WRX Base");
  // Reported before anything is installed or created, so a bad command line leaves no folder
  // behind.
  if (!parse_error.empty()) {
    std::fprintf(stderr, "wrxbase: %s\n", parse_error.c_str());
    return 2;
  }
  if (request.batch && !request.to.empty()) {
    // The output folder is made when it does not exist; a run never writes
    // elsewhere.
    std::error_code ec;
    std::filesystem::create_directories(request.to, ec);
    // The folder's existence decides, not ec: a folder that was already there is fine, and ec only
    // adds the reason to the message.
    if (!std::filesystem::is_directory(request.to)) {
      std::fprintf(stderr, "wrxbase: cannot make the output folder %s%s%s\n", request.to.c_str(),
                   ec ? ": " : "", ec ? ec.message().c_str() : "");
      return 2;
    }
  }
  ConversionPipeline::Install();
  // The command system runs TrueType jobs through the generators.
  orl::truetype::install_tt_job();
  if (request.batch) {
    orl::SetMessageBoxHook([](const orl::MessageBoxRequest& q) {
      std::fprintf(stderr, "[%s] %s\n", q.caption.c_str(), q.text.c_str());
      // Strips the icon and default button bits, leaving the button set: MB_YESNO with
      // MB_ICONQUESTION is 0x24, and the mask leaves 4, MB_YESNO, which is answered IDNO.
      const UINT set = q.type & MB_TYPEMASK;
      // Nobody is there to answer in a batch, so each question gets the declining reply; a box
      // with only OK is just acknowledged.
      return set == MB_OK ? IDOK : set == MB_YESNO ? IDNO : IDCANCEL;
    });
  }
  CWrxBaseTool tool(&request);
  m_pMainWnd = &tool;
  if (window) {
    tool.DoModal();
  } else {
    tool.InitWithoutWindow();
    // Called directly because no modal loop runs here to fire a timer. It suits batch requests
    // only, as RunRequest always starts a batch.
    tool.RunRequest();
  }
  // tool is a local object, so the pointer is cleared before it goes out of scope.
  m_pMainWnd = nullptr;
  ConversionPipeline::Uninstall();
  // Interactive use returns 0 even when files failed; only a batch reports failures as 1.
  return request.batch && tool.failed_files() > 0 ? 1 : 0;
}

int CWrxBaseApp::ExitInstance() {
  CWinApp::ExitInstance();
  return exit_code_;
}

}  // namespace wrxbase
