#include "programs/posting/book_rows.h"

#include <algorithm>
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
  std::vector<std::vector<BookRow>> parts(kParts);
  // The rows of other books are passed over on their raw bytes; only the
  // book's own rows are decoded.
  engine::query::scanRecords(tcbl, kParts, [&](unsigned part, const engine::Record& r) {
    if (engine::trim(r.raw(fBook)) != wanted) return;
    const std::string_view rowBranch = engine::trim(r.raw(fBranch));
    if (!seat.empty() && rowBranch != seat) return;
    BookRow b;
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
    for (int i = 0; i < 4; ++i) b.narration[i] = engine::trimmed(r.text(fNarr[i]));
    b.recno = r.recno();
    parts[part].push_back(std::move(b));
  });
  std::vector<BookRow> rows;
  for (auto& p : parts) std::move(p.begin(), p.end(), std::back_inserter(rows));
  std::sort(rows.begin(), rows.end(), [](const BookRow& a, const BookRow& b) {
    return std::tie(a.date, a.cd, a.unq, a.recno) < std::tie(b.date, b.cd, b.unq, b.recno);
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

std::size_t firstOnOrAfter(const std::vector<BookRow>& rows, std::string_view from) {
  const auto it = std::lower_bound(rows.begin(), rows.end(), from,
                                   [](const BookRow& r, std::string_view d) { return r.date < d; });
  return static_cast<std::size_t>(it - rows.begin());
}

}  // namespace orv::programs::posting
