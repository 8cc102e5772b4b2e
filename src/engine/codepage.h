#pragma once
// Text encodings of table files. New tables hold UTF-8; a table whose
// code-page mark names a DOS (437, 850) or Windows (1250, 1251, 1252) code
// page is decoded and encoded in it.
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::engine {

enum class CodePage { Utf8, Cp437, Cp850, Cp1250, Cp1251, Cp1252 };

// The encoding a header's code-page mark (byte 29) stands for: 0x01 437,
// 0x02 850, 0x03 and 0x57 1252, 0xC8 1250, 0xC9 1251. Marks we do not know
// (and 0, "none") read as UTF-8, which leaves plain ASCII as is.
CodePage codePageFromMark(std::uint8_t mark);
// The mark written for an encoding (UTF-8: 0xF0, as python-dbf reads it).
std::uint8_t markFromCodePage(CodePage page);

// Stored bytes -> UTF-8. UTF-8 tables are returned as they are.
std::string decodeText(std::string_view stored, CodePage page);
// UTF-8 -> stored bytes. A character the code page lacks becomes '?', and
// `lossy` (optional) is set; the table code refuses such a value.
std::string encodeText(std::string_view utf8, CodePage page, bool* lossy = nullptr);

}  // namespace orv::engine
