// The export runs: a BE or ZK font hinted and generated as TrueType, Type 1,
// OpenType-CFF or OpenType-TT in the tool's work directory, the results
// placed at the output path.
//
// Every work file is named after the base name "wrxfont"; the command and
// job files and the engines' file block name them relative to the work
// directory, which is the current directory while the run lasts. The
// previous current directory is restored on every path out of a run.
// Nothing at the output path is touched before the results exist: they are
// written beside their targets and renamed together at the end, so a failed
// run keeps the old font and its metrics files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/command_loop.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/hinting/char_steps.h"
#include "cmdsys/hinting/hint_programs.h"
#include "fontfiles/cha_table.h"
#include "import/sfnt/sfnt_file.h"
#include "outside/tesmor/tesmor.h"
#include "pipeline/font_info.h"
#include "pipeline/run/conversion_pipeline.h"
#include "pipeline/run/pipeline_internal.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"
#include "platform/core/safe_write.h"
#include "platform/core/winmem.h"
#include "truetype/job/generate/tt_generator.h"
#include "truetype/otf/afm_kern.h"
#include "truetype/otf/hot_front.h"
#include "type1/gen/job_params.h"
#include "type1/gen/t1gen.h"

namespace cs = orl::cmdsys;

namespace {

constexpr const char* kBase = "wrxfont";

const std::vector<orl::StringEntry> kExportTexts = {
    {135, "One or more of the target files are already existing. Do you want to overwrite existing files?"},
    {153,
     "One or more of the target files are already existing. Do you want to overwrite all existing files in batch "
     "processing without asking again?"},
    {136, "*** note: user refused to overwrite existing target files ***"},
    {227, "*** warning: unable to copy Spacing file \"%s\" ***"},
    {240, "*** error : unable to copy feature file \"%s\" ***"},
    {295, "*** error: not enough memory for the engines' work blocks ***"},
    {296, "*** error: unable to write the work file \"%s\" ***"},
    {297, "*** error: the path \"%s\" is too long for the engines' file fields ***"},
    {298, "*** error: unable to enter the work directory \"%s\" ***"},
    {299, "*** error: unable to place the exported file \"%s\" ***"},
    {300, "*** warning: %s kerning pairs name glyphs that are not in the font and are left out ***"},
    {301, "*** error: another export run is active in this program ***"},
    {6503, "*** error: unable to write the font information into \"%s\" ***"},
};

std::string text_of(int id, const std::string& arg = {}) {
  std::string text;
  orl::LoadResourceString(static_cast<UINT>(id), text);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

bool exists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }
void remove_file(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}
std::string str(const CString& s) { return s.str(); }

std::string current_dir() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  std::string d = buffer;
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

// A copy of a whole file; 0 or the system error code.
int copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return errno != 0 ? errno : ENOENT;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return EIO;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return errno != 0 ? errno : EACCES;
  const std::string data = bytes.str();
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out) return errno != 0 ? errno : EIO;
  ::chmod(to.c_str(), 0644);  // normal attributes
  return 0;
}

std::string format(const char* f, double a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, f, a);
  return buffer;
}
std::string format(const char* f, double a, double b) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, f, a, b);
  return buffer;
}

// The name and extension of a path ("dir/wrxfont.be" -> "wrxfont.be").
std::string file_part(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string without_ext(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Stores a text with its terminating zero in a field of the file block
// (the caller has checked that it fits).
template <std::size_t N>
void set_field(char (&field)[N], const std::string& text) {
  std::memset(field, ' ', N);
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
}

// The current directory of the process for the lifetime of the object:
// the run enters the work directory and is back where it started on every
// way out.
class WorkDirectory {
 public:
  explicit WorkDirectory(const std::string& dir) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) saved_ = buffer;
    entered_ = !dir.empty() && !saved_.empty() && ::chdir(dir.c_str()) == 0;
  }
  ~WorkDirectory() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) {
      // Nothing better to do: the saved directory has gone.
    }
  }
  bool entered() const { return entered_; }

 private:
  std::string saved_;
  bool entered_ = false;
};

// The ten engine work blocks (zero-filled movable blocks, locked), their
// addresses in the command system's pointer variables and the engines'
// typeface and character buffers. Freed, and the engines' buffer pointers
// cleared, when the object goes.
class EngineBlocks {
 public:
  EngineBlocks() {
    for (int i = 0; i < 10; ++i) {
      handle_[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kEngineBlockBytes[i]);
      address_[i] = handle_[i] != nullptr ? GlobalLock(handle_[i]) : nullptr;
      if (address_[i] == nullptr) ok_ = false;
    }
    if (!ok_) return;
    for (int i = 0; i < 10; ++i) cs::workblk.block[i] = address_[i];
    init_engine_limits();
    // The hinting programs' buffers: block 2 the source typeface, block 1
    // the target typeface, block 3 the character header, block 4 the
    // contour directory, blocks 5 to 7 the character's x, y and point
    // codes, blocks 8 to 10 the BE points.
    cs::HintTypefaces& t = cs::hint_typefaces;
    t.source_header = static_cast<std::int16_t*>(address_[1]);
    t.source_capacity = kEngineCapacity[0];
    t.target_header = static_cast<std::int16_t*>(address_[0]);
    t.target_capacity = kEngineCapacity[1];
    t.char_header = static_cast<float*>(address_[2]);
    t.contour_directory = static_cast<std::int16_t*>(address_[3]);
    t.directory_capacity = kEngineCapacity[2];
    t.x = static_cast<float*>(address_[4]);
    t.y = static_cast<float*>(address_[5]);
    t.point_codes = static_cast<std::int16_t*>(address_[6]);
    t.point_capacity = static_cast<int>(kEngineBlockBytes[6] / sizeof(std::int16_t));
    cs::be_work = {static_cast<std::int16_t*>(address_[9]), static_cast<float*>(address_[7]),
                   static_cast<float*>(address_[8]), static_cast<int>(kEngineBlockBytes[9] / sizeof(std::int16_t))};
  }
  ~EngineBlocks() { release(); }
  bool ok() const { return ok_; }
  void release() {
    if (released_) return;
    released_ = true;
    cs::HintTypefaces& t = cs::hint_typefaces;
    t.source_header = t.target_header = t.contour_directory = t.point_codes = nullptr;
    t.char_header = t.x = t.y = nullptr;
    t.source_capacity = t.target_capacity = t.directory_capacity = t.point_capacity = 0;
    cs::be_work = {};
    for (int i = 0; i < 10; ++i) {
      cs::workblk.block[i] = nullptr;
      if (handle_[i] == nullptr) continue;
      if (address_[i] != nullptr) GlobalUnlock(handle_[i]);
      GlobalFree(handle_[i]);
      handle_[i] = nullptr;
    }
  }

