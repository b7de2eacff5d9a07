// The pipeline driver, its conversion and import steps and the staging of
// outputs under temporary names (see conversion_pipeline.h).
#include "pipeline/run/conversion_pipeline.h"
#include "pipeline/run/pipeline_internal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fontfiles/cha_table.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_font.h"
#include "import/cff/import_otf.h"
#include "import/impimp.h"
#include "import/truetype/ttf2bezk.h"
#include "import/type1/type1_import.h"
#include "outline/bezk_convert.h"
#include "outside/tesmor/tesmor.h"
#include "pipeline/dialogs/export_fonts_dlg.h"
#include "pipeline/dialogs/font_info_dialogs.h"
#include "pipeline/font_info.h"
#include "pipeline/layout_check.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"
#include "platform/core/resources.h"

namespace {

// The listing sink of the running engine: the engines take a plain
// function pointer, so the current run's sink is kept here (one run at a
// time per process).
const PipelineEngines::Message* g_sink = nullptr;
// The temporary names of the running step's outputs and their final names:
// the listing names the files the step makes, not the names it writes them
// under.
const std::vector<std::pair<std::string, std::string>>* g_renames = nullptr;

}  // namespace

// The engines call this through a plain function pointer, so it finds the run's sink in g_sink;
// without an active SinkScope the text is dropped. The level is ignored.
void pipeline_engine_message(int, const char* text) {
  if (g_sink == nullptr || text == nullptr || *text == '\0') return;
  if (g_renames == nullptr) {
    (*g_sink)(text);
    return;
  }
  // Works on a copy, since the engine's text is const. While "/o/a.be" is being made, a message
  // naming "/o/~a.be" is listed with "/o/a.be".
  std::string t = text;
  // The search resumes behind the inserted final name, so replaced text is not scanned again. An
  // empty temporary name is left out because it would match at every position.
  for (const auto& [temp, final_path] : *g_renames)
    for (std::size_t k = 0; !temp.empty() && (k = t.find(temp, k)) != std::string::npos; k += final_path.size())
      t.replace(k, temp.size(), final_path);
  (*g_sink)(t.c_str());
}

// The character numbers of a BE or ZK font, from its header's index (no
// character is read); empty when the font cannot be opened or its header
// is damaged. `heights` tells whether the header holds its cap height,
// x-height and descender.
std::vector<int> font_character_numbers(const std::string& path, bool* heights) {
  std::vector<int> numbers;
  if (heights != nullptr) *heights = false;
  orl::rws::RecordFont font(14);
  // Returns with `heights` already set to false, so the caller's flag is defined on every path.
  if (font.open(path, true) != 0) return numbers;
  const std::int16_t* header = font.header();
  orl::rws::HeaderLayout l;
  // Each index entry takes three words, so the whole index must end within the header's capacity
  // before it is read: with entries at word 100 and two characters, words 100 and 103 are read and
  // 106 words are required.
  if (orl::rws::header_layout(header, &l) && l.entries + 3 * l.n <= font.capacity()) {
    // Cap height, x-height and descender (words 59, 61, 62).
    if (heights != nullptr) *heights = header[59] != 0 && header[61] != 0 && header[62] != 0;
    numbers.reserve(static_cast<std::size_t>(l.n));
    for (long i = 0; i < l.n; ++i) numbers.push_back(orl::rws::actual_number(header[l.entries + 3 * i]));
  }
  font.close();
  return numbers;
}

namespace {

// Gives the layout checks the callback type they expect and sends their texts the same way as the
// engines' messages.
int layout_message(int, char* text) {
  pipeline_engine_message(0, text);
  return 0;
}

// Makes a sink the current one for the length of a block and puts the previous one back on every
// way out, so nested scopes unwind in order.
class SinkScope {
 public:
  // Only the address is kept: the Message must outlive the scope, so a temporary must not be
  // passed.
  explicit SinkScope(const PipelineEngines::Message& m) : previous_(g_sink) { g_sink = &m; }
  ~SinkScope() { g_sink = previous_; }

