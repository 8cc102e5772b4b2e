/*
 * Judges one document line from its arguments alone, in three separate answers: whether it moves
 * stock, when it counts and with what sign. None checks the others, so the caller must combine
 * them.
 */
#include "programs/stock/stock_movement.h"

namespace orv::programs::stock {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trimmed(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (b < e && (v[b] == ' ' || v[b] == '\0')) ++b;
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  return v.substr(b, e - b);
}

// Only `book` is raised to upper case, so `code` must be in capitals: " wcr" matches "WCR", "WCRX"
// does not.
bool bookIs(std::string_view book, const char* code) {
  book = trimmed(book);
  std::size_t i = 0;
  for (; code[i] != '\0'; ++i)
    if (i >= book.size() || upper(book[i]) != code[i]) return false;
  return i == book.size();
}

}  // namespace

bool lineMovesStock(const StockSource& source, std::string_view book, std::string_view ttype, bool billed,
                    bool serialKept) {
  if (billed || (source.service && serialKept)) return false;
  ttype = trimmed(ttype);
  // The size test keeps a blank type from reaching ttype[0]; blank and longer types count as
  // goods.
  if (ttype.size() == 1 && std::string_view("XPBDKCO").find(upper(ttype[0])) != std::string_view::npos) return false;
  return !source.service || bookIs(book, "WCR");
}

StockTime stockTimeOf(std::string_view book, std::int32_t date, std::int32_t from, std::int32_t to) {
  if (date < from || bookIs(book, "POB")) return StockTime::Opening;
  return date <= to ? StockTime::Period : StockTime::None;
}

std::int64_t stockEffect(std::string_view book, std::int64_t quantity) {
  book = trimmed(book);
  // A negative quantity flips too: -5 in an S book gives 5.
  return !book.empty() && upper(book[0]) == 'S' ? -quantity : quantity;
}

}  // namespace orv::programs::stock
