/*
 * Converts stored text to and from UTF-8 for single-byte, double-byte and UTF-8 code pages, and
 * translates pages to and from DBF mark bytes and names. Decoding and encoding pick one of three
 * routes: a page with an iconv name goes through a per-thread converter, a page with a 128-entry
 * table is looked up directly, and a page with neither is handled as UTF-8. The guessing code
 * reuses the same tables: each high byte is scored under every candidate page, and the totals
 * build up over the texts added until the best is asked for. The process-wide legacy page and its
 * "set" flag are atomics, and the converters are held per thread.
 */
#include "engine/codepage.h"

#include <iconv.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace orv::engine {
namespace codepage_tables {
// Entry k is the UTF-16 unit for byte 0x80 + k; bytes below 0x80 are ASCII and have no entry. A
// zero entry marks a byte the page does not define: decodeText turns it into U+FFFD and classify
// into Undefined.
extern const char16_t kCp437[128], kCp737[128], kCp850[128], kCp852[128], kCp857[128], kCp860[128],
    kCp861[128], kCp863[128], kCp865[128], kCp866[128], kCp874[128], kCp1250[128], kCp1251[128],
    kCp1252[128], kCp1253[128], kCp1254[128], kCp1255[128], kCp1256[128], kCp1257[128], kMac10000[128],
    kMac10006[128], kMac10007[128], kMac10029[128];
}  // namespace codepage_tables