 private:
  HGLOBAL handle_[10] = {};
  void* address_[10] = {};
  bool ok_ = true;
  bool released_ = false;
};

// The two blocks of the TrueType job reader, for one generator run.
class JobReaderBlocks {
 public:
  JobReaderBlocks() {
    for (HGLOBAL& h : handle_) {
      h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 262140);
      if (h == nullptr || GlobalLock(h) == nullptr) ok_ = false;
    }
  }
  ~JobReaderBlocks() {
    for (HGLOBAL h : handle_)
      if (h != nullptr) GlobalUnlock(h), GlobalFree(h);
  }
  bool ok() const { return ok_; }

 private:
  HGLOBAL handle_[2] = {};
  bool ok_ = true;
};

// The files of a directory (names only), for the sweep at the end of a run.
std::set<std::string> directory_files(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) out.insert(e.path().filename().string());
  return out;
}

// One export run at a time per process: the current directory and the
// engines' blocks are process-wide.
class RunGuard {
 public:
  RunGuard() : ok_(!active_) { active_ = true; }
  ~RunGuard() {
    if (ok_) active_ = false;
  }
  bool ok() const { return ok_; }

 private:
  static inline bool active_ = false;
  bool ok_;
};

// The results of a run, placed together: each is written beside its target
// through the safe writer and renamed over it only when all were written.
int place_results(const std::vector<std::pair<std::string, std::string>>& files, std::string& failed) {
  std::vector<std::unique_ptr<orl::SafeFileWriter>> writers;
  for (const auto& [from, to] : files) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
      failed = to;
      return ENOENT;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    auto w = std::make_unique<orl::SafeFileWriter>(to, "~");
    if (!w->open() || !w->write(data.data(), data.size())) {
      failed = to;
      return w->error() != 0 ? w->error() : EIO;
    }
    writers.push_back(std::move(w));
  }
  for (std::size_t i = 0; i < writers.size(); ++i) {
    if (!writers[i]->commit()) {
      failed = files[i].second;
      return writers[i]->error() != 0 ? writers[i]->error() : EIO;
    }
  }
  return 0;
}

}  // namespace

void RegisterExportTexts() {
  static orl::StringTableRegistration registration("pipeline_run_export", orl::ModuleKind::Library, kExportTexts);
}

void init_engine_limits() {
  for (int i = 0; i < 4; ++i) cs::workblk.capacity[i] = kEngineCapacity[i];
  cs::init_zi_maxalloc();
  cs::init_be_maxalloc();
}

void SetExportEngines(PipelineEngines& e) {
  e.zi1 = [](char* target, const PipelineEngines::Message&) { return ::zi1(pipeline_engine_message, target); };
  e.bezb = [](char* target, const PipelineEngines::Message&) { return ::bezb(pipeline_engine_message, target); };
  e.call_tt1 = [](const PipelineEngines::Message&) {
    orl::truetype::install_tt_job();
    cs::call_tt1(pipeline_engine_message);
  };
  e.call_zbtt = [](const PipelineEngines::Message&) {
    orl::truetype::install_tt_job();
    cs::call_zbtt(pipeline_engine_message);
  };
  e.t1gen = [](const PipelineEngines::Message&) { orl::type1::t1gen(pipeline_engine_message); };
  e.make_otf_font = [](const PipelineEngines::OtfFontArgs& a, const PipelineEngines::Message&) {
    return orl::truetype::make_otf_font(nullptr, a.directory.c_str(), a.feature_file.c_str(), nullptr, nullptr, nullptr,
                                        a.font_menu_db.c_str(), nullptr, a.font_file.c_str(), a.otf_file.c_str(),
                                        a.log_file.c_str(), static_cast<std::uint16_t>(a.options),
                                        static_cast<std::uint16_t>(a.style), pipeline_engine_message);
  };
  e.make_tt_features = [](const std::string& dir, const std::string& features, const std::string& n2g,
                          const std::string& log, const PipelineEngines::Message&) {
    return orl::truetype::make_tt_features(nullptr, dir.c_str(), features.c_str(), nullptr, n2g.c_str(), log.c_str(),
                                           pipeline_engine_message);
  };
  e.afm_kern_to_feature = [](const std::string& afm, const std::string& out, int units) {
    return orl::truetype::afm_kern_to_feature(afm.empty() ? nullptr : afm.c_str(), out.c_str(), units);
  };
  e.set_record_metrics = [](const std::string& otf, const FontInfoRecord& record) {
    return static_cast<int>(SetRecordMetrics(otf.c_str(), record));
  };
}

