// The contour checker's per-font drivers and its per-file operation.
//
// CheckBEFont and CheckZKFont open one font (Zeprin for BE, Krastel for ZK),
// name every character through the character layout table (columns
// "BrennoNum" and "PSName"), list it, run the stem and serif width check
// when one of its switches is on, run the contour checks (Jastro for BE with
// the extreme-point insertion first when selected, Molvar for ZK) with the
// options at that moment, and, when correcting, write every character into
// a temporary font whose header takes the source's metric words and the
// target's file name. ProcessFontFile runs the driver of the format, copies
// the temporary font over the target when correcting succeeded, and removes
// the temporary file in every case.
//
// Results (the driver's *job.result, ProcessFontFile's return): 0 success;
// a font-file status (outside/plindo/font_access.h: 2 missing, 3 damaged,
// 4 write error, 7 no I/O buffer, ...) when the source cannot be opened or
// read, or the temporary font cannot be opened or written; kCopyFailed when
// the corrected font cannot be copied to the target. A failure ends that
// font with an error line "*** error: ... ***" in the listing; the
// temporary font is then never copied, so an existing target stays as it
// was.
//
// Lines of the drivers go to the listing writer at level 1; the check
// functions and the stem check report through the callback at level 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "checker/drivers/check_options.h"
#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/records.h"
#include "outside/plindo/plindo.h"

namespace orlisk {

constexpr int kCopyFailed = 999;

// The argument block of one driver call.
struct FontCheckJob {
  std::string source_path;  // the font to check
  std::string temp_path;    // the temporary target font (made and removed per file)
  std::string target_path;  // where the corrected font goes
  std::string layout_path;  // character layout (CHA) file; may be empty
  std::int32_t correct = 0; // 1 "Check and Correct", 0 "Check"
  std::int32_t* result = nullptr;  // the driver's status (set to 0 at its start)
  // When set: how many characters the checks changed (set to 0 at the
  // driver's start; only a correcting run changes any).
  std::int32_t* corrected = nullptr;
};

// Guide values of a font for the stem and serif check: (source record, its
// 72-word header, guides, count, maximum) -> 1 when all three guide
// characters were found. The base tool dialog's GetGuideLines has this form.
using GuideLinesReader =
    std::function<int(BrennoFileAccessParam* acc, const std::uint16_t* header, float* guides, int count, int maximum)>;

// What a driver writes to and reads through.
struct CheckEnvironment {
  std::function<void(const char* text, int level)> write;  // the tool's listing lines
  MsgProcedure callback = nullptr;                          // for the outside functions
  GuideLinesReader guide_lines;                             // empty: ReadGuideLines
};

void CheckBEFont(FontCheckJob job, const BEOptionSet& options, const CheckEnvironment& env);
void CheckZKFont(FontCheckJob job, const ZKOptionSet& options, const CheckEnvironment& env);

// The per-file operation: the driver of `format` on `job` (its result field
// is ignored), then the copy to the target and the removal of the temporary
// file. Returns the file's result; *job.corrected (when set) the characters
// corrected in the font written to the target (0 when none was written).
int ProcessFontFile(CheckFormat format, FontCheckJob job, const BEOptionSet& be, const ZKOptionSet& zk,
                    const CheckEnvironment& env);

// The guide values from the font header (baseline 0, cap height word 59,
// x-height word 61, minus the descender word 62), replaced by the top of
// character 108 ('H'), the top of 324 ('x') and the bottom of 316 ('p')
// where those exist (read in mode "read "); count = min(maximum, 4) values
// are written. 1 when all three characters exist, else 0.
int ReadGuideLines(BrennoFileAccessParam* acc, const std::uint16_t* header, float* guides, int count, int maximum);

// One character's stem and serif width check (stems/width_check.h): copies
// the contour headers, locks the point blocks and calls the check; reports
// through `cb` at level 0.
void CheckStemsAndSerifs(ZKCharData* ch, std::int32_t be, float em, const float* guides, std::int32_t guide_count,
                         std::int32_t stem_direction, float stem_width, std::int32_t serif_width_selector,
                         float serif_width, std::int32_t serif_length_selector, float serif_length,
                         MsgProcedure cb);

}  // namespace orlisk