namespace {

using namespace codepage_tables;

// Gives nullptr for UTF-8 and for the double-byte pages, so a null table alone does not mean
// UTF-8: callers must ask iconvName first. CodePageGuess::add indexes the result without a null
// test, so each page in kPages needs a case here.
const char16_t* upperHalf(CodePage page) {
  switch (page) {
    case CodePage::Cp437: return kCp437;
    case CodePage::Cp737: return kCp737;
    case CodePage::Cp850: return kCp850;
    case CodePage::Cp852: return kCp852;
    case CodePage::Cp857: return kCp857;
    case CodePage::Cp860: return kCp860;
    case CodePage::Cp861: return kCp861;
    case CodePage::Cp863: return kCp863;
    case CodePage::Cp865: return kCp865;
    case CodePage::Cp866: return kCp866;
    case CodePage::Cp874: return kCp874;
    case CodePage::Cp1250: return kCp1250;
    case CodePage::Cp1251: return kCp1251;
    case CodePage::Cp1252: return kCp1252;
    case CodePage::Cp1253: return kCp1253;
    case CodePage::Cp1254: return kCp1254;
    case CodePage::Cp1255: return kCp1255;
    case CodePage::Cp1256: return kCp1256;
    case CodePage::Cp1257: return kCp1257;
    case CodePage::Mac10000: return kMac10000;
    case CodePage::Mac10006: return kMac10006;
    case CodePage::Mac10007: return kMac10007;
    case CodePage::Mac10029: return kMac10029;
    default: return nullptr;
  }
}

// The double-byte pages go through the C library's converters.
const char* iconvName(CodePage page) {
  // A non-null name also serves as the test for "double-byte page" in decodeText, encodeText and
  // fitEncoded. A page added here needs its lead byte range in leadByte too, or its pairs are
  // taken apart as single bytes.
  switch (page) {
    case CodePage::Cp932: return "CP932";
    case CodePage::Cp936: return "GBK";
    case CodePage::Cp949: return "CP949";
    case CodePage::Cp950: return "CP950";
    default: return nullptr;
  }
}

// One converter per thread, page and direction (a converter keeps state).
iconv_t converter(CodePage page, bool toUtf8) {
  struct Closer {
    std::map<int, iconv_t> open;
    ~Closer() {
      for (auto& [k, cd] : open) iconv_close(cd);
    }
  };
  // Being thread_local, the map and its converters need no lock. The returned converter belongs to
  // this cache, so callers must not close it.
  thread_local Closer cache;
  // Two keys per page: a page with enum value v uses 2v for encoding and 2v + 1 for decoding.
  int key = static_cast<int>(page) * 2 + (toUtf8 ? 1 : 0);
  auto it = cache.open.find(key);
  if (it == cache.open.end()) {
    iconv_t cd = toUtf8 ? iconv_open("UTF-8", iconvName(page)) : iconv_open(iconvName(page), "UTF-8");
    // A failed open is stored as well, so it is not tried again on this thread; callers compare
    // the result with (iconv_t)-1 and then substitute for each character.
    it = cache.open.emplace(key, cd).first;
  }
  // The converter may have been left in the middle of a sequence by its last use; this call puts
  // it back to its initial state.
  if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
  return it->second;
}

// Page 932 leaves out 0xA0-0xDF because its half-width katakana are single bytes in that range;
// the other three pages use one unbroken lead range.
bool leadByte(CodePage page, unsigned char b) {
  switch (page) {
    case CodePage::Cp932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case CodePage::Cp936:
    case CodePage::Cp949:
    case CodePage::Cp950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// Picks the shortest form for the value, which nextUtf8 requires when reading it back. U+00E9, for
// example, gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. It does not check for surrogates or
// values past U+10FFFF, so callers must pass a real character.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 character at text[i]; advances i. Malformed bytes give
// U+FFFD and advance by one.
char32_t nextUtf8(std::string_view text, size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  // The leading bits give the length: 110 is two bytes, 1110 three, 11110 four. A continuation
  // byte or 0xF8 and above gives 0, which is malformed.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // Shifting 0x7F by the length leaves just the payload bits of the first byte: 0x1F for two
  // bytes, 0x0F for three, 0x07 for four.
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(text[i + k]);
    if ((cb & 0xC0) != 0x80) {
      // Advancing by one rather than by len keeps the bytes after a bad lead: E2 41 42 reads as
      // U+FFFD, then "A", then "B".
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  // The least value that needs each length, indexed by length. It rejects overlong forms: C0 80
  // decodes to 0, which is below 0x80.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

// Tells a stored U+FFFD from a decoding failure by how far nextUtf8 moved, so it depends on every
// failure there advancing exactly one byte.
bool validAt(std::string_view text, size_t& i) {
  size_t at = i;
  char32_t c = nextUtf8(text, i);
  if (c != 0xFFFD) return true;
  // A real U+FFFD is three bytes; a malformed byte advanced by one.
  return i - at == 3;
}

// Feeds iconv one character at a time, so a bad sequence costs one U+FFFD and the rest of the text
// still converts.
std::string decodeDoubleByte(std::string_view stored, CodePage page) {
  std::string out;
  // A two-byte character usually becomes three bytes of UTF-8, hence the factor 3/2; it is only a
  // reservation, and the string can still grow.
  out.reserve(stored.size() * 3 / 2 + 8);
  iconv_t cd = converter(page, true);
  size_t i = 0;
  while (i < stored.size()) {
    auto b = static_cast<unsigned char>(stored[i]);
    // ASCII bytes skip iconv, so they stay the same whatever the converter would make of them.
    // Trail bytes never get here, since a pair is consumed whole below.
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A lead byte at the very end has no partner and is passed alone; iconv reports it as
    // incomplete and it becomes U+FFFD.
    size_t len = leadByte(page, b) && i + 1 < stored.size() ? 2 : 1;
    char in[2] = {stored[i], len == 2 ? stored[i + 1] : '\0'};
    char buf[8];
    char* ip = in;
    char* op = buf;
    size_t il = len, ol = sizeof buf;
    // Success also requires il == 0, that is, the whole character consumed. On failure all len
    // bytes are replaced together, so a lead byte with a bad second byte gives one U+FFFD, not
    // two.
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0) {
      out.append(buf, static_cast<size_t>(op - buf));
    } else {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      appendUtf8(out, 0xFFFD);
    }
    i += len;
  }
  return out;
}

// The lossy flag is only ever set to true here and in encodeText, never cleared, so the caller
// initialises it and can collect the result over several calls. It may be null.
std::string encodeDoubleByte(std::string_view utf8, CodePage page, bool* lossy) {
  std::string out;
  out.reserve(utf8.size());
  iconv_t cd = converter(page, false);
  size_t i = 0;
  while (i < utf8.size()) {
    size_t at = i;
    char32_t c = nextUtf8(utf8, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // iconv takes a non-const input pointer, so the character's original bytes are copied into a
    // string of their own.
    std::string one(utf8.substr(at, i - at));
    char buf[8];
    char* ip = one.data();
    char* op = buf;
    size_t il = one.size(), ol = sizeof buf;
    // U+FFFD is refused before iconv is asked, so malformed input and a genuine U+FFFD both end as
    // "?" and count as lossy.
    if (c != 0xFFFD && cd != reinterpret_cast<iconv_t>(-1) &&
        iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0) {
      out.append(buf, static_cast<size_t>(op - buf));
    } else {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += '?';
      if (lossy) *lossy = true;
    }
  }
  return out;
}

std::atomic<CodePage> gLegacy{CodePage::Cp437};
std::atomic<bool> gLegacySet{false};

// ---- weighing a page's reading of a text (CodePageGuess)

enum class CharKind { Undefined, Letter, Box, Symbol };

// The fields upper and lower carry meaning only when kind is Letter; weigh reads them in no other
// case.
struct CharClass {
  CharKind kind = CharKind::Symbol;
  bool upper = false;
  char16_t lower = 0;  // the letter's small form
};

CharClass classify(char16_t u) {
  CharClass c;
  if (u == 0) {
    c.kind = CharKind::Undefined;
  } else if (u >= 0x00C0 && u <= 0x00FF && u != 0x00D7 && u != 0x00F7) {
    c.kind = CharKind::Letter;
    // Capitals in this block lie 0x20 below their small letters: É 0xC9 becomes é 0xE9. From 0xDF
    // (ß) on, the letters are small already.
    c.upper = u < 0x00DF;
    c.lower = c.upper ? static_cast<char16_t>(u + 0x20) : u;
  } else if (u >= 0x0100 && u <= 0x017F && u != 0x0138 && u != 0x0149 && u != 0x017F) {
    // Latin Extended-A pairs capital and small letter, the capital first
    // (even) except in the two runs that start on an odd code.
    c.kind = CharKind::Letter;
    // Č is U+010C, outside both runs, so even means capital and its small form is U+010D. Ł is
    // U+0141, inside the first run, so there odd means capital, with U+0142 as its small form.
    const bool oddCapitals = (u >= 0x0139 && u <= 0x0148) || (u >= 0x0179 && u <= 0x017E);
    c.upper = oddCapitals ? (u % 2 == 1) : (u % 2 == 0);
    c.lower = c.upper ? static_cast<char16_t>(u + 1) : u;
    if (u == 0x0130 || u == 0x0131) c.lower = 0x0131;  // dotted capital I, dotless i
  } else if (u == 0x0178) {
    c.kind = CharKind::Letter;
    c.upper = true;
    c.lower = 0x00FF;
  } else if (u >= 0x2500 && u <= 0x25A0) {
    c.kind = CharKind::Box;  // box drawing, blocks, the square
  }
  return c;  // anything else (Greek, mathematics, punctuation, currency): a symbol
}

// How often the languages of a page's region use a letter (its small
// form), in half points: the Western pages' (German, French, Spanish,
// Portuguese, Italian, Nordic) and Windows 1250's (Czech, Slovak, Polish,
// Hungarian, Slovene, Croatian). 3 for the letters met in most texts of the
// region, 2 for those of one language or few words, 1 for the rest.
// Italian's ì ò ù end their words: inside one they count as few.
int letterWeight(char16_t lower, bool central, bool beforeLetter) {
  if (!central && beforeLetter && (lower == u'ì' || lower == u'ò' || lower == u'ù')) return 2;
  static constexpr std::u16string_view kWesternOften = u"àáâãäåæçèéêìíñòóôöøùúûü";
  static constexpr std::u16string_view kWesternLess = u"ëîïõß";
  static constexpr std::u16string_view kCentralOften = u"áäčďéěíľňóôöőřšťúůüűýžąćęłńśźż";
  static constexpr std::u16string_view kCentralLess = u"âîăşţĺŕđß";
  const std::u16string_view often = central ? kCentralOften : kWesternOften;
  const std::u16string_view less = central ? kCentralLess : kWesternLess;
  if (often.find(lower) != std::u16string_view::npos) return 3;
  if (less.find(lower) != std::u16string_view::npos) return 2;
  return 1;
}

// Tests ASCII only, so a neighbouring high byte never counts as a letter: its meaning depends on
// the page still being guessed.
bool asciiLetter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool asciiLower(int b) { return b >= 'a' && b <= 'z'; }

// What byte `at` of `text` (above 0x7F) says for `page`, in half points.
int weigh(std::string_view text, std::size_t at, const char16_t* table, bool central) {
  const auto b = static_cast<unsigned char>(text[at]);
  // A missing neighbour at either end of the text counts as a space, so the edges behave like word
  // boundaries.
  const int prev = at > 0 ? static_cast<unsigned char>(text[at - 1]) : ' ';
  const int next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : ' ';
  const bool inWord = asciiLetter(prev) || asciiLetter(next);
  const CharClass c = classify(table[b - 0x80]);
  switch (c.kind) {
    // Large enough that one undefined byte outweighs three common letters inside words, which earn
    // 3 * 6 = 18.
    case CharKind::Undefined: return -20;
    // Line drawing stands apart from words, so it speaks for the page there and against it when it
    // touches an ASCII letter.
    case CharKind::Box: return inWord ? -6 : 4;
    case CharKind::Symbol: return inWord ? -6 : 0;
    case CharKind::Letter: break;
  }
  if (!inWord) {
    // A letter repeated apart from words is a line drawn, not a word.
    if (prev == b || next == b) return 0;
    // A letter standing alone, such as the word "à", earns its single weight, half of what it
    // would earn inside a word.
    return letterWeight(c.lower, central, asciiLetter(next));
  }
  // A capital inside a word of small letters (after a small letter, or
  // after a letter and before a small one), or a small letter between
  // capitals, is a misreading far more often than a word.
  const bool wrongCase = c.upper ? asciiLetter(prev) && (asciiLower(prev) || asciiLower(next))
                                 : (asciiLetter(prev) && !asciiLower(prev) && asciiLetter(next) && !asciiLower(next));
  // For "caf" plus one byte, a page reading é scores 2 * 3 = 6, one reading É scores -2 and one
  // reading a symbol -6. The capital in "École" passes because no letter precedes it, and the one
  // in "CAFÉ" because no small letter adjoins it.
  if (wrongCase) return -2;
  return 2 * letterWeight(c.lower, central, asciiLetter(next));
}

struct MarkPage {
  std::uint8_t mark;
  CodePage page;
};

// The marks of the DBF convention (language driver ids), by page. The
// first mark of a page is the one written for it.
constexpr MarkPage kMarks[] = {
    {0x01, CodePage::Cp437},   {0x09, CodePage::Cp437},   {0x0B, CodePage::Cp437},   {0x0D, CodePage::Cp437},
    {0x0F, CodePage::Cp437},   {0x11, CodePage::Cp437},   {0x15, CodePage::Cp437},   {0x18, CodePage::Cp437},
    {0x19, CodePage::Cp437},   {0x1B, CodePage::Cp437},   {0x02, CodePage::Cp850},   {0x0A, CodePage::Cp850},
    {0x0E, CodePage::Cp850},   {0x10, CodePage::Cp850},   {0x12, CodePage::Cp850},   {0x14, CodePage::Cp850},
    {0x16, CodePage::Cp850},   {0x1A, CodePage::Cp850},   {0x1D, CodePage::Cp850},   {0x25, CodePage::Cp850},
    {0x37, CodePage::Cp850},   {0x64, CodePage::Cp852},   {0x1F, CodePage::Cp852},   {0x22, CodePage::Cp852},
    {0x23, CodePage::Cp852},   {0x40, CodePage::Cp852},   {0x87, CodePage::Cp852},   {0x6B, CodePage::Cp857},
    {0x88, CodePage::Cp857},   {0x24, CodePage::Cp860},   {0x67, CodePage::Cp861},   {0x6C, CodePage::Cp863},
    {0x1C, CodePage::Cp863},   {0x66, CodePage::Cp865},   {0x08, CodePage::Cp865},   {0x17, CodePage::Cp865},
    {0x65, CodePage::Cp866},   {0x26, CodePage::Cp866},   {0x6A, CodePage::Cp737},   {0x86, CodePage::Cp737},
    {0x7C, CodePage::Cp874},   {0x50, CodePage::Cp874},   {0xC8, CodePage::Cp1250},  {0xC9, CodePage::Cp1251},
    {0x03, CodePage::Cp1252},  {0x57, CodePage::Cp1252},  {0x58, CodePage::Cp1252},  {0x59, CodePage::Cp1252},
    {0xCB, CodePage::Cp1253},  {0xCA, CodePage::Cp1254},  {0x7D, CodePage::Cp1255},  {0x7E, CodePage::Cp1256},
    {0xCC, CodePage::Cp1257},  {0x04, CodePage::Mac10000}, {0x98, CodePage::Mac10006}, {0x96, CodePage::Mac10007},
    {0x97, CodePage::Mac10029}, {0x7B, CodePage::Cp932},  {0x13, CodePage::Cp932},   {0x7A, CodePage::Cp936},
    {0x4D, CodePage::Cp936},   {0x79, CodePage::Cp949},   {0x4E, CodePage::Cp949},   {0x78, CodePage::Cp950},
    {0x4F, CodePage::Cp950},   {0xF0, CodePage::Utf8},
};

struct NamePage {
  const char* name;
  CodePage page;
};

// Holds bare numbers because codePageFromName strips the prefix before searching. UTF-8 has no
// entry: it is matched by alias on the way in and is the fallback in codePageName on the way out.
constexpr NamePage kNames[] = {
    {"437", CodePage::Cp437},     {"737", CodePage::Cp737},     {"850", CodePage::Cp850},
    {"852", CodePage::Cp852},     {"857", CodePage::Cp857},     {"860", CodePage::Cp860},
    {"861", CodePage::Cp861},     {"863", CodePage::Cp863},     {"865", CodePage::Cp865},
    {"866", CodePage::Cp866},     {"874", CodePage::Cp874},     {"1250", CodePage::Cp1250},
    {"1251", CodePage::Cp1251},   {"1252", CodePage::Cp1252},   {"1253", CodePage::Cp1253},
    {"1254", CodePage::Cp1254},   {"1255", CodePage::Cp1255},   {"1256", CodePage::Cp1256},
    {"1257", CodePage::Cp1257},   {"10000", CodePage::Mac10000}, {"10006", CodePage::Mac10006},
    {"10007", CodePage::Mac10007}, {"10029", CodePage::Mac10029}, {"932", CodePage::Cp932},
    {"936", CodePage::Cp936},     {"949", CodePage::Cp949},     {"950", CodePage::Cp950},
};

}  // namespace

// Returns nullopt for a mark not in the table, 0 included, so a caller can tell an unknown mark
// from a UTF-8 one; codePageFromMark reads both as UTF-8.
std::optional<CodePage> codePageOfMark(std::uint8_t mark) {
  for (const MarkPage& m : kMarks)
    if (m.mark == mark) return m.page;
  return std::nullopt;
}

CodePage codePageFromMark(std::uint8_t mark) { return codePageOfMark(mark).value_or(CodePage::Utf8); }

std::uint8_t markFromCodePage(CodePage page) {
  // The first match wins, so the order of kMarks decides what is written: Cp1252 gives 0x03, not
  // 0x57. A file read with mark 0x57 therefore gets 0x03 if its mark is derived again from the
  // page.
  for (const MarkPage& m : kMarks)
    if (m.page == page) return m.mark;
  return 0xF0;
}

std::optional<CodePage> codePageFromName(std::string_view name) {
  std::string n;
  // Drops all whitespace, inner spaces too, and raises to capitals, so "cp 1252" and "CP1252"
  // compare alike.
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c))) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n == "UTF-8" || n == "UTF8" || n == "65001") return CodePage::Utf8;
  // Latin-1 names give page 1252, which has the same characters from 0xA0 up and uses most of
  // 0x80-0x9F for printable ones.
  if (n == "ISO-8859-1" || n == "ISO8859-1" || n == "ISO88591" || n == "LATIN1" || n == "28591") return CodePage::Cp1252;
  if (n == "SHIFT_JIS" || n == "SJIS") return CodePage::Cp932;
  if (n == "GBK") return CodePage::Cp936;
  if (n == "BIG5") return CodePage::Cp950;
  // At most one prefix is removed, and what is left must equal a number in kNames exactly:
  // "WINDOWS-1252" leaves "1252", while "MSDOS437" leaves "DOS437" and finds nothing.
  for (const char* prefix : {"WINDOWS-", "ANSI", "OEM", "CP", "IBM", "MS", "DOS"}) {
    size_t len = std::strlen(prefix);
    if (n.compare(0, len, prefix) == 0) {
      n.erase(0, len);
      break;
    }
  }
  for (const NamePage& p : kNames)
    if (n == p.name) return p.page;
  return std::nullopt;
}

