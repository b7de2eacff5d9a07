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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/basetool/wrxbase_dlg.h"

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
  // convert_bezk_font (source, output, input code, output code, units,
  // the characters to convert: empty for every character).
  std::function<int(const std::string&, const std::string&, const std::string&, const std::string&, int,
                    const std::vector<int>&, const Message&)>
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
  // Whole export runs in place of the pipeline's own ExportTrueType and
  // ExportType1 (empty in the defaults: the pipeline runs its steps).
  std::function<int(const ExportRequest&, const Message&)> export_truetype;
  std::function<int(const ExportRequest&, const Message&)> export_type1;
  // Runs the prepared Export Fonts dialog; IDOK or IDCANCEL ("Quit").
  std::function<int(CExportFontsDlg&)> export_dialog;

  // The engines of an export run. They work on the files named in the
  // command system's file block (iofile) in the current directory, which
  // is the work directory: zi1 and bezb hint the font of the command file
  // and copy the hinted typeface's path into `target` (cmdsys::kPathLength
  // characters, the system's PATH_MAX);
  // call_tt1 and call_zbtt generate a TrueType font, t1gen a Type 1 font
  // from the job file.
  std::function<int(char* target, const Message&)> zi1;
  std::function<int(char* target, const Message&)> bezb;
  std::function<void(const Message&)> call_tt1;
  std::function<void(const Message&)> call_zbtt;
  std::function<void(const Message&)> t1gen;
  // The OpenType compiler: a CFF font from a Type 1 font, and the layout
  // tables of a TrueType font ("features.otf" in `directory`).
  struct OtfFontArgs {
    std::string directory, feature_file, font_menu_db, font_file, otf_file, log_file;
    int options = 0;  // 0x20 subroutinize
    int style = 0;    // 1 bold, 2 italic
  };
  std::function<int(const OtfFontArgs&, const Message&)> make_otf_font;
  std::function<int(const std::string& directory, const std::string& feature_file, const std::string& n2g_file,
                    const std::string& log_file, const Message&)>
      make_tt_features;
  // The kerning feature file from an AFM ("" for none): 0, 1 the AFM
  // cannot be read, 2 the output cannot be written.
  std::function<int(const std::string& afm, const std::string& output, int units)> afm_kern_to_feature;
  // The record's values into the compiled OpenType-CFF font
  // (SetRecordMetrics): 0 or the container's status.
  std::function<int(const std::string& otf, const FontInfoRecord& record)> set_record_metrics;

  // The real engines.
  static PipelineEngines Defaults();
};

// The sizes of the ten engine work blocks of an export run, in bytes.
inline constexpr std::size_t kEngineBlockBytes[10] = {600000, 2000000, 2000000, 31200, 120000,
                                                      120000, 60000,   120000,  120000, 60000};
// The command system's capacity words while the blocks are set.
inline constexpr int kEngineCapacity[4] = {1000000, 300000, 15600, 1000000};

// Sets the command system's capacity words and its largest accepted
// character records.
void init_engine_limits();

// The kerning feature text without the "pos" rules that name a glyph
// missing from the font's glyph list (the text of its AFM, or with `afm`
// false of its name-to-GID file); `dropped` counts them. The text is kept
// as it is when the list names no glyph or nothing is dropped.
std::string KeepPairsOfFont(const std::string& feature, const std::string& names_text, bool afm, int& dropped);
// An AFM text that names no units per em, with "Comment UnitsPerEm 1000"
// after its StartFontMetrics line (AFM metrics are thousandths of the em);
// any other text unchanged.
std::string NameAfmUnits(const std::string& afm);

// Copies the table `tag` (four characters, big-endian) of the SFNT file
// `source` into the SFNT file `target`, which is rewritten with a new
// directory, checksums and head checksum adjustment. 0 (also when the source
// has no such table), 7001 the target has the table already (the target is
// left unchanged), 7002 no memory, 7003 a file cannot be opened, 7004 read
// error, 7005 write error.
std::uint16_t move_sfnt_table(std::uint32_t tag, const char* source, const char* target);

// Puts the record's values into a compiled OpenType-CFF font, whose
// compiler derives them from the font program and rules of its own: the
// horizontal header's ascender, descender and line gap, the OS/2 typo
// values, strike-out, usWinAscent and usWinDescent (never below the head
// table's yMax and -yMin), the fsSelection bits USE_TYPO_METRICS, WWS and
// OBLIQUE of the record (added; an OS/2 table of version 2 or 3 becomes
// version 4 for them),
// the post underline, and names 1, 2 and 4 of the
// English Windows and Macintosh records (FontFamilyName, SubfamilyName,
// FullName, each when set). Lengths are scaled from the record's Bodysize
// to the font's units per em and rounded once. The file is rewritten with
// new checksums; 0, or the container's status (7006 a table missing).
std::uint16_t SetRecordMetrics(const char* otf, const FontInfoRecord& record);

class ConversionPipeline {
 public:
  explicit ConversionPipeline(CWRXBaseDlg& dlg, PipelineEngines engines = PipelineEngines::Defaults());

  // Makes the pipeline CWRXBaseDlg's default file operation, with `engines`
  // for every run; Uninstall removes it.
  static void Install(PipelineEngines engines = PipelineEngines::Defaults());
  static void Uninstall();

  PipelineEngines& Engines() { return engines_; }

  // The status of a source no step converts or exports (a ZI file, a
  // TrueType font given to an export): the file is not done.
  static constexpr int kUnsupportedSource = 113;

  // The per-file operation: 0 done, skipped or cancelled; kUnsupportedSource
  // for a source no step takes; else the first failing step's status (1 for
  // a failed layout check).
  int ProcessFile();
  // Conversion mode with a given conversion kind (0..14).
  int RunConversion(int kind);
  // Export mode.
  int RunExport();