std::uint16_t move_sfnt_table(std::uint32_t tag, const char* source, const char* target) {
  SfntFile* from = nullptr;
  SfntFile* to = nullptr;
  TtStatus status = open_sfnt_file(&from, source);
  if (from == nullptr) return status;
  status = open_sfnt_file(&to, target);
  if (to != nullptr) {
    SfntTable* record = nullptr;
    if (find_sfnt_table(from, tag, &record) == 1) {
      status = add_sfnt_table(to, *record);
      if (status == 0) {
        record->data = nullptr;  // the target owns the data now
        status = write_sfnt_file(to, target);
      }
    }
  }
  free_sfnt_file(&from);
  free_sfnt_file(&to);
  return status;
}

// ---- small helpers of the steps ----

int ConversionPipeline::write_text_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (out) out.close();
  if (!out) {
    list(text_of(296, path));
    return 1;
  }
  return 0;
}

int ConversionPipeline::fill_iofile(const char* title, const std::string& command, const std::string& parameter,
                                    bool units) {
  for (const std::string& field : {command, parameter})
    if (field.size() > cs::kPathLength - 1) {
      list(text_of(297, field));
      return 1;
    }
  set_field(cs::iofile.title, title);
  set_field(cs::iofile.command, command);
  if (parameter.empty())
    std::memset(cs::iofile.parameter, ' ', sizeof cs::iofile.parameter);
  else
    set_field(cs::iofile.parameter, parameter);
  if (units) set_field(cs::iofile.unit_digits, " ");
  return 0;
}

int ConversionPipeline::engine_messages(const char* title) {
  // The file named by the title field, in the work directory.
  const std::string path = current_dir() + title;
  if (!exists(path)) return 0;
  dlg_.ListModuleMessages(path.c_str());
  remove_file(path);
  return 1;
}

// ---- group files, command files and the autohinting steps ----

namespace {

constexpr const char* kAllCharacters = "chi\ncha\nend\n";
// The characters of the group files besides "all.bf": the stem measure's
// ranges, the white-stem character and the key character (and the key
// character the hinting takes when its file names none).
constexpr std::pair<int, int> kMeasureRanges[] = {{101, 126}, {304, 326}, {1701, 1794}};
constexpr int kWhiteCharacter = 313, kKeyCharacter = 101, kDefaultKeyCharacter = 109;
// The group numbers in "groups.da": the statistics run measures the stem
// widths of "all.bf" (third) into its stem data "all.pa"; the hinting run
// hints "all.bf" too, or "all.bw" (fifth) when that is written: the
// characters an export writes under the statistics group's name, so that
// their hints follow the widths measured over every character.
constexpr int kStatisticsGroup = 3, kWrittenGroup = 5;

// The characters whose heights the TrueType generator reads from the hinted
// typeface for the control values of an editable font (besides the
// layout's rows and the Type 1 generator's reference characters, the other
// characters an export reads by number).
constexpr int kGeneratorReferences[] = {115, 307, 315, 505, 510};

}  // namespace

std::string ConversionPipeline::ExportCharacterGroup(const std::string& font, const std::string& layout,
                                                     std::vector<int>* read) {
  if (read != nullptr) read->clear();
  bool heights = false;
  std::vector<int> numbers = font_character_numbers(font, &heights);
  if (numbers.empty()) return kAllCharacters;
  // Every number of the layout's character columns: the rows' own
  // characters, their components and their vertical variants.
  std::set<int> wanted;
  {
    ChaTable t;
    ChaInit(&t);
    const bool read = ChaRead(layout.c_str(), &t) == 0;
    const int keys[] = {ChaGetKeyId(t, "BrennoNum"), ChaGetKeyId(t, "BrennoComp"), ChaGetKeyId(t, "BrennoVNum")};
    if (read && keys[0] >= 0) {
      for (int c = 0; c < t.sNoOfKeys; ++c) {
        const ChaColumn& column = t.pChaColomn[c];
        if (std::find(std::begin(keys), std::end(keys), column.key) == std::end(keys) ||
            ChaGetKeyType(t, column.key) != 2 || column.values == nullptr)
          continue;
        const auto* v = static_cast<const std::int32_t*>(column.values);
        for (std::int32_t r = 0; r < t.lNoOfEntries; ++r)
          if (v[r] >= 0) wanted.insert(v[r]);
      }
    }
    ChaFree(&t);
  }
  if (wanted.empty()) return kAllCharacters;
  for (const std::int32_t n : orl::type1::kT1DefaultReferences)
    if (n >= 0) wanted.insert(n);
  for (const int n : kGeneratorReferences) wanted.insert(n);
  // Ranges over the font's characters: a range runs on while the font has
  // no character between its ends that the export leaves out.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::pair<int, int>> ranges;
  bool open = false, outside = false;
  for (const int n : numbers) {
    if (wanted.count(n) == 0) {
      open = false;
      outside = true;
    } else if (open) {
      ranges.back().second = n;
    } else {
      ranges.emplace_back(n, n);
      open = true;
    }
  }
  // Nothing left out, or more ranges than a selection holds: every
  // character, as for a layout made for the whole font.
  if (!outside || ranges.empty() || 2 * ranges.size() > static_cast<std::size_t>(cs::kSelectionCapacity))
    return kAllCharacters;
  std::string text = "chi\n";
  for (const auto& [first, last] : ranges) text += "chg " + std::to_string(first) + "," + std::to_string(last) + "\n";
  // What the hinting reads: these ranges, the other groups and the key
  // character; a header without its heights has them measured on the key
  // characters of a file, so then every character.
  if (read != nullptr && heights) {
    for (const int n : numbers) {
      bool in = n == kWhiteCharacter || n == kKeyCharacter || n == kDefaultKeyCharacter;
      for (const auto& [first, last] : kMeasureRanges) in = in || (first <= n && n <= last);
      for (const auto& [first, last] : ranges) in = in || (first <= n && n <= last);
      if (in) read->push_back(n);
    }
  }
  return text + "end\n";
}