// The result can be passed back to codePageFromName and yields the same page.
std::string codePageName(CodePage page) {
  for (const NamePage& p : kNames)
    if (p.page == page) return p.name;
  return "UTF-8";
}

CodePage legacyCodePage() { return gLegacy.load(std::memory_order_relaxed); }
bool legacyCodePageSet() { return gLegacySet.load(std::memory_order_relaxed); }
void setLegacyCodePage(std::optional<CodePage> page) {
  // Passing nullopt restores Cp437 and clears the flag, so legacyCodePage() has an answer even
  // when nobody chose a page; legacyCodePageSet() tells the two cases apart.
  gLegacy.store(page.value_or(CodePage::Cp437), std::memory_order_relaxed);
  gLegacySet.store(page.has_value(), std::memory_order_relaxed);
}

void CodePageGuess::add(std::string_view stored) {
  for (std::size_t at = 0; at < stored.size(); ++at) {
    if (static_cast<unsigned char>(stored[at]) < 0x80) continue;
    seen_ = true;
    // Every candidate scores the same bytes, which is what makes the totals comparable. ASCII
    // bytes are skipped above because they read alike on each page.
    for (std::size_t p = 0; p < kPages.size(); ++p)
      score_[p] += weigh(stored, at, upperHalf(kPages[p]), kPages[p] == CodePage::Cp1250);
  }
}

