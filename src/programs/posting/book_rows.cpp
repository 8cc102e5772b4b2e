#include "programs/posting/book_rows.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <tuple>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {

std::vector<BookRow> bookRows(Session& session, std::string_view book, std::string_view branch) {
  engine::Table& tcbl = detail::openTable(session, "tcbl");
  detail::KeepPlace keep(tcbl);
  tcbl.setOrder("");
  const std::string_view wanted = engine::trim(book);
  const std::string_view seat = engine::trim(branch);
  auto field = [&](const char* name) {
    const int i = tcbl.fieldIndex(name);
    if (i < 0) throw engine::UsageError(std::string("tcbl has no field ") + name);
    return i;
  };
  const int fBook = field("f_mbook"), fBranch = field("f_mbrnch"), fDate = field("date"), fCd = field("cd"),
            fUnq = field("unq"), fMas = field("f_mas"), fVn = field("vn"), fAmt = field("amt"), fDisc = field("disc"),
            fIntrs = field("intrs"), fCommi = field("commi"), fTds = field("tds");
  const int fNarr[4] = {field("desa"), field("desb"), field("des3"), field("des4")};
  constexpr unsigned kParts = 4;
  // Deques: the rows found are never moved while the scan goes on.
  std::vector<std::deque<BookRow>> parts(kParts);
  // A narration of plain ASCII is taken from its bytes; other text is
  // decoded from the table's code page.
  auto narration = [](const engine::Record& r, int field) {
    const std::string_view raw = r.raw(field);
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return std::string(engine::trim(raw));
    return engine::trimmed(r.text(field));
  };
  // The rows of other books are passed over on their raw bytes; only the
  // book's own rows are decoded.
  engine::query::scanRecords(tcbl, kParts, [&](unsigned part, const engine::Record& r) {
    if (engine::trim(r.raw(fBook)) != wanted) return;
    const std::string_view rowBranch = engine::trim(r.raw(fBranch));
    if (!seat.empty() && rowBranch != seat) return;
    BookRow& b = parts[part].emplace_back();
    b.date = std::string(r.raw(fDate));
    b.cd = std::string(r.raw(fCd));
    b.unq = std::string(r.raw(fUnq));
    b.account = std::string(engine::trim(r.raw(fMas)));
    b.branch = std::string(rowBranch);
    b.vn = static_cast<std::int64_t>(r.number(fVn));
    b.amt = Amount::ofStored(r.raw(fAmt));
    b.disc = Amount::ofStored(r.raw(fDisc));
    b.intrs = Amount::ofStored(r.raw(fIntrs));
    b.commi = Amount::ofStored(r.raw(fCommi));
    b.tds = Amount::ofStored(r.raw(fTds));
    for (int i = 0; i < 4; ++i) b.narration[i] = narration(r, fNarr[i]);
    b.recno = r.recno();
  });
  // The order is found on small fixed keys (date, side, key and record
  // number) and the rows are then moved once into it.
  struct Key {
    char text[8 + 1 + 6];
    std::uint32_t recno;
    BookRow* row;
  };
  std::vector<Key> keys;
  for (auto& p : parts)
    for (BookRow& b : p) {
      Key& k = keys.emplace_back();
      std::memset(k.text, ' ', sizeof k.text);
      std::memcpy(k.text, b.date.data(), std::min<std::size_t>(b.date.size(), 8));
      std::memcpy(k.text + 8, b.cd.data(), std::min<std::size_t>(b.cd.size(), 1));
      std::memcpy(k.text + 9, b.unq.data(), std::min<std::size_t>(b.unq.size(), 6));
      k.recno = b.recno;
      k.row = &b;
    }
  auto before = [](const Key& a, const Key& b) {
    const int c = std::memcmp(a.text, b.text, sizeof a.text);
    return c != 0 ? c < 0 : a.recno < b.recno;
  };
  if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);
  std::vector<BookRow> rows;
  rows.reserve(keys.size());
  for (const Key& k : keys) rows.push_back(std::move(*k.row));
  Amount running;
  long que = 0;
  for (BookRow& b : rows) {
    running += b.amt;
    b.que = ++que;
    b.bal = running;
  }
  return rows;
}

std::size_t firstOnOrAfter(const std::vector<BookRow>& rows, std::string_view from) {
  const auto it = std::lower_bound(rows.begin(), rows.end(), from,
                                   [](const BookRow& r, std::string_view d) { return r.date < d; });
  return static_cast<std::size_t>(it - rows.begin());
}

}  // namespace orv::programs::posting
