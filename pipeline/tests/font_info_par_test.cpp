// The record's PAR file against a fixture built byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "pipeline/font_info.h"
#include "pipeline/tests/pipeline_test_util.h"
#include "platform/core/safe_write.h"

namespace {

// The stream as the class library's archive lays it out.
struct Bytes {
  std::vector<unsigned char> b;
  // Puts out the low byte first, so 15000 (0x3A98) becomes 98 3A 00 00. The cast to unsigned comes
  // before the shift so that negative values such as -1 are cut into bytes by their bit pattern.
  Bytes& i32(std::int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * k)));
    return *this;
  }
  // Copies the bit pattern with memcpy and sends it through i32, so a float takes the same four
  // bytes, low byte first, as an integer.
  Bytes& f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return i32(static_cast<std::int32_t>(u));
  }
  // The length goes ahead of the characters, with no terminator. One byte holds lengths up to 254;
  // 0xFF is the mark of the long form, so a string of 255 already needs it. A length of 300
  // (0x012C) becomes FF 2C 01.
  Bytes& str(const std::string& s) {
    if (s.size() < 255) {
      b.push_back(static_cast<unsigned char>(s.size()));
    } else {
      b.push_back(0xFF);
      b.push_back(static_cast<unsigned char>(s.size()));
      b.push_back(static_cast<unsigned char>(s.size() >> 8));
    }
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// The default parameters at 15000 units with the given feature file path.
Bytes default_stream(const std::string& header, int body, const std::string& feature, const std::string& kerning) {
  // The order of these calls is the file format: moving or adding one shifts what follows it. The
  // offset arithmetic in BytesMatchTheArchiveLayout also counts on the tail after the feature path
  // being two empty strings and two integers.
  Bytes x;
  x.str(header).i32(body).i32(2048).f32(25.0f).f32(10.0f).f32(500.0f).i32(0).f32(0.0f).str(kerning);
  x.i32(0).i32(36).f32(0.0f).f32(0.0f).f32(0.75f).f32(0.75f).i32(1).i32(1).i32(0).i32(0);
  x.str(feature).str("").str("").i32(3).i32(0);
  return x;
}

const char* kHeader = "TVX Puvik Conversion Parameter File V 1.05";

using orl::test::read_bytes;
using orl::test::write_bytes;

TEST(WritePar, BytesMatchTheArchiveLayout) {
  // "/fonts/" has 7 characters, and 7 + 293 = 300 is long enough to leave the one-byte length
  // form.
  const std::string feature = "/fonts/" + std::string(293, 'f');  // 300 characters
  ASSERT_EQ(feature.size(), 300u);
  FontInfoRecord r(15000, no_layout().c_str());
  r.FeatureFile = feature.c_str();
  const std::string path = pipeline_scratch("fixture.par");
  ASSERT_EQ(r.WritePar(path.c_str()), 0);
  const std::vector<unsigned char> got = read_bytes(path);
  const Bytes want = default_stream(kHeader, 15000, feature, "");
  EXPECT_EQ(got, want.b);
  // The 300-character path carries the three-byte prefix 0xFF and 300.
  const std::size_t at = want.b.size() - 8 - 2 - 303;
  // Counted from the end: 8 bytes for the two last integers, 2 for the two empty strings, then 3 +
  // 300 for the path with its prefix.
  EXPECT_EQ(got[at], 0xFF);
  EXPECT_EQ(got[at + 1] | (got[at + 2] << 8), 300);
  EXPECT_NE(r.WritePar(pipeline_scratch("no-dir/x.par").c_str()), 0);
}

TEST(ReadPar, LengthsFollowTheBodySizes) {
  const std::string path = pipeline_scratch("read.par");
  write_bytes(path, default_stream(kHeader, 15000, "/x/features.txt", "").b);
  FontInfoRecord r(1000, no_layout().c_str());
  // Values the file cannot yield, so that the checks below pass only if ReadPar really sets the
  // three lengths.
  r.MaxBezierDeviation = r.StemTolerance = r.MinStemLength = -1;
  r.KerningSource = "will be emptied";
  ASSERT_EQ(r.ReadPar(path.c_str()), 0);
  EXPECT_EQ(r.Bodysize, 1000) << "never taken from the file";
  // The file is in 15000 units and the record in 1000, so lengths are divided by 15: 25 becomes
  // about 1.667. RasterSize and DropoutPpem below are no lengths and come through as they are.
  EXPECT_NEAR(r.MaxBezierDeviation, 25.0 / 15, 1e-5);
  EXPECT_NEAR(r.StemTolerance, 10.0 / 15, 1e-5);
  EXPECT_NEAR(r.MinStemLength, 500.0 / 15, 1e-4);
  EXPECT_EQ(r.RasterSize, 2048);
  EXPECT_EQ(r.DropoutPpem, 36);
  EXPECT_FLOAT_EQ(r.CutInVertical, 0.75f);
  EXPECT_EQ(r.FeatureFile, "/x/features.txt");
  EXPECT_TRUE(r.KerningSource.IsEmpty()) << "an empty source in the file empties the record's";

  // A body size of 0 in the file counts as 15000.
  write_bytes(path, default_stream(kHeader, 0, "", "").b);
  FontInfoRecord z(1500, no_layout().c_str());
  ASSERT_EQ(z.ReadPar(path.c_str()), 0);
  // 25 * 1500 / 15000 = 2.5.
  EXPECT_NEAR(z.MaxBezierDeviation, 2.5, 1e-5);
}

TEST(ReadPar, KerningSourceOnlyWhenItExists) {
  const std::string afm = pipeline_scratch("kern.afm");
  // The temporary stream is closed at the end of the statement, so the file exists before ReadPar
  // looks for it.
  std::ofstream(afm) << "StartFontMetrics\n";
  const std::string path = pipeline_scratch("kern.par");
  struct Case {
    std::string in_file, expected;
  } cases[] = {{afm, afm}, {pipeline_scratch("gone.afm"), "record's own"}};
  for (const Case& c : cases) {
    write_bytes(path, default_stream(kHeader, 15000, "", c.in_file).b);
    FontInfoRecord r(15000, no_layout().c_str());
    r.KerningSource = "record's own";
    ASSERT_EQ(r.ReadPar(path.c_str()), 0);
    EXPECT_EQ(r.KerningSource, c.expected.c_str());
  }
}

TEST(ReadPar, OtherHeadersMissingFilesAndTruncation) {
  const std::string path = pipeline_scratch("bad.par");
  FontInfoRecord r(15000, no_layout().c_str());
  // The same record serves for all the failing reads below, so a value that slips in during one of
  // them is also seen by the later checks. The streams hold 2048 here, and the absurd one holds 1
  // where this record has a deviation of 25.
  r.RasterSize = 1234;
  r.FeatureFile = "mine";
  auto unchanged = [&r] { return r.RasterSize == 1234 && r.FeatureFile == "mine" && r.MaxBezierDeviation == 25.0f; };

  write_bytes(path, default_stream("TVX Puvik Conversion Parameter File V 1.04", 15000, "", "").b);
  EXPECT_EQ(r.ReadPar(path.c_str()), 3);
  EXPECT_TRUE(unchanged()) << "another version's file is not taken";

  EXPECT_EQ(r.ReadPar(pipeline_scratch("no-such.par").c_str()), 1);
  EXPECT_TRUE(unchanged());

  const std::vector<unsigned char> full = default_stream(kHeader, 15000, "feat", "kern").b;
  // Stops one byte short of the full stream, so even a missing last byte of the final integer has
  // to give status 2, with nothing taken from the fields read before it.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    write_bytes(path, std::vector<unsigned char>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    const int st = r.ReadPar(path.c_str());
    // Cut anywhere, also inside the header text: a truncated stream.
    EXPECT_EQ(st, 2) << cut;
    ASSERT_TRUE(unchanged()) << "cut at " << cut;
  }

  // Lengths past the end and absurd lengths: a status, nothing allocated.
  Bytes absurd;
  absurd.str(kHeader).i32(15000).i32(2048).f32(1).f32(1).f32(1).i32(0).f32(0);
  // Stands where the kerning source belongs. After the 0xFF mark comes the two-byte length 0xFFFF,
  // with only five bytes left behind it.
  absurd.b.insert(absurd.b.end(), {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'k'});
  write_bytes(path, absurd.b);
  EXPECT_EQ(r.ReadPar(path.c_str()), 2);
  EXPECT_TRUE(unchanged());
}

TEST(WritePar, FailedWriteKeepsTheOldFile) {
  const std::string path = pipeline_scratch("keep.par");
  const std::vector<unsigned char> old = default_stream(kHeader, 1000, "old", "").b;
  write_bytes(path, old);
  FontInfoRecord r(15000, no_layout().c_str());
  orl::safe_write_fail_after(20);
  EXPECT_EQ(r.WritePar(path.c_str()), 1);
  // Switches the forced failure off again; the second WritePar below has to succeed.
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(read_bytes(path), old);
  // Written and read back: the record's values round-trip.
  r.HintingMode = 2;
  // 12.5 is exact in binary and both records have 15000 units, so the value can be compared
  // without a tolerance.
  r.KerningLimit = 12.5f;
  r.Type1IconFile = "icon";
  ASSERT_EQ(r.WritePar(path.c_str()), 0);
  FontInfoRecord back(15000, no_layout().c_str());
  ASSERT_EQ(back.ReadPar(path.c_str()), 0);
  EXPECT_EQ(back.HintingMode, 2);
  EXPECT_EQ(back.KerningLimit, 12.5f);
  EXPECT_EQ(back.Type1IconFile, "icon");
}

}  // namespace
