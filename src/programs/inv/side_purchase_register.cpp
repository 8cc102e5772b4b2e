/*
 * Lists the purchase books and fills a report with the item lines of one book's bills in a date
 * range. The register first collects and sorts the matching headers from `tpurh`, then walks the
 * lines of each one in `tpurl`, taking dealer and item details from the masters `mas` and `prd`.
 * Totals build up along the way and go into a footer row. All these tables must already be open;
 * each is put back in its place afterwards.
 */
#include "programs/inv/side_purchase_register.h"

#include <algorithm>

#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/inv/side_place.h"

namespace orv::programs::inv {

namespace {

engine::Table& open(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  return *t;
}

// One field of the row whose `code` is `code`; blank when there is none.
std::string lookup(Session& session, const char* alias, const std::string& code, const char* field) {
  // A blank code is answered before any search, so it cannot match a master row whose own code is
  // blank.
  if (code.empty()) return {};
  engine::Table& t = open(session, alias);
  KeepPlace keep(t);
  return rows::find(t, {{"code", code}}, "code") ? t.trimmed(field) : std::string();
}

}  // namespace

std::vector<BookChoice> purchaseBooks(Session& session) {
  engine::Table& bk = open(session, "bk");
  KeepPlace keep(bk);
  std::vector<BookChoice> out;
  bk.setOrder("");
  for (bk.goTop(); !bk.eof(); bk.skip()) {
    const std::string code = bk.trimmed("code");
    if (!code.empty() && code.front() == 'P') out.push_back({code, bk.trimmed("name")});
  }
  // Books with the same name stay in the order the table gave them.
  std::stable_sort(out.begin(), out.end(), [](const BookChoice& a, const BookChoice& b) { return a.name < b.name; });
  return out;
}

std::string purchaseRegisterPeriod(const std::string& from, const std::string& to) {
  if (from == to) return "AS ON DATE : " + c8toc(from);
  return "FROM :" + c8toc(from) + " To " + c8toc(to);
}

long purchaseRegister3(Session& session, report::xmlobj& x, const std::string& book, const std::string& from,
                       const std::string& to) {
  using engine::Value;
  x.nocolums = 9;
  x.colhdngrows = 2;
  x.pgorient = "Landscape";
  x.page = 5;
  x.scale = 90;
  x.pagelmt = 32;
  x.sh = 8;
  x.pagetitle_t = 8;
  x.ar = 8;
  x.ac = 1;
  // The headings and column set-up below go into the writer's state after pg_varclear and before
  // pg_head prints them; keep that order.
  x.pg_varclear();
  auto& r = x.state();
  r.hdng = "PURCHASE REGISTER";
  r.hdng1 = purchaseRegisterPeriod(from, to);
  static const char* kHeadings[] = {"Bn", "DATE", "NAME OF DEALER", "TIN", "ITEM CODE",
                                    "ITEM NAME", "QTY", "RATE", "AMOUNT"};
  for (long i = 1; i <= 9; ++i) {
    // Report columns count from 1 while kHeadings counts from 0, hence the `i - 1` below.
    r.colidx(i, 1) = i;
    r.colidx(i, 2) = 40;
    r.colhdng1[i] = kHeadings[i - 1];
  }
  x.pg_head();

  struct Header {
    std::string date, bn, unq, mas;
  };
  engine::Table& h = open(session, "tpurh");
  KeepPlace keepHeaders(h);
  std::vector<Header> headers;
  const std::string wanted(engine::trim(book));
  for (std::uint32_t rec : rows::findAll(h, {{"f_mbook", wanted}})) {
    h.go(rec);
    const std::string date = h.trimmed("date");
    // yyyymmdd text sorts as dates do, so plain string comparison is enough; both end dates are
    // included. The header's date decides here, though the date printed further down is the line's
    // own.
    if (date < from || date > to) continue;
    headers.push_back({date, std::string(engine::trim(h.text("bn"))), h.trimmed("unq"), h.trimmed("f_mas")});
  }
  std::stable_sort(headers.begin(), headers.end(), [](const Header& a, const Header& b) {
    return a.date != b.date ? a.date < b.date : a.bn < b.bn;
  });

  engine::Table& l = open(session, "tpurl");
  KeepPlace keepLines(l);
  long lines = 0;
  Decimal qty;
  Amount amount;
  r.nolnprint = 1;
  for (const Header& hd : headers) {
    // Dealer name and TIN are looked up once for each header, since its lines share them.
    const std::string dealer = lookup(session, "mas", hd.mas, "name");
    const std::string tin = lookup(session, "mas", hd.mas, "rstno");
    for (std::uint32_t rec : rows::findAll(l, {{"unq", hd.unq}}, "unq")) {
      l.go(rec);
      const std::string prdCode = l.trimmed("f_mprd");
      const std::string lineBn(engine::trim(l.text("bn")));
      const std::string lineDate = l.trimmed("date");
      const double lineQty = l.number("qty");
      const double lineRate = l.number("rate");
      const double lineAmt = l.number("amt");
      r.xmlrow1.clear();
      r.xmlrow1[1] = Value(lineBn);
      r.xmlrow1[2] = Value(c8toc(lineDate));
      r.xmlrow1[3] = Value(dealer);
      r.xmlrow1[4] = Value(tin);
      r.xmlrow1[5] = Value(lookup(session, "prd", prdCode, "icode"));
      r.xmlrow1[6] = Value(lookup(session, "prd", prdCode, "name"));
      r.xmlrow1[7] = Value(lineQty);
      r.xmlrow1[8] = Value(lineRate);
      r.xmlrow1[9] = Value(lineAmt);
      x.pg_line();
      // The totals add the stored text as decimals, not the doubles printed above, so binary
      // fractions such as 0.1 cannot build up an error over a long register.
      qty = qty + Decimal::ofStored(l.text("qty"));
      amount += Amount::ofStored(l.text("amt"));
      ++lines;
    }
  }
  // Without this the footer would still carry the last line's cells, such as its dealer and rate,
  // in the columns that have no total. With no lines at all the footer is still written and 0 is
  // returned.
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[6] = Value("Total");
  r.xmlrow1[7] = Value(qty.rounded(3).toNumber());
  r.xmlrow1[9] = Value(amount.toNumber());
  x.pg_ftline();
  return lines;
}

}  // namespace orv::programs::inv