int ConversionPipeline::WriteGroupFiles(std::string work_dir, const FontInfoRecord& record,
                                        const std::string& all_group, const std::string& written_group) {
  const float s = static_cast<float>(record.Bodysize) / 15000.0f;
  std::string prep = "tvx\n";
  for (const char* k : {"xsm", "ysm", "xcm", "ycm", "slm"})
    prep += std::string(k) + format(" %5.3f,%5.3f\n", 1.2 * s, 30.0 * s);
  for (const char* k : {"xbm", "ybm"}) prep += std::string(k) + format(" %5.3f,%5.3f\n", 150.0 * s, 200.0 * s);
  prep += "end\n";
  std::string measure = "chi\n";
  for (const auto& [first, last] : kMeasureRanges)
    measure += "chg " + std::to_string(first) + "," + std::to_string(last) + "\n";
  measure += "end\n";
  std::string groups = "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,keychar.bf,\nrun\n";
  if (!written_group.empty()) groups += "typ ,all.bw,\nrun\n";
  std::vector<std::pair<const char*, std::string>> files = {
      {"groups.da", groups + "end\n"},
      {"measure.bf", measure},
      {"white.bf", "chi\nchs " + std::to_string(kWhiteCharacter) + "\nend\n"},
      {"all.bf", all_group.empty() ? std::string(kAllCharacters) : all_group},
      {"keychar.bf", "chi\nchs " + std::to_string(kKeyCharacter) + "\nend\n"},
      {"prep.bf", prep},
  };
  if (!written_group.empty()) files.emplace_back("all.bw", written_group);
  for (const auto& [name, text] : files)
    if (write_text_file(work_dir + name, text) != 0) return 1;
  return 0;
}

void ConversionPipeline::RemoveGroupFiles(std::string work_dir) {
  if (work_dir.empty()) return;
  for (const char* name : {"groups.da", "measure.bf", "white.bf", "all.bf", "keychar.bf", "prep.bf", "all.bw"})
    remove_file(work_dir + name);
}

int ConversionPipeline::WriteHintCommandFile(std::string font, const FontInfoRecord& record,
                                             std::string command_file, int zi, int truetype, int hinted_group) {
  const std::string s = file_part(font);
  const std::string h = without_ext(s) + (zi != 0 ? ".zi" : ".zb");
  const int r = truetype != 0 ? record.RasterSize : 1000;
  const std::string typ = "arc 9999,9999,9999\ntyp " + s + ",groups.da," + h + "\n";
  const std::string common = "sgr 4\npgr " + std::to_string(r) + "," + std::to_string(r) + "\n" +
                             format("pto %5.1f\n", record.StemTolerance) + "psh 1.0\nfli 11\nfst 1\n" +
                             format("pbm %5.1f\n", record.MinStemLength / 100.0);
  std::string text = typ + "chs " + std::to_string(kStatisticsGroup) + "\nppa 13\n" + common +
                     (record.IgnoreBaselines != 0 ? "fhl 1\n" : "fhl 0\n") + "run\nchi\n";
  text += typ + (truetype != 0 ? "ppa 25\n" : "ppa 24\n") + "chs " + std::to_string(hinted_group) + "\n" + common +
          (record.IgnoreBaselines != 0 ? "fhl 1\n" : "") + "run\nend\n";
  return write_text_file(command_file, text);
}

int ConversionPipeline::run_hinting(const std::string& font, FontInfoRecord& record, const std::string& hinted,
                                    char* target, int truetype, int zi, int hinted_group) {
  // The command file beside the font, named relative to the work directory.
  const std::string command = without_ext(file_part(font)) + ".bef";
  const std::string command_path = current_dir() + command;
  if (WriteHintCommandFile(font, record, command_path, zi, truetype, hinted_group) != 0) {
    remove_file(command_path);
    return 1;
  }
  const char* title = zi != 0 ? "ZI Processing" : "ZB Processing";
  int status = fill_iofile(title, command, {}, true);
  if (status == 0) {
    cs::init_units();
    cs::init_command_tables();
    cs::init_stem_capacity();
    std::memset(target, 0, cs::kPathLength);
    (zi != 0 ? engines_.zi1 : engines_.bezb)(target, sink());
    target[cs::kPathLength - 1] = '\0';
    if (engine_messages(title) != 0) status = 1;
  }
  remove_file(command_path);
  if (!exists(hinted)) status = 1;
  return status;
}

int ConversionPipeline::RunZBHinting(std::string font, FontInfoRecord& record, std::string hinted, char* target,
                                     int truetype, int hinted_group) {
  return run_hinting(font, record, hinted, target, truetype, 0, hinted_group);
}

int ConversionPipeline::RunZIHinting(std::string font, FontInfoRecord& record, std::string hinted, char* target,
                                     int truetype, int hinted_group) {
  return run_hinting(font, record, hinted, target, truetype, 1, hinted_group);
}

// ---- the generation steps ----

int ConversionPipeline::WriteTrueTypeJobFile(std::string typeface, std::string key, const FontInfoRecord& record,
                                             std::string job, int zi) {
  std::string k = GetKerningFileName(record);
  if (k == "featkern.txt") k.clear();
  const std::string n = without_ext(file_part(typeface));
  std::string text = "arc 9999,9999,9999\ntyp " + n + (zi != 0 ? ".zi" : ".zb") + "," + k + ",\n";
  text += "fli " + std::to_string(record.HintingMode) + "\n";
  text += "sgr " + std::to_string(record.RasterSize) + "," + std::to_string(record.RasterSize) + "\n";
  text += "tab " + std::to_string(record.SpacingTableNumber) + "\n";
  text += format("cto %5.1f\n", record.MaxBezierDeviation);
  text += format("kli %5.1f\n", record.KerningLimit);
  text += "dou " + std::to_string(record.DropoutPpem) + "\n";
  text += format("xsm %5.1f\n", record.SingleWidthVertical);
  text += format("ysm %5.1f\n", record.SingleWidthHorizontal);
  text += format("txs %5.2f\n", record.CutInVertical);
  text += format("tys %5.2f\n", record.CutInHorizontal);
  text += "xss " + std::to_string(record.MinBlackDistVertical) + "\n";
  text += "yss " + std::to_string(record.MinBlackDistHorizontal) + "\n";
  text += "cut " + key + "\nlng ENG\nver 1\nrun\nend\n";
  return write_text_file(job, text);
}

