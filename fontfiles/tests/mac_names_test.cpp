// Macintosh font file names: the 5-3-3 rule, the cleaned PostScript name,
// the family part, and the builders and checks of both modes.
#include <gtest/gtest.h>

#include <string>

#include "fontfiles/mac_names.h"

namespace {

// Resets the process-wide mode and preset around each test.
class MacNames : public ::testing::Test {
 protected:
  void TearDown() override {
    set_mac_names_mode(0);
    set_mac_preset_printer_name(nullptr);
  }
};

TEST_F(MacNames, PrinterFontNameFollowsTheFiveThreeThreeRule) {
  struct Case {
    const char* ps;
    const char* expected;
  } cases[] = {
      {"Corvina-BoldItalic", "CorviBolIta"},  // 5 + 3 + 3, the hyphen word adds nothing
      {"Corvina-Narrow", "CorviNar"},
      {"ITC-Ventaloop", "Venta"},             // "ITC-" prefix skipped
      {"ABC", "ABC"},                         // every capital starts a one-letter word
      {"Corvina-oblique", "Corvi"},           // lower-case text after a hyphen adds nothing
      {"Abc", "Abc"},                         // a short first word is taken whole
      {"ABoldItalicCondensedExtra", "ABolItaConExt"},  // word count not limited
      {"corvina2", "corvi"},                  // no capital: one word
      {"", ""},                               // empty name: empty file name
      {"ITC-", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mac_printer_font_name(c.ps), c.expected) << c.ps;
    char buf[64];
    mac_printer_font_name(buf, sizeof buf, c.ps);
    EXPECT_STREQ(buf, c.expected) << c.ps;
  }
  char small[4];
  mac_printer_font_name(small, sizeof small, "Corvina-Bold");
  EXPECT_STREQ(small, "Cor");  // cut to the buffer, always terminated
}

TEST_F(MacNames, PsNameBeginsWithACapitalAndDropsForbiddenCharacters) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"corvina new", "Corvinanew"},        // lower-case first letter capitalised, blank left out
      {"2nd (Bold)", "F2ndBold"},           // other first character kept after "F"
      {"Corvina", "Corvina"},
      {"a.b(c)%d[e]{f}<g>/h;i,j:k'l~m^n\\o`p\"q\xAC r\xA1s", "Abcdefghijklmnopqrs"},
      {" x", "Fx"},                         // a forbidden first character is left out too
      {"-Bold", "F-Bold"},
      {"\xE9t\xE9", "F\xE9t\xE9"},          // a high byte other than 0xAC/0xA1 stays
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mac_ps_name(c.text), c.expected) << c.text;
    char buf[64];
    mac_ps_name(c.text, buf, sizeof buf);
    EXPECT_STREQ(buf, c.expected);
  }
}

TEST_F(MacNames, FamilyPartCutsAfterTheFirstWord) {
  struct Case {
    const char* ps;
    const char* family;
    int cut;
  } cases[] = {
      {"CorvinaNeue-Bold", "Corvina", 7},  // cut before the N
      {"Corvina", "Corvina", -1},          // whole name, no cut
      {"ITCCorvina", "ITCCorvina", -1},    // leading capitals ITCC skipped, none follows
      {"Corvina-Bold", "Corvina", 7},      // a hyphen ends the family too
      {"corvina bold", "Corvinabold", -1}, // cleaned first
      {"", "", -1},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(mac_family_part(c.ps, "Ignored-In-Mode0", out), c.cut) << c.ps;
    EXPECT_EQ(out, c.family) << c.ps;
    char buf[64];
    EXPECT_EQ(mac_family_part(c.ps, nullptr, buf, sizeof buf), c.cut);
    EXPECT_STREQ(buf, c.family);
  }
}

TEST_F(MacNames, ModeOneFamilyPartUsesTheAlternativeNameAndSuffixes) {
  set_mac_names_mode(1);
  EXPECT_EQ(mac_names_mode(), 1);
  struct Case {
    const char* ps;
    const char* alt;
    const char* family;
    int cut;
  } cases[] = {
      {"Corvina-Bold", nullptr, "Corvina", 7},     // cut at the first '-'
      {"Corvina-Bold", "Other-It", "Other", 5},    // the alternative name when given
      {"CorvinaOu1", nullptr, "Corvina", 7},       // final suffix cut off
      {"CorvinaRo1", "", "Corvina", 7},            // empty alternative: the name itself
      {"Sh1", nullptr, "Sh1", -1},                 // shorter than four: stays whole
      {"CorvinaNeue", nullptr, "CorvinaNeue", -1}, // no capital cut in this mode
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(mac_family_part(c.ps, c.alt, out), c.cut) << c.ps;
    EXPECT_EQ(out, c.family) << c.ps;
  }
}

