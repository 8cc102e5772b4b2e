/*
 * Cleans and escapes text, takes the file name off a path and builds spreadsheet cell references.
 * The cleaning functions work on a trimmed copy that passes through replaceAll step by step, so
 * the order of the steps matters. Both cell functions share columnLetters.
 */
#include "lib/text.h"

#include "engine/text.h"
#include "lib/number_format.h"

namespace orv {

namespace {

// Each search resumes after the inserted text, so a replacement that contains `from` (one
// backslash to two) ends. `from` must not be empty.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string columnLetters(int column) {
  std::string letters;
  // The letters have no zero digit, hence n - 1: column 28 gives B, then n = 27 / 26 = 1 gives A,
  // so "AB". Columns below 1 count as 1.
  for (int n = column < 1 ? 1 : column; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

}  // namespace

int clen(std::string_view text) { return static_cast<int>(engine::trim(text).size()); }

std::string escapeString(std::string_view text) {
  std::string s(engine::trim(text));
  // Backslashes go first; later, those added before the quotes would be doubled too.
  replaceAll(s, "\\", "\\\\");
  replaceAll(s, "'", "\\'");
  replaceAll(s, "\"", "\\\"");
  return s;
}

std::string ES(std::string_view text) { return escapeString(text); }

std::string rmSpChr(std::string_view text) {
  std::string s(engine::trim(text));
  replaceAll(s, "\\", " ");
  replaceAll(s, "\"", " ");
  replaceAll(s, "&", "and");
  std::string out;
  for (char c : s) {
    switch (c) {
      case '-': case '.': case '/': case '>': case '<': case '+': case '*':
      case '%': case '^': case '$': case '#': case '@': case '?':
        break;
      case '{': case '}': case '[': case ']': case '(': case ')':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string filenm(std::string_view path) {
  size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(at + 1));
}

std::string GetColChar(int column, double row) { return columnLetters(column) + tin(row); }

std::map<std::string, std::string> xlsCellNo(double row) {
  std::map<std::string, std::string> cells;
  for (int column = 1; column <= 33; ++column) {
    std::string letters = columnLetters(column);
    std::string name = letters;
    for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    // Only the single letter G matches; column AG stays "ag".
    std::string ref = letters == "G" ? letters : name;
    cells[name + "1"] = ref + tin(row);
  }
  return cells;
}

}  // namespace orv