int ConversionPipeline::WriteType1JobFile(std::string typeface, std::string key, const FontInfoRecord& record,
                                          std::string job, int zi) {
  std::string k = GetKerningFileName(record);
  if (k == "featkern.txt") k.clear();
  const std::string n = without_ext(file_part(typeface));
  std::string text = "l\narc 9999,9999,9999\ntyp " + n + (zi != 0 ? ".zi" : ".zb") + "," + k + "," + n + ".t1\n";
  text += format("cto %5.1f\n", record.MaxBezierDeviation);
  text += "fli " + std::to_string(record.HintingMode) + "\n";
  text += "cin " + key + "\nrun\nend\n";
  return write_text_file(job, text);
}

namespace {

// The layout path for the parameter field: as given when it fits, else a
// copy in the work directory under a short name.
std::string layout_for_field(const std::string& layout, const std::string& work, std::string& copy) {
  if (layout.size() <= cs::kPathLength - 1) return layout;
  copy = work + "wrxlayout.cha";
  if (copy_file(layout, copy) != 0) return layout;  // reported as too long
  return "wrxlayout.cha";
}

}  // namespace

int ConversionPipeline::RunTrueTypeGeneration(std::string typeface, std::string layout, std::string key,
                                              int opentype, FontInfoRecord& record, std::string ttf, char* target,
                                              int zi) {
  (void)target;
  const std::string work = current_dir();
  CString cdir, cname, cext;
  Tesmor::SplitPath(typeface.c_str(), cdir, cname, cext);
  const std::string d = str(cdir), n = str(cname);
  const std::string dir = d.empty() ? work : d;  // the directory for absolute paths
  const std::string job = d + n + "_TT.bef";
  const std::string job_path = d.empty() ? work + job : job;
  if (WriteTrueTypeJobFile(typeface, key, record, job_path, zi) != 0) {
    remove_file(job_path);
    return 1;
  }
  std::string layout_copy;
  int status = fill_iofile("TT Processing", job, layout_for_field(layout, work, layout_copy), false);
  if (status == 0) {
    JobReaderBlocks blocks;
    if (!blocks.ok()) {
      list(text_of(295));
      status = 1;
    } else {
      (zi != 0 ? engines_.call_tt1 : engines_.call_zbtt)(sink());
      if (engine_messages("TT Processing") != 0) status = 1;
      if (!exists(ttf)) status = 1;
    }
  }
  remove_file(layout_copy);
  if (status == 0 && opentype == 1) {
    status = PrepareTrueTypeFeatureFiles(dir, record);
    if (status == 0)
      status = engines_.make_tt_features(dir, dir + "features.txt", dir + n + ".n2g", dir + "hotlog.txt", sink());
    if (status == 0) status = move_sfnt_table(sfnt_tag("GSUB"), (dir + "features.otf").c_str(), ttf.c_str());
    if (status == 0) status = move_sfnt_table(sfnt_tag("GPOS"), (dir + "features.otf").c_str(), ttf.c_str());
    remove_file(dir + n + ".n2g");
    remove_file(dir + "features.otf");
    remove_file(dir + "features.txt");
    RemoveFeatureFiles(dir);
  }
  remove_file(job_path);
  return status;
}

int ConversionPipeline::RunType1Generation(std::string typeface, std::string layout, std::string key,
                                           FontInfoRecord& record, std::string pfb, int zi) {
  const std::string work = current_dir();
  CString cdir, cname, cext;
  Tesmor::SplitPath(typeface.c_str(), cdir, cname, cext);
  const std::string d = str(cdir), n = str(cname);
  const std::string job = d + n + "_T1.bef";
  const std::string job_path = d.empty() ? work + job : job;
  if (WriteType1JobFile(typeface, key, record, job_path, zi) != 0) {
    remove_file(job_path);
    return 1;
  }
  std::string layout_copy;
  int status = fill_iofile("T1 Processing", job, layout_for_field(layout, work, layout_copy), true);
  if (status == 0) {
    cs::init_units();
    cs::init_command_tables();
    cs::init_stem_capacity();
    engines_.t1gen(sink());
    if (engine_messages("T1 Processing") != 0) status = 1;
    if (!exists(pfb)) status = 1;
  }
  remove_file(layout_copy);
  remove_file(job_path);
  return status;
}

// ---- feature files and kerning data ----

namespace {

// The glyph names of a generated font: from its AFM ("C ... ; N name ;")
// or its name-to-GID file ("gid; name").
std::set<std::string> glyph_names(const std::string& text, bool afm) {
  std::set<std::string> names;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t at = std::string::npos;
    if (afm) {
      if (line.rfind("C ", 0) == 0 && (at = line.find("; N ")) != std::string::npos) at += 4;
    } else {
      const std::size_t semi = line.find(';');
      if (semi != std::string::npos && semi > 0 && line.find_first_not_of("0123456789") == semi) at = semi + 1;
    }
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at));
    std::string name;
    if (fields >> name) names.insert(name);
  }
  return names;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