TEST_F(MacNames, FileNameBuildersOfBothModes) {
  EXPECT_EQ(mac_psf_file_name("Corvina-Bold", nullptr), "CorviBol.psf");
  EXPECT_EQ(mac_psf_file_name("Corvina-Bold", "Corvina"), "CorviBol");  // no suffix with a family
  EXPECT_EQ(mac_afm_file_name("Corvina-Bold"), "CorviBol.afm");
  EXPECT_EQ(mac_screen_file_name("corvina Neue", "Ignored"), "CorviNeu.scr");
  set_mac_preset_printer_name("Preset");
  EXPECT_EQ(mac_psf_file_name("Corvina-Bold", nullptr), "CorviBol.psf");  // mode 0 ignores it
  set_mac_names_mode(1);
  EXPECT_EQ(mac_psf_file_name("Corvina-Bold", nullptr), "Preset.psf");
  EXPECT_EQ(mac_afm_file_name("Corvina-Bold"), "Preset.afm");
  EXPECT_EQ(mac_screen_file_name("Family", "Corvina-Bold"), "Preset.scr");
  set_mac_preset_printer_name("");
  EXPECT_EQ(mac_afm_file_name("Corvina-Bold"), "CorviBol.afm");        // empty preset: 5-3-3
  EXPECT_EQ(mac_screen_file_name("Family", "Corvina-Bold"), "CorviBol.scr");  // the PS name
  EXPECT_EQ(mac_screen_file_name("Family", nullptr), "Famil.scr");
}

TEST_F(MacNames, ChecksOfCharactersFamiliesAndPsNames) {
  EXPECT_EQ(mac_valid_characters("Corvina-Bold"), 1);
  EXPECT_EQ(mac_valid_characters(""), 0);
  EXPECT_EQ(mac_valid_characters("Corvina Bold"), 0);
  EXPECT_EQ(mac_valid_characters("Corvina\xA1"), 0);

  EXPECT_EQ(mac_family_name_valid("Corvina"), 1);
  EXPECT_EQ(mac_family_name_valid(""), 0);
  EXPECT_EQ(mac_family_name_valid("Cor:vina"), 0);
  // 11 one-letter words give a 11-letter name: the screen file name
  // "ABCDEFGHIJK.scr" is short; 5 + 3 x 8 + 4 = 33 characters is not.
  EXPECT_EQ(mac_family_name_valid("ABCDEFGHIJK"), 1);
  EXPECT_EQ(mac_family_name_valid("AaaaaBbbCccDddEeeFffGggHhhIii"), 0);
  set_mac_names_mode(1);
  EXPECT_EQ(mac_family_name_valid("AaaaaBbbCccDddEeeFffGggHhhIii"), 1);  // no length limit
  set_mac_names_mode(0);

  EXPECT_EQ(mac_ps_name_valid("Corvina-Bold", nullptr), 1);
  EXPECT_EQ(mac_ps_name_valid("Corvina-Bold", "Corvina"), 1);
  EXPECT_EQ(mac_ps_name_valid("Corvina-Bold", "Ventaloop"), 0);   // does not begin with the family
  EXPECT_EQ(mac_ps_name_valid("Corvina-Bold", "Cor:vina"), 0);    // family fails its check
  EXPECT_EQ(mac_ps_name_valid("ITC-", nullptr), 0);
  EXPECT_EQ(mac_ps_name_valid("", nullptr), 0);
  EXPECT_EQ(mac_ps_name_valid("Corvina Bold", nullptr), 0);
  // printer name 5 + 3 x 8 = 29 characters, 33 with ".psf": too long.
  EXPECT_EQ(mac_ps_name_valid("AaaaaBbbCccDddEeeFffGggHhhIii", nullptr), 0);
  EXPECT_EQ(mac_ps_name_valid("AaaaaBbbCccDddEeeFff", nullptr), 1);
}

TEST_F(MacNames, ShortFamilyAndStyleNames) {
  EXPECT_EQ(mac_short_family_name("Corvina Neue"), "Corvina");  // up to the first forbidden character
  EXPECT_EQ(mac_short_family_name(" Corvina"), "F");             // empty before it: "F"
  // shortened until the screen file name is shorter than 32 characters
  std::string s = mac_short_family_name("AaaaaBbbCccDddEeeFffGggHhhIii");
  EXPECT_EQ(mac_family_name_valid(s), 1);
  EXPECT_EQ(s, "AaaaaBbbCccDddEeeFffGggHhhI");

  EXPECT_EQ(mac_style_name("corvina", 0), "CorvinaNormal");
  EXPECT_EQ(mac_style_name("Corvina", 0x01 | 0x02), "CorvinaBoldItalic");
  EXPECT_EQ(mac_style_name("C", 0x40 | 0x04), "CUnderlineExtend");  // bit order, not argument order
  // too long for the printer file name: shortened from the end
  std::string long_style = mac_style_name("Corvina", 0x7F);
  EXPECT_EQ(mac_ps_name_valid(long_style, nullptr), 1);
  EXPECT_EQ(long_style.rfind("CorvinaBoldItalicUnderlineOutlineShadowCondens", 0), 0u);
  set_mac_names_mode(1);
  EXPECT_EQ(mac_style_name("Corvina-Bold", 1), "Corvina");
}

TEST_F(MacNames, NumberedAndSuffixedNames) {
  EXPECT_EQ(mac_t1_name("Corvina.pfb", 3), "Corvina.T13");
  EXPECT_EQ(mac_afm_name("Corvina", 12), "Corvina.AFM12");
  EXPECT_EQ(mac_sc_name("Cor.vi.na", 0), "Cor.SC0");
  EXPECT_EQ(mac_suffixed_name("Corvina"), "Corvina \x8A\xDB\x8A\xBF");
}

}  // namespace
