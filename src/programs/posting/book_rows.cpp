#include "programs/posting/book_rows.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <cstring>
#include <tuple>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/large_block.h"
#include "lib/in_parts.h"
#include "programs/posting/stored_figures.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

constexpr unsigned kParts = 8;

// The engine's trim (blanks before; blanks and NULs after), inline: the
// scans trim several fields a row.
std::string_view blanksOff(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  while (b < e && v[b] == ' ') ++b;
  return v.substr(b, e - b);
}

// A narration of plain ASCII is taken from its bytes; other text is decoded
// from the table's code page.
void readNarration(std::string& into, const engine::Record& r, int field) {
  // Blanks are plain ASCII, so only the text between them is looked at.
  const std::string_view text = blanksOff(r.raw(field));
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    high |= w;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  if ((high & 0x8080808080808080ull) == 0)
    into.assign(text);
  else
    into = engine::trimmed(r.text(field));
}

int fieldOf(const engine::Table& tcbl, const char* name) {
  const int i = tcbl.fieldIndex(name);
  if (i < 0) throw engine::UsageError(std::string("tcbl has no field ") + name);
  return i;
}

}  // namespace

std::vector<BookRow> bookRows(Session& session, std::string_view book, std::string_view branch) {
  engine::Table& tcbl = detail::openTable(session, "tcbl");
  detail::KeepPlace keep(tcbl);
  tcbl.setOrder("");
  const std::string_view wanted = engine::trim(book);
  const std::string_view seat = engine::trim(branch);
  auto field = [&](const char* name) { return fieldOf(tcbl, name); };
  const int fBook = field("f_mbook"), fBranch = field("f_mbrnch"), fDate = field("date"), fCd = field("cd"),
            fUnq = field("unq"), fMas = field("f_mas"), fVn = field("vn"), fAmt = field("amt"), fDisc = field("disc"),
            fIntrs = field("intrs"), fCommi = field("commi"), fTds = field("tds");
  // First the book's rows are found on their raw bytes, each with its
  // place in the order (date, side, key as two words, and record number);
  // then they are decoded once, straight into their places.
  struct Key {
    std::uint64_t dateWord, keyWord;
    std::uint32_t recno;
    std::uint32_t at;  // the row's place among the book's rows in record order
  };
  auto word = [](const char* bytes) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | static_cast<unsigned char>(bytes[i]);
    return w;
  };
  std::vector<std::vector<Key>> parts(kParts);
  engine::query::scanRecords(tcbl, kParts, [&](unsigned part, const engine::Record& r) {
    const std::string_view rowBook = r.raw(fBook);
    // Most rows are another book's: their first byte tells.
    if (!wanted.empty() && (rowBook.empty() || (rowBook[0] != wanted[0] && rowBook[0] != ' '))) return;
    if (blanksOff(rowBook) != wanted) return;
    if (!seat.empty() && blanksOff(r.raw(fBranch)) != seat) return;
    char text[16];
    std::memset(text, ' ', sizeof text);
    const std::string_view date = r.raw(fDate), cd = r.raw(fCd), unq = r.raw(fUnq);
    std::memcpy(text, date.data(), std::min<std::size_t>(date.size(), 8));
    std::memcpy(text + 8, cd.data(), std::min<std::size_t>(cd.size(), 1));
    std::memcpy(text + 9, unq.data(), std::min<std::size_t>(unq.size(), 6));
    parts[part].push_back({word(text), word(text + 8), r.recno(), 0});
  });
  // The book's rows in record order (the parts are runs of records, each
  // in record order), each key knowing its place there.
  std::vector<std::uint32_t> inRecordOrder;
  {
    std::size_t n = 0;
    for (const auto& p : parts) n += p.size();
    inRecordOrder.reserve(n);
    for (auto& p : parts)
      for (Key& k : p) {
        k.at = static_cast<std::uint32_t>(inRecordOrder.size());
        inRecordOrder.push_back(k.recno);
      }
  }
  auto before = [](const Key& a, const Key& b) {
    if (a.dateWord != b.dateWord) return a.dateWord < b.dateWord;
    if (a.keyWord != b.keyWord) return a.keyWord < b.keyWord;
    return a.recno < b.recno;
  };
  // Each part sorted on its own thread, then the parts merged: parts hold
  // runs of record numbers, so keys never tie across parts.
  runInParts(kParts, [&](unsigned p) {
    if (!std::is_sorted(parts[p].begin(), parts[p].end(), before)) std::sort(parts[p].begin(), parts[p].end(), before);
  });
  std::vector<Key> keys;
  {
    std::size_t n = 0;
    for (const auto& p : parts) n += p.size();
    keys.reserve(n);
    std::vector<Key> merged;
    merged.reserve(n);
    for (const auto& p : parts) {
      if (p.empty()) continue;
      if (keys.empty() || !before(p.front(), keys.back())) {
        keys.insert(keys.end(), p.begin(), p.end());
        continue;
      }
      merged.clear();
      std::merge(keys.begin(), keys.end(), p.begin(), p.end(), std::back_inserter(merged), before);
      keys.swap(merged);
    }
  }
  // Where each row goes in the book's order; the rows are then read in
  // record order (the table's bytes in turn) and each written to its place.
  std::vector<std::uint32_t> placeOf(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) placeOf[keys[i].at] = static_cast<std::uint32_t>(i);
  std::vector<BookRow> rows;
  reserveTaken(rows, keys.size(), kParts, true);
  rows.resize(keys.size());
  engine::query::visitRecords(tcbl, inRecordOrder, kParts, [&](unsigned, std::size_t i, const engine::Record& r) {
    BookRow& b = rows[placeOf[i]];
    b.date = r.raw(fDate);
    b.cd = r.raw(fCd);
    b.unq = r.raw(fUnq);
    b.account = blanksOff(r.raw(fMas));
    b.branch = blanksOff(r.raw(fBranch));
    const std::optional<std::int64_t> vn = plainWhole(r.raw(fVn));
    b.vn = vn ? *vn : static_cast<std::int64_t>(r.number(fVn));
    b.amt = storedAmount(r.raw(fAmt));
    b.disc = storedAmount(r.raw(fDisc));
    b.intrs = storedAmount(r.raw(fIntrs));
    b.commi = storedAmount(r.raw(fCommi));
    b.tds = storedAmount(r.raw(fTds));
    b.recno = r.recno();
  });
  Amount running;
  long que = 0;
  for (BookRow& b : rows) {
    running += b.amt;
    b.que = ++que;
    b.bal = running;
  }
  return rows;
}