CodePage CodePageGuess::best() const {
  std::size_t best = 0;
  // The strict comparison keeps the earlier page on a tie, so the order of kPages is the order of
  // preference.
  for (std::size_t p = 1; p < kPages.size(); ++p)
    if (score_[p] > score_[best]) best = p;
  return kPages[best];
}

bool validUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!validAt(text, i)) return false;
  }
  return true;
}

std::string decodeText(std::string_view stored, CodePage page) {
  const char16_t* table = upperHalf(page);
  // Must come before the null table test below, because the double-byte pages have no table either
  // and would be read as UTF-8.
  if (iconvName(page)) return decodeDoubleByte(stored, page);
  // Most stored texts are plain ASCII, which UTF-8 and every single-byte
  // page keep as it is: one look for a high byte, then one copy.
  {
    size_t i = 0;
    for (; i + 8 <= stored.size(); i += 8) {
      std::uint64_t word;
      // memcpy reads eight bytes without any alignment demand. The mask picks the top bit of each
      // byte, so byte order does not matter; the loop after this one finds the exact byte and
      // handles a tail shorter than eight.
      std::memcpy(&word, stored.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
    }
    while (i < stored.size() && static_cast<unsigned char>(stored[i]) < 0x80) ++i;
    if (i == stored.size()) return std::string(stored);
  }
  if (!table) {
    // Valid text is copied unchanged. Otherwise it is rebuilt with one U+FFFD for each malformed
    // byte, so the caller gets valid UTF-8 either way.
    if (validUtf8(stored)) return std::string(stored);
    std::string out;
    size_t i = 0;
    while (i < stored.size()) appendUtf8(out, nextUtf8(stored, i));
    return out;
  }
  std::string out;
  out.reserve(stored.size() + 8);
  for (char ch : stored) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      char16_t u = table[b - 0x80];
      appendUtf8(out, u ? u : 0xFFFD);
    }
  }
  return out;
}

