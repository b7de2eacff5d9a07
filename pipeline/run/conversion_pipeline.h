// The conversion pipeline: the default per-file operation of the base tool
// dialog (CWRXBaseDlg::ProcessFile while no tool overrides it).
//
// Conversion mode turns the source font (BE, ZK, PFB, TrueType,
// OpenType-CFF) into a BE or ZK font with its VTM and TFM companions at the
// dialog's output paths; export mode runs the Export Fonts dialog on the
// font's information record, writes the record's VTM and PAR files and hands
// the font to the export step of its kind.
//
// Every engine is reached through PipelineEngines; the defaults call the
// real ones, tests put fakes in. Lines go to the dialog's listing at level 1,
// engine messages too (through a callback bound to the running pipeline).
//
// Outputs are never removed before a run: the engines write under temporary
// names beside the outputs, which replace the old files only when the step
// succeeded. A failing step leaves the old output and companions as they
// were; after a success the old companions the step did not write again
// (a TFM, a PAR) are removed so that none describes another font.
//
//   ConversionPipeline::Install();          // CWRXBaseDlg::ProcessFile runs it
//   ConversionPipeline p(dlg);              // or directly, with own engines
//   p.Engines().import_type1 = fake;
//   int status = p.ProcessFile();
//
// One run at a time per process (the engines share process-wide units).
#pragma once

#include <functional>
#include <string>

#include "checker/wrxbase_dlg.h"

class CExportFontsDlg;
class FontInfoRecord;

// What an export step gets (the dialog's paths after MakeExportPaths).
struct ExportRequest {
  std::string source;       // BE or ZK font
  std::string layout;       // layout file
  std::string key;          // encoding key
  std::string vtm;          // VTM file beside the source
  int zk = 0;               // 1 for a ZK source
  int opentype = 0;         // 1 for the OpenType formats
  FontInfoRecord* record = nullptr;
  std::string output;       // the font to make
  std::string work_dir;     // the dialog's temporary directory
};

// Engine entry points. Paths are whole strings; every engine returns 0 for
// success. `message` hands a text to the listing.
struct PipelineEngines {
  using Message = std::function<void(const std::string&)>;
  // convert_bezk_font (source, output, input code, output code, units).
  std::function<int(const std::string&, const std::string&, const std::string&, const std::string&, int,
                    const Message&)>
      convert_bezk;
  // import_type1_font (source, output, layout, VTM, units, format code).
  std::function<int(const std::string&, const std::string&, const std::string&, const std::string&, int,
                    const std::string&, const Message&)>
      import_type1;
  // import_otf_font (source, layout, output, VTM, format code, units).
  std::function<int(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, int, const Message&)>
      import_otf;
  // ttf2bezk (source, output, layout, VTM, TFM, units, format code).
  std::function<int(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, int, const std::string&, const Message&)>
      import_truetype;
  // The Macintosh steps (source, intermediate).
  std::function<int(const std::string&, const std::string&)> mac_type1_to_pc_type1;
  std::function<int(const std::string&, const std::string&)> mac_sfnt_to_ttf;
  // The export runs of the TrueType and Type 1 families.
  std::function<int(const ExportRequest&, const Message&)> export_truetype;
  std::function<int(const ExportRequest&, const Message&)> export_type1;
  // Runs the prepared Export Fonts dialog; IDOK or IDCANCEL ("Quit").
  std::function<int(CExportFontsDlg&)> export_dialog;

  // The real engines (the export runs report that they are not available
  // in this build and fail).
  static PipelineEngines Defaults();
};

class ConversionPipeline {
 public:
  explicit ConversionPipeline(CWRXBaseDlg& dlg, PipelineEngines engines = PipelineEngines::Defaults());

  // Makes the pipeline CWRXBaseDlg's default file operation, with `engines`
  // for every run; Uninstall removes it.
  static void Install(PipelineEngines engines = PipelineEngines::Defaults());
  static void Uninstall();

  PipelineEngines& Engines() { return engines_; }

  // The per-file operation: 0 done, skipped, cancelled or no step for the
  // kind; else the first failing step's status (1 for a failed layout check).
  int ProcessFile();
  // Conversion mode with a given conversion kind (0..14).
  int RunConversion(int kind);
  // Export mode.
  int RunExport();

  // ---- the steps (status 0 for success) ----
  int ConvertBEToBE(std::string source, int units, std::string output);
  int ConvertZKToBE(std::string source, int units, std::string output);
  int ConvertBEToZK(std::string source, int units, std::string output);
  int ConvertZKToZK(std::string source, int units, std::string output);
  int ImportType1Font(std::string source, std::string layout, int units, std::string output, std::string format,
                      std::string vtm);
  int ImportOpenTypeFont(std::string source, std::string layout, int units, std::string output,
                         std::string format, std::string vtm);
  int ImportTrueTypeFont(std::string source, std::string output, std::string layout, std::string vtm,
                         std::string tfm, int units, int zk);
  // Copies the AFM beside the source to the output's name with ".afm";
  // 0, or the system error code (string 229 listed).
  int CopyAfmFile(std::string source, std::string output);
  int ExportTrueType(std::string source, std::string layout, std::string key, std::string vtm, int zk,
                     int opentype, FontInfoRecord& record, std::string output, std::string work_dir);
  int ExportType1(std::string source, std::string layout, std::string key, std::string vtm,
                  FontInfoRecord& record, int zk, int opentype, std::string output, std::string work_dir);
  // The kerning file's name in the work directory: "" for no source,
  // "wrxfont.af" for an AFM, "wrxfont.tf" for a TFM, else "featkern.txt".
  static std::string GetKerningFileName(const FontInfoRecord& record);

  // Format name of the export format line.
  static const char* ExportFormatName(int format);

 private:
  int convert(const std::string& source, int units, const std::string& output, const char* in, const char* out,
              const char* type, const char* creator);
  void complete_vtm(const std::string& font, const std::string& layout, const std::string& vtm);
  void list(const std::string& text);
  void list_id(int id, const char* arg = nullptr);
  void list_layout_lines(const CString& layout, const CString& key, int standardAtEntry);
  PipelineEngines::Message sink();

  CWRXBaseDlg& dlg_;
  PipelineEngines engines_;
};

// Registers the pipeline's listing texts (done by the constructor).
void RegisterPipelineTexts();
