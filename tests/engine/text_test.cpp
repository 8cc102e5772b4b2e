/*
 * Checks the engine's text helpers: comparison in two modes, fitting to a byte width, code page
 * conversion and right trimming. The tests share no state and can run in any order. Most walk a
 * table of cases and add the case's text or name to the failure message, so a failing row can be
 * told from its neighbours. Widths and lengths count bytes, not characters.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include "engine/codepage.h"

using namespace orv::engine;

TEST(TextCompare, PrefixAndExactModes) {
  struct Case {
    const char* left;
    const char* right;
    // Prefix asks whether left begins with right, so swapping the two changes the answer: "AB  "
    // matches "AB", but "AB" does not match "AB  ". Exact disregards trailing blanks on either
    // side, so both of those pairs are equal.
    bool prefix, exact;
  } cases[] = {
      {"ABC", "AB", true, false}, {"AB", "ABC", false, false}, {"AB  ", "AB", true, true},
      {"AB", "AB  ", false, true}, {"ABC", "", true, false},   {"", "", true, true},
      {"abc", "ABC", false, false}, {"A B", "A", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textEquals(c.left, c.right, CompareMode::Prefix), c.prefix) << c.left << "|" << c.right;
    EXPECT_EQ(textEquals(c.left, c.right, CompareMode::Exact), c.exact) << c.left << "|" << c.right;
  }
  // Only the sign of the result is checked, not its size.
  EXPECT_LT(textCompare("AB", "AC", CompareMode::Exact), 0);
  EXPECT_GT(textCompare("ACZ", "AB", CompareMode::Prefix), 0);
}

TEST(FitText, PadsAndCutsWithoutSplittingCharacters) {
  struct Case {
    const char* text;
    size_t width;
    const char* expected;
    bool cut;
  } cases[] = {
      {"AB", 4, "AB  ", false},
      {"ABCDE", 3, "ABC", true},
      {"AB   ", 2, "AB", false},          // only blanks lost
      {"d\xC3\xA9j\xC3\xA0", 3, "d\xC3\xA9", true},   // "déjà": 3 bytes hold "dé"
      {"d\xC3\xA9j\xC3\xA0", 2, "d ", true},          // "é" would be split: padded instead
      {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC ", true},  // "€€"
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so a true from one row cannot carry over into the next.
    bool cut = false;
    EXPECT_EQ(fitText(c.text, c.width, &cut), c.expected) << c.text;
    EXPECT_EQ(cut, c.cut) << c.text;
  }
}

TEST(CodePages, Windows1252And1251RoundTrip) {
  std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC";  // "Café €"
  std::string stored = encodeText(utf8, CodePage::Cp1252);
  EXPECT_EQ(stored, "Caf\xE9 \x80");
  EXPECT_EQ(decodeText(stored, CodePage::Cp1252), utf8);
  std::string russian = "\xD0\x94\xD0\xB0";  // "Да"
  EXPECT_EQ(encodeText(russian, CodePage::Cp1251), "\xC4\xE0");
  EXPECT_EQ(decodeText("\xC4\xE0", CodePage::Cp1251), russian);
  bool lossy = false;
  EXPECT_EQ(encodeText(russian, CodePage::Cp1252, &lossy), "??");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(codePageFromMark(0x03), CodePage::Cp1252);
  EXPECT_EQ(codePageFromMark(0xC9), CodePage::Cp1251);
  EXPECT_EQ(codePageFromMark(0x00), CodePage::Utf8);
}

// Plain ASCII texts come back as stored, and a high byte anywhere (in the
// first, a middle or the last 8-byte word, or the short tail) is still
// decoded by its page, at every length around the word size.
TEST(CodePage, DecodesAHighByteWhereverItStandsAndKeepsAsciiAsStored) {
  struct Case {
    const char* name;
    CodePage page;
    std::string high, decoded;  // the stored byte(s) and what they read as
  } cases[] = {{"Windows 1252", CodePage::Cp1252, "\xE9", "\xC3\xA9"},
               {"DOS 437", CodePage::Cp437, "\x82", "\xC3\xA9"},
               {"UTF-8", CodePage::Utf8, "\xC3\xA9", "\xC3\xA9"},
               {"UTF-8, a stray byte", CodePage::Utf8, "\xFF", "\xEF\xBF\xBD"}};
  // Lengths 0 to 19 run from the empty text through two whole 8-byte words plus a tail of three.
  for (const Case& c : cases)
    for (std::size_t length = 0; length <= 19; ++length) {
      const std::string ascii(length, 'a');
      EXPECT_EQ(decodeText(ascii, c.page), ascii) << c.name << ", " << length;
      // The bound is inclusive so that the high byte also lands after the last letter. With the
      // two-byte UTF-8 case, position 7 splits the character across the first and second words.
      for (std::size_t at = 0; at <= length; ++at) {
        const std::string stored = ascii.substr(0, at) + c.high + ascii.substr(at);
        EXPECT_EQ(decodeText(stored, c.page), ascii.substr(0, at) + c.decoded + ascii.substr(at))
            << c.name << ", length " << length << ", high byte at " << at;
      }
    }
}

TEST(TrimRight, DropsTrailingBlanksAndNulsAtEveryLength) {
  struct Case {
    const char* name;
    // Held as std::string because a const char* would end at the first nul and lose the trailing
    // nuls under test.
    std::string text, expected;
  } cases[] = {
      {"empty", "", ""},
      {"all blanks, one word", std::string(8, ' '), ""},
      {"all blanks, several words and a tail", std::string(27, ' '), ""},
      {"text then a word of blanks", "ab" + std::string(8, ' '), "ab"},
      {"text then blanks not a whole word", "abc" + std::string(5, ' '), "abc"},
      {"nuls behind the blanks", "x" + std::string(9, ' ') + std::string(3, '\0'), "x"},
      {"blanks behind nuls", "x" + std::string(2, '\0') + std::string(16, ' '), "x"},
      {"inner blanks kept", "a" + std::string(9, ' ') + "b" + std::string(8, ' '), "a" + std::string(9, ' ') + "b"},
      {"no trailing blank", "abcdefghij", "abcdefghij"},
      {"leading blanks kept", std::string(10, ' ') + "z", std::string(10, ' ') + "z"},
      {"a word of blanks but one", std::string(7, ' ') + "q" + std::string(7, ' '), std::string(7, ' ') + "q"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(trimRight(c.text)), c.expected) << c.name;
}