std::string encodeText(std::string_view utf8, CodePage page, bool* lossy) {
  if (iconvName(page)) return encodeDoubleByte(utf8, page, lossy);
  const char16_t* table = upperHalf(page);
  // UTF-8 is passed through as it is, without a validity check and without touching the lossy
  // flag.
  if (!table) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = nextUtf8(utf8, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    int found = -1;
    // Searches the decoding table backwards; the first match wins. Undefined entries are 0 and
    // cannot match, since c is at least 0x80 here, and characters above U+FFFF do not fit a table
    // entry, so they become "?".
    for (int k = 0; k < 128; ++k) {
      if (table[k] == c) {
        found = k;
        break;
      }
    }
    if (found < 0) {
      out += '?';
      if (lossy) *lossy = true;
    } else {
      out += static_cast<char>(0x80 + found);
    }
  }
  return out;
}

// Returns the longest length within width that does not cut a character in two. The input must
// already be encoded for the page.
std::size_t fitEncoded(std::string_view stored, std::size_t width, CodePage page) {
  if (stored.size() <= width) return stored.size();
  if (page == CodePage::Utf8) {
    // Reading stored[n] at n = width is in bounds because the text is longer than width. For 61 C3
    // A9 and width 2, byte 2 is a continuation, so the cut moves back to 1 and drops the whole é.
    size_t n = width;
    while (n > 0 && (static_cast<unsigned char>(stored[n]) & 0xC0) == 0x80) --n;
    return n;
  }
  if (!iconvName(page)) return width;
  // Double-byte text has to be walked from the start, because a trail byte can have the same value
  // as a lead byte and looking back from the cut cannot tell them apart. Two pairs with width 3
  // stop at 2.
  size_t i = 0;
  while (i < width) {
    size_t len = leadByte(page, static_cast<unsigned char>(stored[i])) ? 2 : 1;
    if (i + len > width) break;
    i += len;
  }
  return i;
}

}  // namespace orv::engine
