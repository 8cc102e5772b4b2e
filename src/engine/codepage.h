#pragma once
// Text encodings of table files. New tables hold UTF-8; a table of another
// program is decoded and encoded in its own code page: the one its
// code-page mark (header byte 29) names, else its .cpg file, else, for a
// table with neither, the installation's legacy code page when it sets one,
// else the page guessed from the table's bytes (CodePageGuess).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

enum class CodePage {
  Utf8,
  // DOS
  Cp437, Cp737, Cp850, Cp852, Cp857, Cp860, Cp861, Cp863, Cp865, Cp866,
  // Windows (874 is Thai on DOS and Windows alike)
  Cp874, Cp1250, Cp1251, Cp1252, Cp1253, Cp1254, Cp1255, Cp1256, Cp1257,
  // Macintosh
  Mac10000, Mac10006, Mac10007, Mac10029,
  // East Asian double-byte pages
  Cp932, Cp936, Cp949, Cp950,
};

// The encoding a header's code-page mark stands for, as the DBF convention
// assigns the marks (0x01 437, 0x02 850, 0x03 1252, 0x26 866, 0x7B 932 ...),
// with 0xF0 for UTF-8 (our own mark, as python-dbf reads it). Nothing for 0
// ("none") and for marks the convention does not assign or whose page is
// not known here (0x68 Kamenicky 895, 0x69 Mazovia 620).
std::optional<CodePage> codePageOfMark(std::uint8_t mark);
// The same, with UTF-8 for a mark without a page (plain ASCII reads alike).
CodePage codePageFromMark(std::uint8_t mark);
// The mark written for an encoding (UTF-8: 0xF0).
std::uint8_t markFromCodePage(CodePage page);

// A code page as a .cpg file or a setting names it: "UTF-8", "437",
// "CP850", "ANSI 1252", "OEM 866", "Windows-1251", "ISO-8859-1" (read as
// 1252), "10000"... Case and surrounding blanks do not matter. Nothing for
// a name not known here.
std::optional<CodePage> codePageFromName(std::string_view name);
// The name written to a .cpg file and shown: "UTF-8", "437", "1252", ...
std::string codePageName(CodePage page);

// The code page of tables with neither a mark nor a .cpg file: the
// installation's setting, or DOS 437 when it sets none (then the text of
// such a table that is not UTF-8 is read in the page guessed from its
// bytes; 437 stays the page of those whose text is plain ASCII).
// Thread-safe.
CodePage legacyCodePage();
// Whether the installation set that page (setLegacyCodePage with a page);
// nothing (the default) lets the bytes choose.
bool legacyCodePageSet();
void setLegacyCodePage(std::optional<CodePage> page);

// A guess of the page an unmarked table's text is in, among those such
// tables come in: DOS 437 and 850 (old DOS installations), Windows 1252
// and 1250 (Windows programs). Each page is weighed by how its reading of
// the bytes above 0x7F looks as text: a letter inside a word counts for it
// (more for the letters its languages use often), a letter of the wrong
// case inside a word, a box or symbol inside a word and a byte the page
// leaves undefined count against it, a box character apart from words
// counts for the DOS pages. Ties go to the earlier of 437, 850, 1252, 1250.
// Not thread-safe; one guess per table.
class CodePageGuess {
 public:
  static constexpr std::array<CodePage, 4> kPages = {CodePage::Cp437, CodePage::Cp850, CodePage::Cp1252,
                                                     CodePage::Cp1250};
  // Weighs one stored text (a field's bytes).
  void add(std::string_view stored);
  // Whether any byte above 0x7F was weighed.
  bool any() const { return seen_; }
  // The page that reads the texts added best (437 when none was added).
  CodePage best() const;

 private:
  std::array<long, 4> score_{};
  bool seen_ = false;
};

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view text);

// Stored bytes -> UTF-8. The result is always valid UTF-8: in a UTF-8 table,
// bytes that do not form UTF-8 come out as U+FFFD.
std::string decodeText(std::string_view stored, CodePage page);
// UTF-8 -> stored bytes. A character the code page lacks becomes '?', and
// `lossy` (optional) is set; the table code refuses such a value.
std::string encodeText(std::string_view utf8, CodePage page, bool* lossy = nullptr);
// The length of the longest start of `stored` (bytes of `page`) of at most
// `width` bytes that does not cut a character in two.
std::size_t fitEncoded(std::string_view stored, std::size_t width, CodePage page);

}  // namespace orv::engine