std::string KeepPairsOfFont(const std::string& feature, const std::string& names_text, bool afm, int& dropped) {
  dropped = 0;
  const std::set<std::string> names = glyph_names(names_text, afm);
  if (names.empty()) return feature;
  std::string kept;
  std::istringstream in(feature);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string pos, a, b;
    if (fields >> pos >> a >> b && pos == "pos" && (names.count(a) == 0 || names.count(b) == 0)) {
      ++dropped;
      continue;
    }
    kept += line + "\n";
  }
  return dropped == 0 ? feature : kept;
}

// The compiler refuses a feature file that names a glyph the font lacks,
// and a font's kerning source often covers more glyphs than its layout
// exports: the pairs of other glyphs are left out of "featkern.txt".
int ConversionPipeline::keep_pairs_of_font(const std::string& featkern, const std::string& names_file, bool afm) {
  int dropped = 0;
  const std::string kept = KeepPairsOfFont(read_all(featkern), read_all(names_file), afm, dropped);
  if (dropped == 0) return 0;
  if (write_text_file(featkern, kept) != 0) return 1;
  list(text_of(300, std::to_string(dropped)));
  return 0;
}

namespace {

// AFM metrics are thousandths of the em unless the file says otherwise; the
// kerning converter takes a file without "Comment UnitsPerEm" as being in
// the target's units, which halves the kerning of a 2048-unit TrueType
// font. The work copy of such an AFM says so.
void name_afm_units(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  const std::string text = bytes.str(), named = NameAfmUnits(text);
  if (named != text) std::ofstream(path, std::ios::binary | std::ios::trunc) << named;
}

}  // namespace

std::string NameAfmUnits(const std::string& afm) {
  if (afm.find("Comment UnitsPerEm") != std::string::npos || afm.rfind("StartFontMetrics", 0) != 0) return afm;
  const std::size_t eol = afm.find('\n');
  if (eol == std::string::npos) return afm;
  std::string out = afm;
  out.insert(eol + 1, "Comment UnitsPerEm 1000\n");
  return out;
}

int ConversionPipeline::CopyKerningSource(const FontInfoRecord& record, std::string work_dir) {
  const std::string source = str(record.KerningSource);
  if (source.empty()) return 0;
  const std::string name = GetKerningFileName(record);
  if (copy_file(source, work_dir + name) != 0) {
    list(text_of(227, source));
    return 1;
  }
  if (name == std::string(kBase) + ".af") name_afm_units(work_dir + name);
  return 0;
}

int ConversionPipeline::write_main_feature_file(const std::string& dir, const FontInfoRecord& record) {
  const std::string feature = str(record.FeatureFile);
  if (feature.empty()) {
    static const char* const kDefault =
        "# --- POSITIONING\n\n"
        "include (featkern.txt);\n\n"
        "# --- TABLE DATA\n\n"
        "include (feathead.txt);\n\n"
        "include (featname.txt);\n\n"
        "include (featos2.txt);\n";
    return write_text_file(dir + "features.txt", kDefault);
  }
  const int error = copy_file(feature, dir + "features.txt");
  if (error != 0) list(text_of(240, feature));
  return error;
}

int ConversionPipeline::PrepareCffFeatureFiles(std::string dir, const FontInfoRecord& record) {
  int status = write_main_feature_file(dir, record);
  if (status != 0) return status;
  record.WriteFontMenuDb((dir + "fdb.txt").c_str());
  record.WriteOs2Features((dir + "featos2.txt").c_str());
  record.WriteHeadFeatures((dir + "feathead.txt").c_str());
  record.WriteNameFeatures((dir + "featname.txt").c_str());
  const std::string k = GetKerningFileName(record);
  if (k != "featkern.txt")
    status = engines_.afm_kern_to_feature(k.empty() ? std::string() : dir + k, dir + "featkern.txt", 1000);
  if (status == 0 && k != "featkern.txt")
    status = keep_pairs_of_font(dir + "featkern.txt", dir + kBase + ".afm", true);
  return status;
}

int ConversionPipeline::PrepareTrueTypeFeatureFiles(std::string dir, const FontInfoRecord& record) {
  int status = write_main_feature_file(dir, record);
  if (status != 0) return status;
  const std::pair<const char*, const char*> includes[] = {
      {"featos2.txt", "# hatch features dummy OS/2-table include file\n"},
      {"feathead.txt", "# hatch features dummy head-table include file\n"},
      {"featname.txt", "# hatch features dummy name-table include file\n"},
  };
  for (const auto& [name, line] : includes)
    if (write_text_file(dir + name, line) != 0) return 1;
  const std::string k = GetKerningFileName(record);
  if (k != "featkern.txt")
    status = engines_.afm_kern_to_feature(k.empty() ? std::string() : dir + k, dir + "featkern.txt",
                                          record.RasterSize);
  if (status == 0 && k != "featkern.txt")
    status = keep_pairs_of_font(dir + "featkern.txt", dir + kBase + ".n2g", false);
  return status;
}

void ConversionPipeline::RemoveFeatureFiles(std::string dir) {
  if (dir.empty()) return;
  for (const char* name :
       {"features.txt", "fdb.txt", "featos2.txt", "feathead.txt", "featname.txt", "featkern.txt", "hotlog.txt"})
    remove_file(dir + name);
}

// ---- the export runs ----

int ConversionPipeline::ask_overwrite(const std::vector<std::string>& targets, bool& refused) {
  bool any = false;
  for (const std::string& t : targets) any = any || exists(t);
  if (!any || dlg_.m_bOverwriteAll != 0) return 0;
  const UINT id = dlg_.m_nFilesALeft > 1 && dlg_.m_bSkipExportDialog != 0 ? 153 : 135;
  if (AfxMessageBox(id, MB_OKCANCEL, static_cast<UINT>(-1)) != IDOK) {
    refused = true;
    list(text_of(136));
    dlg_.m_bCancel = 1;
    return -1;
  }
  if (dlg_.GetSafeHwnd() != nullptr) dlg_.Invalidate();
  if (dlg_.m_bSkipExportDialog != 0) dlg_.m_bOverwriteAll = 1;
  return 0;
}

