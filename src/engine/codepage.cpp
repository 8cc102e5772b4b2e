#include "engine/codepage.h"

namespace orv::engine {
namespace codepage_tables {
extern const char16_t kCp437[128];
extern const char16_t kCp850[128];
extern const char16_t kCp1250[128];
extern const char16_t kCp1251[128];
extern const char16_t kCp1252[128];
}  // namespace codepage_tables

namespace {

const char16_t* upperHalf(CodePage page) {
  switch (page) {
    case CodePage::Cp437: return codepage_tables::kCp437;
    case CodePage::Cp850: return codepage_tables::kCp850;
    case CodePage::Cp1250: return codepage_tables::kCp1250;
    case CodePage::Cp1251: return codepage_tables::kCp1251;
    case CodePage::Cp1252: return codepage_tables::kCp1252;
    case CodePage::Utf8: break;
  }
  return nullptr;
}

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
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(text[i + k]);
    if ((cb & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += len;
  return c;
}

}  // namespace

CodePage codePageFromMark(std::uint8_t mark) {
  switch (mark) {
    case 0x01: return CodePage::Cp437;
    case 0x02: return CodePage::Cp850;
    case 0x03:
    case 0x57: return CodePage::Cp1252;
    case 0xC8: return CodePage::Cp1250;
    case 0xC9: return CodePage::Cp1251;
    default: return CodePage::Utf8;
  }
}

std::uint8_t markFromCodePage(CodePage page) {
  switch (page) {
    case CodePage::Cp437: return 0x01;
    case CodePage::Cp850: return 0x02;
    case CodePage::Cp1252: return 0x03;
    case CodePage::Cp1250: return 0xC8;
    case CodePage::Cp1251: return 0xC9;
    case CodePage::Utf8: break;
  }
  return 0xF0;
}

std::string decodeText(std::string_view stored, CodePage page) {
  const char16_t* table = upperHalf(page);
  if (!table) return std::string(stored);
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
  const char16_t* table = upperHalf(page);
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

}  // namespace orv::engine