 private:
  const PipelineEngines::Message* previous_;
};

// An empty path counts as not existing, which lets the callers pass an absent companion file
// without a test of their own.
bool exists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

// The characters of a BE or ZK font whose number no row of the layout
// holds (an export leaves them out), and all of its characters; {0, 0}
// when the font or the layout cannot be read.
std::pair<int, int> characters_outside_layout(const std::string& font_path, const std::string& layout_path) {
  ChaTable cha;
  ChaInit(&cha);
  if (ChaRead(layout_path.c_str(), &cha) != 0) return {0, 0};
  std::set<int> numbers;
  // A layout without this column gives a null value array; the set then stays empty and the result
  // is {0, 0}, not a count of every character as missing.
  const int key = ChaGetKeyId(cha, "BrennoNum");
  const auto* values = key >= 0 ? static_cast<const std::int32_t*>(ChaGetValueById(cha, key)) : nullptr;
  // The numbers are copied into the set because the value array belongs to the table, which is
  // freed right after the loop.
  for (std::int32_t r = 0; values && r < ChaGetNoOfEntries(cha); ++r) numbers.insert(values[r]);
  ChaFree(&cha);
  if (numbers.empty()) return {0, 0};
  const std::vector<int> font = font_character_numbers(font_path);
  int outside = 0;
  // Adds one for each number the set lacks: a font with characters 2 and 5 against a layout
  // holding 1, 2 and 3 gives {1, 2}.
  for (const int number : font) outside += numbers.count(number) == 0;
  return {outside, static_cast<int>(font.size())};
}
// The result of the removal is ignored on purpose of the callers' cleanup: a file that is not
// there is no error to them.
void remove_file(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

// A file the step writes: the engine gets `temp`, the result replaces
// `final_path` only when the step succeeded.
struct Staged {
  std::string final_path;
  std::string temp;
};

// "dir/name.ext" -> "dir/~name.ext": beside the target (the rename stays on
// one file system) and with the target's extension, which some engines read.
std::string staging_name(const std::string& path) {
  if (path.empty()) return {};
  const std::size_t slash = path.find_last_of('/');
  // Without a slash the whole path is the file name, so "a.be" becomes "~a.be" in the current
  // directory.
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "~" + path.substr(at);
}

// Holds the temporary names of one step from before the engine runs until the results are moved
// into place. While it lives, g_renames points into it and messages show the final names.
// Destroying it without a completed commit removes the temporary files, which is how a failed step
// cleans up by simply returning.
class Staging {
 public:
  Staging(const std::string& output, const std::vector<std::string>& companions) {
    // The output is entry 0, which temp(0) and commit rely on. Companions with an empty path are
    // left out, so their positions are not fixed; temp_of finds them by final path instead.
    files_.push_back({output, staging_name(output)});
    for (const std::string& c : companions)
      if (!c.empty()) files_.push_back({c, staging_name(c)});
    // A leftover must go before the engine starts: the mere existence of a temporary file is later
    // taken as proof that this step wrote it.
    for (const Staged& s : files_) remove_file(s.temp);  // leftovers of an interrupted run
    for (const Staged& s : files_) renames_.push_back({s.temp, s.final_path});
    previous_renames_ = g_renames;
    // A pointer to a member, so the object must stay where it is while registered; the deleted
    // copy operations keep it there.
    g_renames = &renames_;
  }
  ~Staging() {
    g_renames = previous_renames_;
    if (!committed_)
      for (const Staged& s : files_) remove_file(s.temp);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  // The index is not checked. The returned reference stays valid as long as the object does, since
  // the list does not change after construction.
  const std::string& temp(std::size_t i) const { return files_[i].temp; }
  const std::string& temp_of(const std::string& final_path) const {
    for (const Staged& s : files_)
      if (s.final_path == final_path) return s.temp;
    // An unknown or empty path yields this empty string, so the engine gets an empty name for a
    // companion that is not wanted. It is static because a reference to it is returned.
    static const std::string none;
    return none;
  }
  // Moves the written files over their targets: false (nothing replaced)
  // when the output was not written or a rename failed.
  bool commit(const std::vector<std::string>& stale) {
    // The output is the one file that must be there, whatever status the engine gave.
    if (!exists(files_[0].temp)) return false;
    for (const Staged& s : files_) {
      // A companion the engine did not write is no failure; the caller decides through `stale`
      // what happens to its old file.
      if (!exists(s.temp)) continue;
      if (std::rename(s.temp.c_str(), s.final_path.c_str()) != 0) return false;
    }
    // Set only after the last rename, so that on an earlier return the destructor still removes
    // the temporary files that remain.
    committed_ = true;
    // Old companions are deleted last, when the new output is already in place; a run that fails
    // before this point keeps them.
    for (const std::string& path : stale) remove_file(path);
    return true;
  }

 private:
  std::vector<Staged> files_;
  bool committed_ = false;
  // The pairs of temporary and final name in the form pipeline_engine_message reads through
  // g_renames.
  std::vector<std::pair<std::string, std::string>> renames_;
  const std::vector<std::pair<std::string, std::string>>* previous_renames_ = nullptr;
};

// The texts of the pipeline (string table of the library).
const std::vector<orl::StringEntry> kPipelineTexts = {
    {225, "+ do font export dialog "},
    {226, "- font export dialog done"},
    {236, "* skipping font export dialog"},
    {113, "*** sorry, conversion of unknown format not supported ***"},
    {204, "*** error: Macintosh Type 1 to intermediate PC Type 1 conversion failed ***"},
    {224, "*** error reading Macintosh 'sfnt' resource ***"},
    {247, "*** warning: kerning export failed, use AFM or TFM for none OTF export ***"},
    {230, "*** error : conversion failed ***"},
    {229, "*** warning: unable to copy AFM file ***"},
    {10114, "*** conversion error: not enough memory ***"},
    {10115, "*** conversion error: open T1 file failed ***"},
    {10116, "*** conversion error: open CHA file failed ***"},
    {10117, "*** conversion error: open VTM file failed ***"},
    {10118, "*** conversion error: BE file input or output failed ***"},
    {10119, "*** conversion error: unknown ***"},
    {293, "*** error: the export engine for this format is not available in this program ***"},
    {294, "*** error: the converted font \"%1\" could not be put in place ***"},
    {6501, "*** warning: the parameter file \"%1\" ends early or is damaged: its values are not used and the file is "
           "kept as it is ***"},
    {6503, "*** warning: the parameter file \"%1\" is not one of this program's version: its values are not used "
           "and the file is kept as it is ***"},
    {6502, "*** warning: the metrics file \"%1\" has lines longer than the font information can hold: they are kept "
           "as they are ***"},
    {6504, "*** warning: the metrics file \"%1\" gives the body size %2, which no font has: its values are taken as "
           "they stand, in the font's own body size ***"},
};


// Turns a Type 1 import status into the id of a listing text. Several statuses share one text, for
// example 2, 4 and 6 all give 10115, and an unlisted status gives the "unknown" text.
int type1_error_id(int status) {
  switch (status) {
    case 1: return 10114;
    case 2: case 4: case 6: return 10115;
    case 3: case 5: return 10118;
    case 7: case 8: return 10116;
    case 9: return 10117;
    default: return 10119;
  }
}

std::string lower(std::string s) {
  // The cast is needed because tolower is undefined for negative values, which a plain char above
  // 127 may have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string str(const CString& s) { return s.str(); }

}  // namespace

// May be called any number of times: the function-local statics do their work on the first call
// only. Both the constructor and Install call it, so the texts exist whichever comes first.
void RegisterPipelineTexts() {
  static orl::StringTableRegistration registration("pipeline_run", orl::ModuleKind::Library, kPipelineTexts);
  // The Export Fonts dialog and the record's sheets open from export mode:
  // their templates must exist before the first one is shown.
  static const bool dialogs = (RegisterFontInfoDialogs(), RegisterExportTexts(), true);
  (void)dialogs;
}

// Binds each step to its real engine; the members are plain function objects, so a caller can
// replace single ones before handing the set to a pipeline. The Message argument is unused in the
// wrappers here, because the engines report through pipeline_engine_message and thus need an
// active SinkScope.
PipelineEngines PipelineEngines::Defaults() {
  PipelineEngines e;
  e.convert_bezk = [](const std::string& in, const std::string& out, const std::string& fin,
                      const std::string& fout, int units, const std::vector<int>& characters, const Message&) {
    std::int32_t status = 0;
    // The argument block borrows the strings' buffers, which is enough as the conversion runs to
    // its end within this call. The engine reports its outcome through `status`.
    orl::outline::BezkConvertArgs a{in.c_str(), out.c_str(), fin.c_str(), fout.c_str(), units, 1, &status,
                                    pipeline_engine_message};
    // For an empty list the fields keep their defaults; no pointer to an empty array is passed.
    if (!characters.empty()) {
      a.characters = characters.data();
      a.character_count = static_cast<std::int32_t>(characters.size());
    }
    orl::outline::convert_bezk_font(a);
    return static_cast<int>(status);
  };
  e.import_type1 = [](const std::string& in, const std::string& out, const std::string& layout,
                      const std::string& vtm, int units, const std::string& format, const Message&) {
    // The engine takes a writable code buffer; "%.2s" copies at most two characters of the format,
    // so a longer format text cannot overrun it.
    char code[8] = {};
    std::snprintf(code, sizeof code, "%.2s", format.c_str());
    return import_type1_font(in.c_str(), out.c_str(), layout.c_str(), vtm.c_str(), units, code, pipeline_engine_message);
  };
  e.import_otf = [](const std::string& in, const std::string& layout, const std::string& out,
                    const std::string& vtm, const std::string& format, int units, const Message&) {
    // The order differs from the other importers: the layout comes before the output, and the
    // format is passed whole, not cut to two letters. All are strings, so the compiler does not
    // notice a swap.
    return import_otf_font(in.c_str(), layout.c_str(), out.c_str(), vtm.c_str(), format.c_str(), units,
                           pipeline_engine_message);
  };
  e.import_truetype = [](const std::string& in, const std::string& out, const std::string& layout,
                         const std::string& vtm, const std::string& tfm, int units, const std::string& format,
                         const Message&) {
    char code[8] = {};
    std::snprintf(code, sizeof code, "%.2s", format.c_str());
    return ttf2bezk(in.c_str(), out.c_str(), layout.c_str(), vtm.c_str(), tfm.c_str(), units, code,
                    pipeline_engine_message);
  };
  // Macintosh resource files cannot be read on this platform: the steps
  // fail, so that no font is reported as converted that was not.
  e.mac_type1_to_pc_type1 = [](const std::string& s, const std::string& i) {
    return CWRXBaseDlg::mac_type1_to_pc_type1(s.c_str(), i.c_str());
  };
  e.mac_sfnt_to_ttf = [](const std::string& s, const std::string& i) {
    return CWRXBaseDlg::mac_sfnt_to_ttf(s.c_str(), i.c_str());
  };
  SetExportEngines(e);
  // Set after SetExportEngines, so this dialog function is the one in force whatever that call
  // fills in.
  e.export_dialog = [](CExportFontsDlg& d) { return static_cast<int>(d.DoModal()); };
  return e;
}

ConversionPipeline::ConversionPipeline(CWRXBaseDlg& dlg, PipelineEngines engines)
    : dlg_(dlg), engines_(std::move(engines)) {
  RegisterPipelineTexts();
}

// The stored function owns a copy of the engines and builds a new pipeline for each call, so
// nothing held in a pipeline object carries over from one file to the next; what must last is kept
// in the dialog.
void ConversionPipeline::Install(PipelineEngines engines) {
  RegisterPipelineTexts();
  CWRXBaseDlg::SetDefaultFileOperation(
      [engines](CWRXBaseDlg& dlg) { return ConversionPipeline(dlg, engines).ProcessFile(); });
}

void ConversionPipeline::Uninstall() { CWRXBaseDlg::SetDefaultFileOperation({}); }

// Every text of the pipeline itself that is not a template goes through here; empty ones are
// dropped, so no blank lines appear.
void ConversionPipeline::list(const std::string& text) {
  if (!text.empty()) dlg_.WriteListing(text.c_str(), 1);
}

// Lists a string table text. With `arg` the dialog fills the placeholders %1 and %2; without it
// the text is loaded and listed as it stands. An id of zero or less means there is nothing to
// list.
void ConversionPipeline::list_id(int id, const char* arg, const char* arg2) {
  if (id <= 0) return;
  if (arg != nullptr) {
    dlg_.WriteListingText(id, arg, arg2);
  } else {
    std::string text;
    orl::LoadResourceString(static_cast<UINT>(id), text);
    list(text);
  }
}

PipelineEngines::Message ConversionPipeline::sink() {
  // The function captures this pipeline by pointer and must not be kept beyond its life.
  return [this](const std::string& text) { list(text); };
}

const char* ConversionPipeline::ExportFormatName(int format) {
  switch (format) {
    case 0: return "TrueType Format";
    case 1: return "PostScript Type 1 Format";
    case 2: return "OpenType (CFF)";
    case 3: return "OpenType (TT outlines)";
    default: return "UNKNOWN";
  }
}

// Names the kerning file by the kind of the kerning source: "/f/X.AFM" gives "wrxfont.af", any
// extension other than AFM or TFM gives "featkern.txt", and no source gives an empty name.
std::string ConversionPipeline::GetKerningFileName(const FontInfoRecord& record) {
  const std::string source = str(record.KerningSource);
  if (source.empty()) return {};
  const std::size_t dot = source.find_last_of('.');
  const std::size_t slash = source.find_last_of('/');
  // A dot before the last slash belongs to a directory: "/a.b/font" has its dot at 2 and its slash
  // at 4, so it has no extension.
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                              ? std::string()
                              : lower(source.substr(dot));
  if (ext == ".afm") return "wrxfont.af";
  if (ext == ".tfm") return "wrxfont.tf";
  return "featkern.txt";
}

int ConversionPipeline::ProcessFile() {
  if (dlg_.m_bCheckOnly != 0) {
    list("*** error: check only flag set for font conversion ***");
    return 0;
  }
  // Declared before the scope that points to it, so it is destroyed after the scope has restored
  // the previous sink.
  const PipelineEngines::Message messages = sink();
  SinkScope scope(messages);
  const int status = dlg_.m_bExportMode != 0 ? RunExport() : RunConversion(dlg_.GetConversionKind());
  // A failing step keeps what was at the output path before the run: the
  // engines wrote under temporary names, which are gone now.
  if (status != 0 && status != kUnsupportedSource) list_id(230);
  return status;
}

// Lists the layout file and the encoding key, each only when it tells something new: when the
// standard layout is in use, when that choice changed since entry, or when the value differs from
// the dialog's own. An id of zero or less turns the line off.
void ConversionPipeline::list_layout_lines(const CString& layout, const CString& key, int standardAtEntry) {
  // The second test covers a user who switched the standard layout off in the export dialog: the
  // flag is 0 now but was not at entry.
  const bool forced = dlg_.m_bUseStandardLayout != 0 || dlg_.m_bUseStandardLayout != standardAtEntry;
  const int layoutId = dlg_.m_nListingIds[kListLayoutFile];
  const int keyId = dlg_.m_nListingIds[kListEncodingKey];
  if (layoutId > 0 && !layout.IsEmpty() && (forced || layout != dlg_.m_strLayoutPath))
    dlg_.WriteListingText(layoutId, layout);
  if (keyId > 0 && !key.IsEmpty() && (forced || key != dlg_.m_strEncodingKey)) dlg_.WriteListingText(keyId, key);
}

// Converts or imports one font to BE (kinds 0 to 6) or ZK (7 to 13). The engines write to staged
// names; only after a status of 0 are the files moved to their targets and the leftovers of an
// earlier conversion removed. Any earlier return leaves the target files as they were.
int ConversionPipeline::RunConversion(int kind) {
  const int standardAtEntry = dlg_.m_bUseStandardLayout;
  if (kind < 0 || kind > 13) {
    // Nothing is converted, so nothing of an earlier run is removed; the
    // file counts as failed, since nothing asked for was written.
    list_id(113);
    return kUnsupportedSource;
  }
  // Local copies receive the standard layout, so the dialog keeps its own values and
  // list_layout_lines can compare the two.
  CString layout = dlg_.m_strLayoutPath, key = dlg_.m_strEncodingKey;
  CWRXBaseDlg::GetStandardLayout(layout, key, dlg_.m_bUseStandardLayout, 0, kind);
  list_layout_lines(layout, key, standardAtEntry);

  const std::string output = str(dlg_.m_strTargetPath);
  const std::string vtm = str(dlg_.m_strVtmPath), tfm = str(dlg_.m_strTfmPath), par = str(dlg_.m_strParPath);
  if (output.empty()) {
    list_id(230);
    return 1;
  }
  // From here to the end of the function the engines' messages are listed with the final names,
  // and each return without a commit discards what was written.
  Staging staging(output, {vtm, tfm});
  // References into `staging`, which is why it must outlive every use of them.
  const std::string& out = staging.temp(0);
  const std::string& tvtm = staging.temp_of(vtm);
  const std::string& ttfm = staging.temp_of(tfm);
  const std::string source = str(dlg_.m_strSourceA), lay = str(layout);
  const std::string intermediate = str(dlg_.m_strTempFiles[0]);
  const int units = static_cast<int>(dlg_.m_nBodySize);
  const char* format = kind >= 7 ? "zk" : "be";
  // The seven sources come in the same order for both targets: kind 9 is 9 - 7 = 2, a Type 1
  // import to ZK.
  const int base = kind >= 7 ? kind - 7 : kind;
  int status = 0;
  bool copy_afm = false;
  // An import improves every character it reads; those it changed are the
  // file's corrections (a BE or ZK conversion counts none).
  const bool import = base >= 2 && base <= 6;
  // The counter is shared by the importers and runs on, so it is cleared before the step and read
  // after the commit.
  if (import) impimp_reset_changed_count();
  switch (base) {
    case 0: status = kind >= 7 ? ConvertBEToZK(source, units, out) : ConvertBEToBE(source, units, out); break;
    case 1: status = kind >= 7 ? ConvertZKToZK(source, units, out) : ConvertZKToBE(source, units, out); break;
    case 2:
      status = ImportType1Font(source, lay, units, out, format, tvtm);
      copy_afm = status == 0;
      break;
    case 3:
      // The resource is first turned into a PC font at the intermediate path, then imported as in
      // case 2. If the first half fails, the import is not tried and the id of the listed text
      // serves as the status.
      if (engines_.mac_type1_to_pc_type1(source, intermediate) == 0) {
        status = ImportType1Font(intermediate, lay, units, out, format, tvtm);
      } else {
        list_id(204);
        status = 204;
      }
      copy_afm = status == 0;
      break;
    case 4: status = ImportTrueTypeFont(source, out, lay, tvtm, ttfm, units, kind >= 7 ? 1 : 0); break;
    case 5:
      if (engines_.mac_sfnt_to_ttf(source, intermediate) == 0) {
        status = ImportTrueTypeFont(intermediate, out, lay, tvtm, ttfm, units, kind >= 7 ? 1 : 0);
      } else {
        list_id(224);
        status = 224;
      }
      break;
    case 6: status = ImportOpenTypeFont(source, lay, units, out, format, tvtm); break;
    default: break;
  }
  // The destructor of `staging` removes the temporary files here; the old output and its
  // companions stay.
  if (status != 0) return status;
  // The companions of an earlier conversion that this one did not write.
  std::vector<std::string> stale;
  // An old metrics file beside a new font would describe the wrong font. The test looks at the
  // temporary names, so it must come before the commit renames them away.
  for (const std::string& c : {vtm, tfm})
    if (!c.empty() && !exists(staging.temp_of(c))) stale.push_back(c);
  // No step here writes the parameter file, so one found at this path stems from earlier work and
  // goes whenever a conversion succeeds.
  if (!par.empty()) stale.push_back(par);
  if (!staging.commit(stale)) {
    list_id(294, output.c_str());
    return 1;
  }
  // Done after the commit, since the copy goes straight to its final name without staging. Its
  // result is not used: a missing AFM file gives a warning but does not fail the conversion.
  if (copy_afm) CopyAfmFile(source, output);
  // The count is a long and the field an int, so it is capped, not wrapped.
  if (import) dlg_.m_nFileCorrections = static_cast<int>(std::min<long>(impimp_changed_count(), INT_MAX));
  return 0;
}

// Exports one BE or ZK font. The record is filled from the font, then from its VTM and parameter
// files, edited in the dialog or completed without it, and written back. Then the layout is
// checked and the format's exporter runs. The dialog's choices flow back into dlg_, so the next
// file starts from them.
int ConversionPipeline::RunExport() {
  const int standardAtEntry = dlg_.m_bUseStandardLayout;
  // A first set of paths, needed to find the VTM and parameter files; it is made again below when
  // the directory and format have been chosen.
  dlg_.MakeExportPaths(nullptr, 0);
  FontInfoRecord record(15000);
  record.VtmPath = dlg_.m_strVtmPath;
  record.ParPath = dlg_.m_strParPath;
  const std::string source = str(dlg_.m_strSourceA);
  // Measured values come first and the VTM file is read afterwards, so what the file gives
  // replaces what was measured.
  record.MeasureFont(source.c_str(), dlg_.m_strLayoutPath);
  record.FindKerningSource(source.c_str());
  record.ReadVtm(dlg_.m_strVtmPath);
  if (FontInfoRecord::CountOverlongVtmLines(dlg_.m_strVtmPath) > 0) list_id(6502, dlg_.m_strVtmPath);
  if (const std::optional<int> body = record.UnusableVtmBodysize())
    list_id(6504, dlg_.m_strVtmPath, std::to_string(*body).c_str());
  // A parameter file that could not be read whole, or one of another
  // version, is not rewritten with the defaults.
  const int par_status = record.ReadPar(dlg_.m_strParPath);
  // Remembered until after the dialog, where it decides whether the parameter file may be
  // overwritten.
  const bool par_unreadable = par_status == 2 || par_status == 3;
  if (par_status == 2) list_id(6501, dlg_.m_strParPath);
  if (par_status == 3) list_id(6503, dlg_.m_strParPath);

  CString dir, name, ext;
  Tesmor::SplitPath(source.c_str(), dir, name, ext);
  const CString fontName = name.Left(27);
  if (dlg_.m_strExportDir.IsEmpty()) {
    // Without an export directory of its own, the export goes where conversions go. The loop below
    // stops at one character, so the root "/" is kept.
    dlg_.m_strExportDir = dlg_.m_strTargetDir;
    // The export directory is kept without its final separator.
    while (dlg_.m_strExportDir.GetLength() > 1 && dlg_.m_strExportDir.Right(1) == "/")
      dlg_.m_strExportDir = dlg_.m_strExportDir.Left(dlg_.m_strExportDir.GetLength() - 1);
  }

  CExportFontsDlg exportDlg(nullptr);
  exportDlg.m_strFontName = fontName;
  exportDlg.m_strTargetPath = dlg_.m_strExportDir;
  exportDlg.m_nFormat = dlg_.m_nExportFormat;
  exportDlg.m_pCallerLayout = dlg_.m_pLayoutSelector.get();
  // The dialog works on this local record directly; it outlives the modal call, and the edits are
  // written from it below.
  exportDlg.m_pRecord = &record;
  exportDlg.m_bUseStandard = dlg_.m_bUseStandardLayout;
  exportDlg.m_nFileCount = dlg_.m_nFilesA;
  exportDlg.m_nFilesLeft = dlg_.m_nFilesALeft;
  exportDlg.m_bSkip = dlg_.m_bSkipExportDialog;
  exportDlg.m_strSourcePath = source.c_str();
  exportDlg.m_PathList = dlg_.m_ExportPaths;
  exportDlg.m_nPathCount = dlg_.m_nExportPathCount;
  // Stays IDOK when the dialog is skipped, so that path goes on as if it had been confirmed.
  int result = IDOK;
  if (dlg_.m_bSkipExportDialog != 0) {
    // With no dialog to supply them, the record's names are completed from the font name, cut to
    // 27 characters above.
    record.FillNames(fontName);
    list_id(236);
  } else {
    list_id(225);
    result = engines_.export_dialog(exportDlg);
    list_id(226);
  }
  // Cancelling is not a failure: the status is 0, so ProcessFile lists no error, and m_bCancel
  // tells the caller. Neither the VTM nor the parameter file has been written yet.
  if (result != IDOK) {
    dlg_.m_bCancel = 1;
    return 0;
  }
  // The edits are kept even when the export fails later.
  record.WriteVtm(dlg_.m_strVtmPath);
  if (!par_unreadable) record.WritePar(dlg_.m_strParPath);
  dlg_.m_strExportDir = exportDlg.m_strTargetPath;
  dlg_.m_nExportFormat = exportDlg.m_nFormat;
  dlg_.m_bUseStandardLayout = exportDlg.m_bUseStandard;
  dlg_.m_bSkipExportDialog = exportDlg.m_bSkip;
  dlg_.m_ExportPaths = exportDlg.m_PathList;
  dlg_.m_nExportPathCount = exportDlg.m_nPathCount;
  // The pipeline also runs without a window on screen; the controls are refreshed only when there
  // is one.
  if (dlg_.GetSafeHwnd() != nullptr) {
    dlg_.UpdateData(FALSE);
    dlg_.EnableControls();
    dlg_.Invalidate();
  }
  // The paths depend on the directory and format just chosen, so the target and the export kind
  // must be read after this call.
  dlg_.MakeExportPaths(dlg_.m_strExportDir, dlg_.m_nExportFormat);
  const int kind = dlg_.GetExportKind(dlg_.m_nExportFormat);
  CString layout = dlg_.m_strLayoutPath, key = dlg_.m_strEncodingKey;
  CWRXBaseDlg::GetStandardLayout(layout, key, dlg_.m_bUseStandardLayout, 1, kind);
  if (dlg_.m_bUseStandardLayout != 0) list_id(246);
  list_layout_lines(layout, key, standardAtEntry);
  if (dlg_.m_nListingIds[kListOutputDir] > 0) dlg_.WriteListingText(dlg_.m_nListingIds[kListOutputDir], dlg_.m_strTargetDir);
  if (dlg_.m_nListingIds[kListExportFormat] > 0)
    dlg_.WriteListingText(dlg_.m_nListingIds[kListExportFormat], ExportFormatName(dlg_.m_nExportFormat));

  int status = 0;
  // Loading is tried alone first, so that an unreadable layout gives one message and not the same
  // one from each check below.
  if (CheckLayoutFile(layout, key, layout_message, kLayoutLoadOnly) != 0) {
    status = 1;
  } else {
    // All three checks run even if the first fails, so the listing names every problem at once.
    if (CheckLayoutFile(layout, key, layout_message, kLayoutNeedColumns) != 0) status = 1;
    if (CheckLayoutFile(layout, "BrennoNum", layout_message, kLayoutNeedColumns) != 0) status = 1;
    // Glyph names must be present and unique. Warnings return 1003, which is not 0 either, so a
    // doubled or empty PSName stops the export.
    if (CheckLayoutFile(layout, "PSName", layout_message,
                        kLayoutNeedColumns | kLayoutUniqueValues | kLayoutNoEmptyValues) != 0)
      status = 1;
  }
  if (status != 0) return status;

  // Characters of the font the layout has no row for are not exported:
  // the listing says how many.
  if (const auto [outside, all] = characters_outside_layout(source, str(layout)); outside > 0)
    list("* " + std::to_string(outside) + " of the font's " + std::to_string(all) +
         " characters have no row in the character layout and are not exported");

  const std::string lay = str(layout), k = str(key), vtm = str(dlg_.m_strVtmPath);
  const std::string output = str(dlg_.m_strTargetPath), work = str(dlg_.m_strTempDir);
  // Kinds come in pairs, the even one for a BE source and the odd one for ZK: kind 5 is 4 + 1, a
  // ZK font for ExportType1 with its flag set.
  const int zk = kind % 2;
  switch (kind) {
    case 0: case 1: status = ExportTrueType(source, lay, k, vtm, zk, 0, record, output, work); break;
    case 2: case 3: status = ExportType1(source, lay, k, vtm, record, zk, 0, output, work); break;
    case 4: case 5: status = ExportType1(source, lay, k, vtm, record, zk, 1, output, work); break;
    case 6: case 7: status = ExportTrueType(source, lay, k, vtm, zk, 1, record, output, work); break;
    default: list_id(113); status = kUnsupportedSource; break;
  }
  // Kerning from a source other than AFM or TFM is named "featkern.txt"; kinds 0 to 3 then get the
  // warning, while 4 to 7, the OpenType exports, do not. A failed or cancelled export skips it.
  if (status == 0 && dlg_.m_bCancel == 0 && !record.KerningSource.IsEmpty() &&
      GetKerningFileName(record) == "featkern.txt" && kind >= 0 && kind <= 3)
    list_id(247);
  return status;
}

// The shared body of the four BE and ZK conversions: `in` and `out` name the formats for the
// engine, and the file type is set only when the output was written. An empty `characters` puts no
// restriction into the engine's arguments.
int ConversionPipeline::convert(const std::string& source, int units, const std::string& output, const char* in,
                                const char* out, const char* type, const char* creator,
                                const std::vector<int>& characters) {
  const int status = engines_.convert_bezk(source, output, in, out, units, characters, sink());
  if (status == 0) CWRXBaseDlg::set_mac_file_type(output.c_str(), type, creator);
  return status;
}

int ConversionPipeline::ConvertBEToBE(std::string source, int units, std::string output,
                                      const std::vector<int>& characters) {
  // The output given here is the staged name when called from RunConversion, so the type is set on
  // the temporary file before it is renamed.
  return convert(source, units, output, "be", "be", "BEFO", "QOVA", characters);
}
int ConversionPipeline::ConvertZKToBE(std::string source, int units, std::string output) {
  return convert(source, units, output, "zk", "be", "BEFO", "QOVA");
}
int ConversionPipeline::ConvertBEToZK(std::string source, int units, std::string output) {
  return convert(source, units, output, "be", "zk", "ZKFO", "ZKED");
}
int ConversionPipeline::ConvertZKToZK(std::string source, int units, std::string output,
                                      const std::vector<int>& characters) {
  return convert(source, units, output, "zk", "zk", "ZKFO", "ZKED", characters);
}

// Fills the gaps of an importer's VTM file from the font just written. It must run after a
// successful import, since it measures that font and reads that file.
void ConversionPipeline::complete_vtm(const std::string& font, const std::string& layout, const std::string& vtm) {
  FontInfoRecord record(15000);
  record.MeasureFont(font.c_str(), layout.c_str());
  record.ReadVtm(vtm.c_str());  // the importer's values win over the measured ones
  // Comes after both sources have been read, so the names are derived from the final FontName.
  record.FillNames(record.FontName);
  record.WriteVtm(vtm.c_str());
}

// Imports a PC Type 1 font, sets the file types and completes the metrics. An engine error is
// listed here with its own text, and the status returned makes ProcessFile add the general failure
// line.
int ConversionPipeline::ImportType1Font(std::string source, std::string layout, int units, std::string output,
                                        std::string format, std::string vtm) {
  const std::string code = format.substr(0, 2);
  const int status = engines_.import_type1(source, output, layout, vtm, units, code, sink());
  if (status != 0) {
    list_id(type1_error_id(status));
    return status;
  }
  if (code == "zk")
    CWRXBaseDlg::set_mac_file_type(output.c_str(), "ZKFO", "ZKED");
  else
    CWRXBaseDlg::set_mac_file_type(output.c_str(), "BEFO", "QOVA");
  CWRXBaseDlg::set_mac_file_type(vtm.c_str(), "TEXT", "ttxt");
  // Works on the staged files: `output` and `vtm` are still temporary names here, so a failed
  // commit also discards the completed metrics.
  complete_vtm(output, layout, vtm);
  return 0;
}

// Like the Type 1 import, but the engine's status is passed up without a text of its own, so
// beyond the engine's messages only the general failure line is listed.
int ConversionPipeline::ImportOpenTypeFont(std::string source, std::string layout, int units, std::string output,
                                           std::string format, std::string vtm) {
  const int status = engines_.import_otf(source, layout, output, vtm, format, units, sink());
  if (status == 0) {
    if (format.substr(0, 2) == "zk")
      CWRXBaseDlg::set_mac_file_type(output.c_str(), "ZKFO", "ZKED");
    else
      CWRXBaseDlg::set_mac_file_type(output.c_str(), "BEFO", "QOVA");
    complete_vtm(output, layout, vtm);
  }
  return status;
}

// Hands everything to the engine, including the TFM path the other imports do not take. Unlike
// them it neither sets file types nor calls complete_vtm. Only the value 1 for `zk` selects ZK.
int ConversionPipeline::ImportTrueTypeFont(std::string source, std::string output, std::string layout,
                                           std::string vtm, std::string tfm, int units, int zk) {
  return engines_.import_truetype(source, output, layout, vtm, tfm, units, zk == 1 ? "zk" : "be", sink());
}

// Copies the AFM file beside the source to the output's name: "/in/a.pfb" and "/out/b.be" give
// "/in/a.afm" and "/out/b.afm". Returns 0 or an errno value, and lists a warning on failure.
int ConversionPipeline::CopyAfmFile(std::string source, std::string output) {
  CString sdir, sname, sext, odir, oname, oext;
  Tesmor::SplitPath(source.c_str(), sdir, sname, sext);
  Tesmor::SplitPath(output.c_str(), odir, oname, oext);
  const std::string from = str(sdir + sname + ".afm"), to = str(odir + oname + ".afm");
  std::ifstream in(from, std::ios::binary);
  int error = 0;
  if (!in) {
    // Streams need not set errno, so a fixed code stands in when it is 0; otherwise a failure
    // would be returned as success.
    error = errno != 0 ? errno : ENOENT;
  } else {
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The whole file is read before the target is touched, so a read error leaves an existing AFM
    // file at the target alone.
    if (in.bad() || !orl::ReplaceFileContents(to, bytes.str())) error = errno != 0 ? errno : EIO;
  }
  if (error != 0) list_id(229);
  return error;
}
