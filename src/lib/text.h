#pragma once
// Text procedures of the library: lengths, escaping and cleaning, file-name
// parts and spreadsheet cell references.
#include <map>
#include <string>
#include <string_view>

namespace orv {

// The length after trimming blanks: the system's test for an empty text (0)
// and for the length of a code.
int clen(std::string_view text);

// Trimmed, every backslash doubled, then a backslash before every single
// and double quote.
std::string escapeString(std::string_view text);
std::string ES(std::string_view text);

// Trimmed, then: backslash and double quote become blanks, "&" becomes
// "and", - . / > < + * % ^ $ # @ ? are removed and brackets of every kind
// become blanks. Single quotes stay; the result is not trimmed again.
std::string rmSpChr(std::string_view text);

// What follows the last backslash (or slash) of a path; the whole text
// when it holds none, empty when it ends with one.
std::string filenm(std::string_view path);

// A cell reference: column letters (A..Z, AA..AZ, and on in the same way)
// and the row as a trimmed whole number: GetColChar(27, 5) == "AA5".
std::string GetColChar(int column, double row);

// The references of columns a to ag in `row`, keyed by the names of the
// variables the system sets ("a1" .. "z1", "aa1" .. "ag1"); the letters are
// lower case except in column G, as the system has them.
std::map<std::string, std::string> xlsCellNo(double row);

}  // namespace orv