int ConversionPipeline::stage_in(const std::string& source, int zk, FontInfoRecord& record, const std::string& w,
                                 const std::string& ext, const std::string& vtm, const std::string& work,
                                 const std::string& hinted_layout, bool measure_every, int& hinted_group) {
  CopyKerningSource(record, work);
  int status = 0;
  const std::string font = w + ext;
  // Only the characters the hinting reads are brought to 15000 units.
  std::vector<int> hinted;
  std::string all_group = hinted_layout.empty() ? std::string() : ExportCharacterGroup(source, hinted_layout, &hinted);
  // Measured over every character, hinted over the group: the whole font
  // at 15000 units, the group in the written group file.
  std::string written_group;
  hinted_group = kStatisticsGroup;
  if (measure_every && !all_group.empty() && all_group != kAllCharacters) {
    written_group.swap(all_group);
    hinted.clear();
    hinted_group = kWrittenGroup;
  }
  if (record.Bodysize == 15000) {
    status = copy_file(source, font);
  } else {
    status = zk != 0 ? ConvertZKToZK(source, 15000, font, hinted) : ConvertBEToBE(source, 15000, font, hinted);
    if (status == 0) ::chmod(font.c_str(), 0644);
  }
  if (status == 0) status = copy_file(vtm, w + ".vtm");
  if (status == 0 && record.Bodysize != 15000) {
    record.Rescale(15000);
    status = record.WriteVtm((w + ".vtm").c_str());
  }
  if (status == 0) status = WriteGroupFiles(work, record, all_group, written_group);
  return status;
}

// The hinting step of an export: the ZI program for a ZK source, the ZB
// program for a BE source, with the listing's start and end lines. The
// typeface to generate from is the target the program names in `target`
// (cmdsys::kPathLength characters), or the hinted file itself when it
// names none.
int ConversionPipeline::hint_export_font(const std::string& font, FontInfoRecord& record, int zk, int truetype,
                                         const std::string& hinted, char* target, std::string& typeface,
                                         int hinted_group) {
  list("+ autohinting process is being started");
  const int status = zk != 0 ? RunZIHinting(font, record, hinted, target, truetype, hinted_group)
                             : RunZBHinting(font, record, hinted, target, truetype, hinted_group);
  list(status != 0 ? "*** error: autohinting process failed ***" : "- autohinting process has been finished");
  if (status != 0) return status;
  typeface = target;
  while (!typeface.empty() && typeface.back() == ' ') typeface.pop_back();
  if (typeface.empty()) typeface = hinted;
  return 0;
}

namespace {

// What every export run shares: the names, the work directory, the sweep.
struct ExportNames {
  std::string work, w, ext, out_dir, out_name, out_ext;
  ExportNames(const std::string& work_dir, const std::string& source, const std::string& output) : work(work_dir) {
    if (!work.empty() && work.back() != '/') work += '/';
    w = work + kBase;
    CString d, n, e;
    Tesmor::SplitPath(source.c_str(), d, n, e);
    ext = str(e);
    Tesmor::SplitPath(output.c_str(), d, n, e);
    out_dir = str(d), out_name = str(n), out_ext = str(e);
  }
};

// A path that stays valid when the run enters the work directory.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::error_code ec;
  const std::filesystem::path a = std::filesystem::absolute(path, ec);
  return ec ? path : a.string();
}
void absolute_paths(std::string& source, std::string& layout, std::string& vtm, std::string& output,
                    FontInfoRecord& record) {
  source = absolute(source), layout = absolute(layout), vtm = absolute(vtm), output = absolute(output);
  if (!record.KerningSource.IsEmpty()) record.KerningSource = absolute(str(record.KerningSource)).c_str();
  if (!record.FeatureFile.IsEmpty()) record.FeatureFile = absolute(str(record.FeatureFile)).c_str();
}

// Removes what a run left in the work directory: the named work files and
// every other file that was not there before the run.
void sweep(const ExportNames& names, const std::set<std::string>& before, const std::vector<std::string>& files) {
  for (const std::string& f : files) remove_file(f);
  for (const std::string& f : directory_files(names.work))
    if (before.count(f) == 0) remove_file(names.work + f);
}

}  // namespace

int ConversionPipeline::ExportTrueType(std::string source, std::string layout, std::string key, std::string vtm,
                                       int zk, int opentype, FontInfoRecord& record, std::string output,
                                       std::string work_dir) {
  if (engines_.export_truetype)
    return engines_.export_truetype({source, layout, key, vtm, zk, opentype, &record, output, work_dir}, sink());
  const RunGuard guard;
  if (!guard.ok()) {
    list(text_of(301));
    return 1;
  }
  absolute_paths(source, layout, vtm, output, record);
  const ExportNames names(work_dir, source, output);
  bool refused = false;
  int status = 0;
  std::set<std::string> before;
  std::string hinted;
  {
    WorkDirectory wd(names.work);
    if (!wd.entered()) {
      list(text_of(298, names.work));
      status = -1;
    } else {
      before = directory_files(names.work);
    }
    if (ask_overwrite({output}, refused) != 0) status = -1;
    // Only the characters the font is made of are hinted: the others would
    // be hinted for nothing and would weigh in the font's stem widths and
    // control values.
    int group = kStatisticsGroup;
    if (status == 0) status = stage_in(source, zk, record, names.w, names.ext, vtm, names.work, layout, false, group);
    EngineBlocks blocks;
    if (status == 0 && !blocks.ok()) {
      list(text_of(295));
      status = 1;
    }
    char target[cs::kPathLength] = {};
    hinted = names.w + (zk != 0 ? ".zi" : ".zb");
    std::string typeface;
    if (status == 0) status = hint_export_font(names.w + names.ext, record, zk, 1, hinted, target, typeface, group);
    if (status == 0) {
      list("+ TrueType conversion is being started");
      status = RunTrueTypeGeneration(typeface, layout, key, opentype, record, names.w + ".ttf", target, zk);
      if (status != 0) {
        list("*** error: TrueType conversion failed ***");
      } else {
        CWRXBaseDlg::set_mac_file_type((names.w + ".ttf").c_str(), "sfnt", "WRXD");
        list("- TrueType conversion has been finished");
      }
    }
    blocks.release();
    if (status == 0) {
      std::string failed;
      status = place_results({{names.w + ".ttf", output}}, failed);
      if (status != 0) list(text_of(299, failed));
    }
    if (wd.entered()) {
      const std::string k = GetKerningFileName(record);
      sweep(names, before,
            {names.work + "all.pa", names.w + names.ext, names.w + ".vtm", names.w + ".ttf", hinted, names.w + ".st",
             k.empty() ? std::string() : names.work + k});
      RemoveGroupFiles(names.work);
    }
  }
  return refused ? 0 : status;
}