std::vector<BookNarration> bookNarrations(Session& session, const std::vector<BookRow>& rows) {
  engine::Table& tcbl = detail::openTable(session, "tcbl");
  const int fUnq = fieldOf(tcbl, "unq"), fDate = fieldOf(tcbl, "date");
  const int fNarr[4] = {fieldOf(tcbl, "desa"), fieldOf(tcbl, "desb"), fieldOf(tcbl, "des3"), fieldOf(tcbl, "des4")};
  std::vector<std::uint32_t> recnos(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) recnos[i] = rows[i].recno;
  std::vector<BookNarration> out(rows.size());
  engine::query::visitRecords(tcbl, recnos, kParts, [&](unsigned, std::size_t i, const engine::Record& r) {
    // The row's key and date as bookRows took them from the same bytes.
    if (r.raw(fUnq) != rows[i].unq.view() || r.raw(fDate) != rows[i].date.view()) return;
    for (int k = 0; k < 4; ++k) readNarration(out[i][static_cast<std::size_t>(k)], r, fNarr[k]);
  });
  return out;
}

std::size_t firstOnOrAfter(const std::vector<BookRow>& rows, std::string_view from) {
  const auto it = std::lower_bound(rows.begin(), rows.end(), from,
                                   [](const BookRow& r, std::string_view d) { return r.date < d; });
  return static_cast<std::size_t>(it - rows.begin());
}

}  // namespace orv::programs::posting