  // ---- the steps (status 0 for success) ----
  // The rescaling steps convert only `characters` when they are given.
  int ConvertBEToBE(std::string source, int units, std::string output, const std::vector<int>& characters = {});
  int ConvertZKToBE(std::string source, int units, std::string output);
  int ConvertBEToZK(std::string source, int units, std::string output);
  int ConvertZKToZK(std::string source, int units, std::string output, const std::vector<int>& characters = {});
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

  // ---- the steps of an export run (work files relative to the work
  // directory, which is the current directory while they run) ----
  // The character group files and hint parameter file, "all.bf" with
  // `all_group` (every character when empty), and the fifth group "all.bw"
  // with `written_group` when given (the characters the hinting run hints
  // with the stem widths measured over "all.bf"); 0, or 1 when one cannot
  // be written (listed).
  int WriteGroupFiles(std::string work_dir, const FontInfoRecord& record, const std::string& all_group = {},
                      const std::string& written_group = {});
  // The text of the group file "all.bf" for exporting the BE or ZK `font`
  // with `layout`: ranges ("chg") of the font's characters that the layout
  // names (its BrennoNum, BrennoComp and BrennoVNum values) or that the
  // generators read as reference characters; every character ("cha") when
  // the layout names them all, when the font or the layout cannot be read,
  // or when the ranges would not fit a character selection.
  // `read`, when given, receives the font's characters that the hinting
  // of the export reads (those of the ranges and of the other group files),
  // or nothing when it reads every character.
  static std::string ExportCharacterGroup(const std::string& font, const std::string& layout,
                                          std::vector<int>* read = nullptr);
  static void RemoveGroupFiles(std::string work_dir);
  // The two-block command file of one autohinting run (statistics of
  // group 3, "all.bf", then hinting of `hinted_group`: 3, or 5 for
  // "all.bw"); 0 or 1 (listed).
  int WriteHintCommandFile(std::string font, const FontInfoRecord& record, std::string command_file, int zi,
                           int truetype, int hinted_group = 3);
  // Autohinting of `font` into `hinted`; 0 or 1. `target` (cmdsys::kPathLength
  // characters) receives the hinted typeface's path.
  int RunZBHinting(std::string font, FontInfoRecord& record, std::string hinted, char* target, int truetype,
                   int hinted_group = 3);
  int RunZIHinting(std::string font, FontInfoRecord& record, std::string hinted, char* target, int truetype,
                   int hinted_group = 3);
  // The job files of the generators; 0 or 1 (listed). `zi` picks the
  // typeface extension ".zi" (1) or ".zb" (0).
  int WriteTrueTypeJobFile(std::string typeface, std::string key, const FontInfoRecord& record, std::string job,
                           int zi);
  int WriteType1JobFile(std::string typeface, std::string key, const FontInfoRecord& record, std::string job,
                        int zi);
  // TrueType generation (with the OpenType layout tables for `opentype`);
  // 0 or a status.
  int RunTrueTypeGeneration(std::string typeface, std::string layout, std::string key, int opentype,
                            FontInfoRecord& record, std::string ttf, char* target, int zi);
  // Type 1 generation into `pfb` (AFM and PFM beside it); 0 or 1.
  int RunType1Generation(std::string typeface, std::string layout, std::string key, FontInfoRecord& record,
                         std::string pfb, int zi);
  // The kerning source into the work directory; 0, or 1 (string 227).
  int CopyKerningSource(const FontInfoRecord& record, std::string work_dir);
  // The OpenType compilers' feature files; 0 or a status.
  int PrepareCffFeatureFiles(std::string dir, const FontInfoRecord& record);
  int PrepareTrueTypeFeatureFiles(std::string dir, const FontInfoRecord& record);
  static void RemoveFeatureFiles(std::string dir);

  // Format name of the export format line.
  static const char* ExportFormatName(int format);

 private:
  int convert(const std::string& source, int units, const std::string& output, const char* in, const char* out,
              const char* type, const char* creator, const std::vector<int>& characters = {});
  void complete_vtm(const std::string& font, const std::string& layout, const std::string& vtm);
  void list(const std::string& text);
  void list_id(int id, const char* arg = nullptr, const char* arg2 = nullptr);
  void list_layout_lines(const CString& layout, const CString& key, int standardAtEntry);
  PipelineEngines::Message sink();
  // Export run helpers (export_runs.cpp).
  int run_hinting(const std::string& font, FontInfoRecord& record, const std::string& hinted, char* target,
                  int truetype, int zi, int hinted_group);
  int hint_export_font(const std::string& font, FontInfoRecord& record, int zk, int truetype,
                       const std::string& hinted, char* target, std::string& typeface, int hinted_group);
  int ask_overwrite(const std::vector<std::string>& targets, bool& refused);
  int stage_in(const std::string& source, int zk, FontInfoRecord& record, const std::string& w,
               const std::string& ext, const std::string& vtm, const std::string& work,
               const std::string& hinted_layout,  // its characters hinted; empty: every character
               bool measure_every,                // the stem widths measured over every character
               int& hinted_group);                // the group the hinting run hints
  int write_text_file(const std::string& path, const std::string& text);
  int fill_iofile(const char* title, const std::string& command, const std::string& parameter, bool units);
  int engine_messages(const char* title);
  int keep_pairs_of_font(const std::string& featkern, const std::string& names_file, bool afm);
  int write_main_feature_file(const std::string& dir, const FontInfoRecord& record);

  CWRXBaseDlg& dlg_;
  PipelineEngines engines_;
};

// Registers the pipeline's listing texts (done by the constructor).
void RegisterPipelineTexts();