int ConversionPipeline::ExportType1(std::string source, std::string layout, std::string key, std::string vtm,
                                    FontInfoRecord& record, int zk, int opentype, std::string output,
                                    std::string work_dir) {
  if (engines_.export_type1)
    return engines_.export_type1({source, layout, key, vtm, zk, opentype, &record, output, work_dir}, sink());
  const RunGuard guard;
  if (!guard.ok()) {
    list(text_of(301));
    return 1;
  }
  absolute_paths(source, layout, vtm, output, record);
  const ExportNames names(work_dir, source, output);
  const std::string out_afm = names.out_dir + names.out_name + ".afm";
  const std::string out_pfm = names.out_dir + names.out_name + ".pfm";
  bool refused = false;
  int status = 0;
  std::set<std::string> before;
  std::string hinted;
  {
    WorkDirectory wd(names.work);
    if (!wd.entered()) {
      list(text_of(298, names.work));
      status = -1;
    } else {
      before = directory_files(names.work);
    }
    std::vector<std::string> targets = {output};
    if (opentype == 0) targets.insert(targets.end(), {out_pfm, out_afm});
    if (ask_overwrite(targets, refused) != 0) status = -1;
    // Only the characters the font is made of are hinted, with the stem
    // widths measured over every character: the stem analysis fits these
    // outlines to the font's widths, so the Type 1 and OpenType-CFF exports
    // of one font (two standard layouts) and an export of the whole font
    // keep one outline and one set of hints for every character only when
    // the widths are measured over the same characters.
    int group = kStatisticsGroup;
    if (status == 0) status = stage_in(source, zk, record, names.w, names.ext, vtm, names.work, layout, true, group);
    EngineBlocks blocks;
    if (status == 0 && !blocks.ok()) {
      list(text_of(295));
      status = 1;
    }
    char target[cs::kPathLength] = {};
    hinted = names.w + (zk != 0 ? ".zi" : ".zb");
    std::string typeface;
    if (status == 0) status = hint_export_font(names.w + names.ext, record, zk, 0, hinted, target, typeface, group);
    if (status == 0) {
      list("+ T1 conversion is being started");
      status = RunType1Generation(typeface, layout, key, record, names.w + ".pfb", zk);
      if (status != 0) {
        list("*** error: T1 conversion failed ***");
      } else {
        CWRXBaseDlg::set_mac_file_type((names.w + ".pfb").c_str(), "PFBD", "WRXD");
        CWRXBaseDlg::set_mac_file_type((names.w + ".pfm").c_str(), "PFMD", "WRXD");
        list("- T1 conversion has been finished");
      }
    }
    blocks.release();
    if (status == 0 && opentype == 1) {
      status = PrepareCffFeatureFiles(names.work, record);
      if (status == 0) {
        PipelineEngines::OtfFontArgs a;
        a.directory = names.work;
        a.feature_file = names.work + "features.txt";
        a.font_menu_db = names.work + "fdb.txt";
        a.font_file = std::string(kBase) + ".pfb";
        a.otf_file = std::string(kBase) + ".otf";
        a.log_file = names.work + "hotlog.txt";
        a.options = record.Subroutinize != 0 ? 0x20 : 0;
        a.style = record.MacStyle;
        status = engines_.make_otf_font(a, sink());
        if (status == 0 && !exists(names.w + ".otf")) status = 1;
        if (status == 0 && engines_.set_record_metrics && engines_.set_record_metrics(names.w + ".otf", record) != 0) {
          list(text_of(6503, names.w + ".otf"));
          status = 1;
        }
      }
      if (status == 0) CWRXBaseDlg::set_mac_file_type((names.w + ".otf").c_str(), "sfnt", "ATMC");
    }
    if (status == 0) {
      std::string failed;
      if (opentype == 0)
        status = place_results({{names.w + ".pfb", output}, {names.w + ".afm", out_afm}, {names.w + ".pfm", out_pfm}},
                               failed);
      else
        status = place_results({{names.w + ".otf", output}}, failed);
      if (status != 0) list(text_of(299, failed));
    }
    if (wd.entered()) {
      const std::string k = GetKerningFileName(record);
      sweep(names, before,
            {names.work + "all.pa", names.w + names.ext, names.w + ".vtm", names.w + ".afm", names.w + ".pfm",
             names.w + ".pfb", hinted, names.w + ".t1", names.w + ".st", k.empty() ? std::string() : names.work + k,
             opentype == 1 ? names.w + ".otf" : std::string()});
      RemoveGroupFiles(names.work);
      if (opentype == 1) RemoveFeatureFiles(names.work);
    }
  }
  return refused ? 0 : status;
}
