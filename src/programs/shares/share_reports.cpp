/*
 * Works out and prints three share reports: the stock ledger of one share, the spread of sales
 * over its purchases, and the stock statement of all shares. For each, one function returns plain
 * rows and another lays them out on the sheet, so the figures can be had without printing. The
 * ledger and the statement read the line tables in several parts at once; each part writes only to
 * its own slot, and the slots are joined when the scan is over. Document headers and master names
 * are read into maps, and rows look them up by key.
 */
#include "programs/shares/share_reports.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <unordered_map>

#include "engine/table.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::shares {

using engine::Value;

namespace {

// This is a view into the text it was given and lasts no longer than that text. What is kept after
// the row has been visited must go through text(), which copies.
std::string_view bare(std::string_view s) { return engine::trim(s); }
std::string text(std::string_view s) { return std::string(engine::trim(s)); }

// The whole number a numeric field holds (its decimals dropped).
std::int64_t wholeIn(std::string_view raw) {
  raw = engine::trim(raw);
  std::int64_t n = 0;
  // Parsing stops at the decimal point, so "125.00" gives 125 and "-12.00" gives -12. A blank
  // field leaves `n` at 0.
  std::from_chars(raw.data(), raw.data() + raw.size(), n);
  return n;
}
bool yes(std::string_view raw) {
  raw = engine::trim(raw);
  return !raw.empty() && (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y');
}
std::int64_t magnitude(std::int64_t n) { return n < 0 ? -n : n; }

// Visits every visible row of table `alias` in record order, in `parts`
// runs of consecutive rows on threads of their own (`visit(part, table,
// row)`); false (and nothing visited) when the table is not open. The
// table's order and position are left alone.
bool scanParts(Session& session, const char* alias, unsigned parts,
               const std::function<void(unsigned, engine::Table&, const engine::Record&)>& visit) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return false;
  // With more than one part, `visit` is called from several threads at a time, so it may write
  // only to data set aside for its `part`.
  engine::query::scanRecords(*t, parts, [&](unsigned part, const engine::Record& r) { visit(part, *t, r); });
  return true;
}
bool scan(Session& session, const char* alias, const std::function<void(engine::Table&, const engine::Record&)>& visit) {
  // A single part means the calls do not overlap, so callers of scan may fill one shared map or
  // vector without a lock.
  return scanParts(session, alias, 1, [&](unsigned, engine::Table& t, const engine::Record& r) { visit(t, r); });
}
// The share lines are read in this many runs at once.
constexpr unsigned kLineParts = 4;

// code -> trimmed `field` of every row of `alias`.
std::unordered_map<std::string, std::string> namesOf(Session& session, const char* alias, const char* field) {
  std::unordered_map<std::string, std::string> out;
  int code = -1, name = -1;
  scan(session, alias, [&](engine::Table& t, const engine::Record& r) {
    // The positions are looked up on the first row visited, once for the whole scan. A table that
    // is closed or empty is not asked for them.
    if (code < 0) {
      code = t.fieldIndex("code");
      name = t.fieldIndex(field);
    }
    // emplace keeps the first row when a code occurs twice.
    out.emplace(text(r.raw(code)), text(r.raw(name)));
  });
  return out;
}

// A serial right-aligned in ten places (the reference of a transfer).
std::string tenWide(std::int64_t n) {
  std::string s = std::to_string(n);
  // 42 becomes eight blanks and "42". A number of ten or more characters is returned whole, not
  // cut.
  return s.size() >= 10 ? s : std::string(10 - s.size(), ' ') + s;
}

std::string dmy(std::string_view stored) { return bare(stored).empty() ? std::string() : c8toc(bare(stored)); }

Value whole(std::int64_t n) { return Value(static_cast<double>(n)); }
Value money(const Amount& a) { return Value(a.toNumber()); }

// Starts a report of `widths` with `title` and `subtitle`.
void start(report::xmlobj& x, const std::vector<double>& widths, long headingRows, const char* title,
           const std::string& subtitle) {
  x.nocolums = static_cast<long>(widths.size());
  x.colhdngrows = headingRows;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Sheet columns count from 1 while `widths` counts from 0. Column 1 of `colidx` takes the
    // number, column 2 the width.
    const long c = static_cast<long>(i + 1);
    r.colidx(c, 1) = whole(c);
    r.colidx(c, 2) = Value(widths[i]);
  }
  r.hdng = title;
  r.hdng1 = subtitle;
}

// One row of cells (column -> value) in their styles (column -> style);
// the footer styles when `footer`.
void row(report::xmlobj& x, const std::map<long, Value>& cells, const std::map<long, std::string>& styles,
         bool footer = false) {
  report::ReportState& r = x.state();
  // The row maps live in the report state from one line to the next. Without clearing, a cell or
  // style not given for this row would carry over from the row before.
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (const auto& [c, v] : cells) r.xmlrow1[c] = v;
  for (const auto& [c, s] : styles) r.xmlrows1[c] = s;
  r.nolnprint = 1;
  if (footer) {
    // Heading styles, such as those the stock statement sets, are emptied so that they are not in
    // force for the total line.
    r.colhdngs1.clear();
    r.colhdngs2.clear();
    x.pg_ftline();
  } else {
    x.pg_line();
  }
}

// What the reports take from a document header. `slno` is shown in place of `bn` for opening
// documents in the ledger and for inward transfers in the adjustment report.
struct Header {
  std::string bn, billdate, date;
  std::int64_t slno = 0;
  bool opening = false;
};
std::unordered_map<std::string, Header> headers(Session& session) {
  std::unordered_map<std::string, Header> out;
  int unq = -1, bn = -1, billdate = -1, date = -1, slno = -1, opening = -1;
  scan(session, "stph", [&](engine::Table& t, const engine::Record& r) {
    if (unq < 0) {
      unq = t.fieldIndex("unq");
      bn = t.fieldIndex("bn");
      billdate = t.fieldIndex("billdate");
      date = t.fieldIndex("date");
      slno = t.fieldIndex("slno");
      opening = t.fieldIndex("opening");
    }
    out.emplace(text(r.raw(unq)), Header{text(r.raw(bn)), text(r.raw(billdate)), text(r.raw(date)),
                                         wholeIn(r.raw(slno)), yes(r.raw(opening))});
  });
  return out;
}

// The fields of a share line the reports read, by position.
struct LineFields {
  // Found once before a scan and only read during it, so the parallel parts can share one set.
  int share = -1, date = -1, qty = -1, amt = -1, type = -1, trantype = -1, opening = -1, unq = -1, eunq = -1,
      rate = -1, demat = -1, account = -1;
  explicit LineFields(Session& session, const char* alias) {
    // With the table closed the positions stay at -1, which does no harm because the scan then
    // visits no row.
    if (const engine::Table* t = session.workspace().byAlias(alias)) find(*t);
  }
  void find(const engine::Table& t) {
    share = t.fieldIndex("f_smas");
    date = t.fieldIndex("date");
    qty = t.fieldIndex("qty");
    amt = t.fieldIndex("amt");
    type = t.fieldIndex("type");
    trantype = t.fieldIndex("trantype");
    opening = t.fieldIndex("opening");
    unq = t.fieldIndex("unq");
    eunq = t.fieldIndex("eunq");
    rate = t.fieldIndex("rate");
    demat = t.fieldIndex("f_smbook");
    account = t.fieldIndex("f_mas");
  }
};

}  // namespace

// ---- shares

std::vector<ShareChoice> shareChoices(Session& session, bool purchaseWiseOnly) {
  std::vector<ShareChoice> out;
  scan(session, "shrmas", [&](engine::Table&, const engine::Record& r) {
    if (purchaseWiseOnly && !yes(r.text("adjsales"))) return;
    out.push_back({r.trimmed("code"), r.trimmed("name"), r.trimmed("listedin"), wholeIn(r.text("qty"))});
  });
  // The purchase-wise list stays in record order; the full list goes by name, with equal names in
  // record order.
  if (!purchaseWiseOnly)
    std::stable_sort(out.begin(), out.end(), [](const ShareChoice& a, const ShareChoice& b) { return a.name < b.name; });
  return out;
}

std::string shareSubtitle(const ShareChoice& share) { return "Share : " + share.name + ",  " + share.listedin; }

// ---- the stock ledger

std::string ledgerQuantity(std::int64_t n) {
  // Ten characters, as wide as the numbers from tenWide, so a dash lines up with them.
  if (n == 0) return "        - ";
  return tenWide(n);
}

std::string ledgerTitle(const ShareChoice& share) { return "Stock Ledger of : " + share.name + ", " + share.listedin; }

std::vector<StockLedgerRow> stockLedger(Session& session, std::string_view share, std::string_view from,
                                        std::string_view to) {
  const std::string code = text(share), first(bare(from)), last(bare(to));
  std::int64_t opening = 0;
  std::vector<StockLedgerRow> rows;
  // Both line tables alike; the older sales lines are outward rows. Each
  // run of the scan keeps its own rows, joined afterwards in record order.
  auto read = [&](const char* alias, bool older) {
    const LineFields f(session, alias);
    // One opening sum and one row list for each part. No two threads touch the same element, so
    // neither needs a lock.
    std::vector<std::int64_t> before(kLineParts, 0);
    std::vector<std::vector<StockLedgerRow>> found(kLineParts);
    scanParts(session, alias, kLineParts, [&](unsigned part, engine::Table&, const engine::Record& r) {
      if (bare(r.raw(f.share)) != code) return;
      const std::string_view date = bare(r.raw(f.date));
      std::int64_t qty = wholeIn(r.raw(f.qty));
      // The older sales lines count as outward whatever sign they are stored with: 30 and -30 both
      // become -30.
      if (older) qty = -magnitude(qty);
      // Lines before the from-date only add to the opening balance. The from-date itself already
      // belongs to the period, as does the to-date.
      if (date < first) {
        before[part] += qty;
        return;
      }
      if (date > last) return;
      StockLedgerRow l;
      l.type = text(r.raw(f.type));
      l.rate = Decimal::ofStored(r.raw(f.rate));
      l.unq = text(r.raw(f.unq));
      l.eunq = text(r.raw(f.eunq));
      l.demat = text(r.raw(f.demat));
      l.account = text(r.raw(f.account));
      l.date = std::string(date);
      l.share = code;
      l.qty = qty;
      l.opening = !older && yes(r.raw(f.opening));
      // `idx` ranks the rows of one day: '0' for opening lines, '1' for inward, '2' for outward. A
      // day's purchases thus come before its sales, and the balance does not dip below what was
      // really held because of entry order. A quantity of 0 falls to the outward side and shows as
      // a dash.
      if (qty > 0) {
        l.idx = '1';
        l.qtyin = ledgerQuantity(qty);
      } else {
        l.idx = '2';
        l.qtyout = ledgerQuantity(magnitude(qty));
      }
      if (l.opening) l.idx = '0';
      found[part].push_back(std::move(l));
    });
    for (unsigned p = 0; p < kLineParts; ++p) {
      opening += before[p];
      // Parts are joined in their own order, which is record order. The stable sort below keeps
      // that order among rows with the same date and rank.
      for (StockLedgerRow& l : found[p]) rows.push_back(std::move(l));
    }
  };
  read("stpl", false);
  read("stsl", true);

  StockLedgerRow head;
  head.bn = "   Op.Bal";
  head.type = "B";
  head.qtyin = head.bal = ledgerQuantity(opening);
  head.date = first;
  head.share = code;
  head.unq = "OPB000";
  head.eunq = "OPB0000000";
  head.qty = opening;
  head.idx = '0';
  std::stable_sort(rows.begin(), rows.end(), [](const StockLedgerRow& a, const StockLedgerRow& b) {
    return a.date != b.date ? a.date < b.date : a.idx < b.idx;
  });
  // The opening row is dated the from-date with rank 0: it comes before
  // every row of the period.
  rows.insert(rows.begin(), std::move(head));
  // With no line in the period the opening row is the whole ledger, and the headers and names need
  // not be read.
  if (rows.size() == 1) return rows;

  const auto docs = headers(session);
  const auto accounts = namesOf(session, "mas", "name");
  const auto brokers = namesOf(session, "smtax", "f_mas");
  const auto demats = namesOf(session, "smbook", "name");
  auto nameIn = [](const std::unordered_map<std::string, std::string>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
  };
  std::int64_t balance = opening;
  // Starts at 1 because row 0 is the opening row, whose quantity is already in `balance`. From an
  // opening of 100, lines of 50 and -30 show 150 and then 120.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    StockLedgerRow& l = rows[i];
    balance += l.qty;
    // An opening document shows its serial in the last five of ten places: serial 12 gives "Opn "
    // followed by three blanks and "12". The headers come from `stph` alone, so a line whose key
    // is not there keeps a blank number.
    if (auto h = docs.find(l.unq); h != docs.end())
      l.bn = h->second.opening ? "Opn " + tenWide(h->second.slno).substr(5) : h->second.bn;
    // On a "T" line `account` is a broker's code, so it goes through `smtax` to the broker's
    // account and from there to the name. On other lines it is already the account. A code that is
    // not found gives an empty name.
    l.name = nameIn(accounts, l.type == "T" ? nameIn(brokers, l.account) : l.account);
    l.dematac = nameIn(demats, l.demat);
    l.bal = ledgerQuantity(balance);
    l.showdate = dmy(l.date);
  }
  return rows;
}

void writeStockLedger(report::xmlobj& x, const ShareChoice& share, const std::vector<StockLedgerRow>& rows) {
  // The widths, the headings and the cells below all go by the same column numbers, 1 to 8, so a
  // new column has to be added to each of them.
  start(x, {55, 55, 47, 47, 47, 47, 100, 70}, 1, "Stock Ledger", shareSubtitle(share));
  report::ReportState& r = x.state();
  const char* headings[] = {"DATE   ", "INVOICE ", "INWARD ", "OUTWARD ", "BALANCE", "RATE ", "PARTY NAME   ",
                            "DEMAT A/C"};
  for (long c = 1; c <= 8; ++c) r.colhdng1[c] = headings[c - 1];
  x.pg_head();
  const std::map<long, std::string> styles = {{3, "No_Cell8"}, {4, "No_Cell8"}, {5, "No_Cell8"}, {6, "No_Cell2"}};
  for (const StockLedgerRow& l : rows)
    row(x,
        {{1, Value(l.showdate)}, {2, Value(l.bn)}, {3, Value(l.qtyin)}, {4, Value(l.qtyout)}, {5, Value(l.bal)},
         {6, Value(l.rate.toNumber())}, {7, Value(l.name)}, {8, Value(l.dematac)}},
        styles);
  // The quantities are padded text in this report, so the footer carries its label and no sums.
  row(x, {{1, Value("Total:")}}, {}, true);
}

// ---- the adjustment report

std::vector<AdjustmentRow> adjustmentRows(Session& session, std::string_view share) {
  const std::string code = text(share);
  std::vector<AdjustmentRow> out;
  // Without this, a blank code would match every line that names no share.
  if (code.empty()) return out;
  const auto docs = headers(session);
  struct Purchase {
    std::string eunq, type, date;
    std::int64_t qty;
    // Points into `docs`, which must outlive the purchases and not change while they are used.
    const Header* header;
  };
  std::vector<Purchase> purchases;
  const LineFields f(session, "stpl");
  scan(session, "stpl", [&](engine::Table&, const engine::Record& r) {
    // Only purchase lines start a group. Sales come in through `sstlgr`, which ties each one to
    // the purchase line it was taken from.
    if (bare(r.raw(f.share)) != code || wholeIn(r.raw(f.trantype)) != 1) return;
    auto h = docs.find(text(r.raw(f.unq)));
    purchases.push_back({text(r.raw(f.eunq)), text(r.raw(f.type)), text(r.raw(f.date)), wholeIn(r.raw(f.qty)),
                         h == docs.end() ? nullptr : &h->second});
  });
  if (purchases.empty()) return out;
  std::stable_sort(purchases.begin(), purchases.end(),
                   [](const Purchase& a, const Purchase& b) { return a.date < b.date; });
  struct Spread {
    std::string unq, type, sbn, sbndt;
    std::int64_t qty;
  };
  std::unordered_map<std::string, std::vector<Spread>> spreads;  // by purchase line
  scan(session, "sstlgr", [&](engine::Table&, const engine::Record& r) {
    if (r.trimmed("f_smas") != code) return;
    // `purunq` holds the key of a purchase line, so it is looked up below with that line's `eunq`,
    // not with the document's `unq`.
    spreads[r.trimmed("purunq")].push_back(
        {r.trimmed("unq"), r.trimmed("type"), r.trimmed("sbn"), r.trimmed("sbndt"), wholeIn(r.text("qty"))});
  });
  for (const Purchase& p : purchases) {
    AdjustmentRow head;
    head.purUnq = p.eunq;
    head.type = p.type;
    const Header none;
    const Header& h = p.header != nullptr ? *p.header : none;
    // An inward transfer is shown by its serial and its line's date, other purchases by the bill
    // number and bill date of the header. With no header these come out as serial 0 or as blanks.
    head.bn = p.type == "I" ? tenWide(h.slno) : h.bn;
    head.date = p.type == "I" ? p.date : h.billdate;
    head.purQty = head.bal = p.qty;
    head.tranType = 1;
    std::int64_t balance = p.qty;
    out.push_back(std::move(head));
    auto it = spreads.find(p.eunq);
    // A purchase with nothing sold from it keeps its own row, with its full quantity as the
    // balance.
    if (it == spreads.end()) continue;
    std::vector<Spread>& mine = it->second;
    std::stable_sort(mine.begin(), mine.end(), [](const Spread& a, const Spread& b) { return a.sbndt < b.sbndt; });
    for (const Spread& s : mine) {
      // The balance runs within one purchase and starts afresh at the next. A purchase of 100 with
      // sales of 40 and 25 shows 100, 60 and 35.
      balance -= s.qty;
      out.push_back({p.eunq, s.unq, s.type, s.sbn, s.sbndt, 0, s.qty, balance, 2});
    }
  }
  return out;
}

bool printAdjustmentReport(Session& session, report::xmlobj& x, const ShareChoice& share) {
  const std::vector<AdjustmentRow> rows = adjustmentRows(session, share.code);
  if (rows.empty()) {
    session.ui().message(kNoTransaction, "ORV::Info", MsgIcon::Exclamation);
    return false;
  }
  start(x, {55, 55, 47, 47, 47}, 1, "Stock Report ", shareSubtitle(share));
  report::ReportState& r = x.state();
  const char* headings[] = {"DATE   ", "INVOICE ", "INWARD ", "OUTWARD ", "BALANCE"};
  for (long c = 1; c <= 5; ++c) r.colhdng1[c] = headings[c - 1];
  x.pg_head();
  const std::map<long, std::string> styles = {{3, "No_Cell8"}, {4, "No_Cell8"}, {5, "No_Cell8"}};
  std::int64_t purchased = 0, sold = 0;
  for (const AdjustmentRow& a : rows) {
    // A purchase's quantity stands on its first row alone and its sale rows carry 0, so this sum
    // counts it once however many sales it was spread over.
    purchased += a.purQty;
    sold += a.salQty;
    row(x,
        {{1, Value(dmy(a.date))}, {2, Value(a.bn)}, {3, whole(a.purQty)}, {4, whole(a.salQty)}, {5, whole(a.bal)}},
        styles);
  }
  row(x, {{1, Value("Total:")}, {3, whole(purchased)}, {4, whole(sold)}}, {}, true);
  x.xmlshow();
  return true;
}

// ---- the stock statement

std::vector<StatementRow> s_stkgen(Session& session, std::string_view from, std::string_view to) {
  const std::string first(bare(from)), last(bare(to));
  std::vector<StatementRow> out;
  std::unordered_map<std::string, std::size_t> at;
  scan(session, "shrmas", [&](engine::Table&, const engine::Record& r) {
    StatementRow s;
    s.code = r.trimmed("code");
    s.name = r.trimmed("name");
    // Positions are kept rather than pointers, because `out` is still growing and may move its
    // rows.
    at.emplace(s.code, out.size());
    out.push_back(std::move(s));
  });
  // Each run of the scan sums into its own copy of the rows; the copies are
  // added together afterwards (exact sums, so in any order).
  const LineFields f(session, "stpl");
  // Every part gets a full set of rows with the same positions as `out`, so `at` serves all
  // threads and is only read by them.
  std::vector<std::vector<StatementRow>> sums(kLineParts, std::vector<StatementRow>(out.size()));
  scanParts(session, "stpl", kLineParts, [&](unsigned part, engine::Table&, const engine::Record& r) {
    const std::string_view date = bare(r.raw(f.date));
    if (date > last) return;
    auto it = at.find(std::string(bare(r.raw(f.share))));
    // A line whose share is not in the master has no row to go to and is left out of the
    // statement.
    if (it == at.end()) return;
    StatementRow& s = sums[part][it->second];
    const std::int64_t qty = wholeIn(r.raw(f.qty));
    const Amount amt = Amount::ofStored(r.raw(f.amt));
    // Opening lines count as opening stock even when dated inside the period, so they do not show
    // up as inward transfers too. These sums keep their sign, so earlier sales lower them.
    if (date < first || yes(r.raw(f.opening))) {
      s.opnstk += qty;
      s.opnval += amt;
      return;
    }
    const std::string_view type = bare(r.raw(f.type));
    // The period's columns hold positive figures whatever the sign of the line. The direction
    // comes back when `stkbal` is worked out.
    const std::int64_t shares = magnitude(qty);
    const Amount value = amt.magnitude();
    if (type == "I") {
      s.rec += shares;
      s.recval += value;
    } else if (type == "O") {
      s.issue += shares;
      s.issueval += value;
    } else if (type == "T") {
      // One broker bill can hold purchases and sales, so the line's own `trantype` tells them
      // apart. A value other than 1 or 2 adds to no column.
      const std::int64_t trantype = wholeIn(r.raw(f.trantype));
      if (trantype == 1) {
        s.pur += shares;
        s.purval += value;
      } else if (trantype == 2) {
        s.sal += shares;
        s.salval += value;
      }
    }
  });
  for (const std::vector<StatementRow>& part : sums)
    for (std::size_t i = 0; i < out.size(); ++i) {
      StatementRow& s = out[i];
      const StatementRow& p = part[i];
      s.opnstk += p.opnstk;
      s.opnval += p.opnval;
      s.pur += p.pur;
      s.purval += p.purval;
      s.rec += p.rec;
      s.recval += p.recval;
      s.sal += p.sal;
      s.salval += p.salval;
      s.issue += p.issue;
      s.issueval += p.issueval;
    }
  for (StatementRow& s : out) {
    // An opening 100, 20 received, 50 bought, 10 issued and 40 sold leave 120.
    s.stkbal = s.opnstk + s.rec + s.pur - s.issue - s.sal;
    // The rate comes from opening stock and purchases alone; transfers change the balance but not
    // the rate. If the opening 100 stood at 9000 and the 50 bought cost 6000, the cost is 15000
    // over 150 shares, and the 120 left are worth 12000. Multiplying before dividing avoids
    // rounding the rate itself.
    const Amount cost = s.opnval + s.purval;
    const std::int64_t bought = s.opnstk + s.pur;
    // The average rate only when both its sums are non-zero; the value at it
    // rounded once, to the paisa.
    s.stkval = cost.isZero() || bought == 0 ? Amount() : cost.scaled(s.stkbal, bought);
  }
  return out;
}

void writeStockStatement(report::xmlobj& x, std::vector<StatementRow> rows, std::string_view from,
                         std::string_view to) {
  x.pgorient = "Landscape";
  x.sh = 8;
  x.pagetitle_t = 8;
  start(x, {150, 35, 47, 35, 47, 35, 47, 35, 35, 47, 35, 47, 35, 35, 47}, 2, "Stock Statement Report ",
        "From " + dmy(from) + "  To " + dmy(to));
  report::ReportState& r = x.state();
  const char* top[] = {"PARTICULARS   ", "OPENING", "", "PURCHASE", "", "INWARD", "", "TOTAL",
                       "SALES",          "",        "OUTWARD", "", "TOTAL", "BALANCE", "STOCK VALUE"};
  const char* second[] = {"", "Qty", "Value", "Qty", "Value", "Qty", "Value", "Qty",
                          "Qty", "Value", "Qty", "Value", "Qty", "", ""};
  for (long c = 1; c <= 15; ++c) {
    r.colhdng1[c] = top[c - 1];
    r.colhdng2[c] = second[c - 1];
  }
  // These are the columns whose top heading covers a Qty and Value pair. The column to the right
  // of each has a blank top heading.
  for (long c : {2L, 4L, 6L, 9L, 11L}) r.colhdngs1[c] = "Str_Colh2-B,1";
  x.pg_head();
  // `rows` was taken by value, so sorting it here leaves the caller's list in its own order.
  std::stable_sort(rows.begin(), rows.end(), [](const StatementRow& a, const StatementRow& b) { return a.name < b.name; });
  std::map<long, std::string> styles;
  for (long c : {2L, 4L, 6L, 8L, 9L, 11L, 13L, 14L}) styles[c] = "No_Cell8";
  Amount opening, purchases, sales, stock;
  for (const StatementRow& s : rows) {
    opening += s.opnval;
    purchases += s.purval;
    sales += s.salval;
    stock += s.stkval;
    // Column 8 adds opening, purchases and inward; column 13 adds sales and outward. Column 14 is
    // therefore column 8 less column 13, as in 170 - 50 = 120.
    row(x,
        {{1, Value(s.name)},
         {2, whole(s.opnstk)},
         {3, money(s.opnval)},
         {4, whole(s.pur)},
         {5, money(s.purval)},
         {6, whole(s.rec)},
         {7, money(s.recval)},
         {8, whole(s.opnstk + s.pur + s.rec)},
         {9, whole(s.sal)},
         {10, money(s.salval)},
         {11, whole(s.issue)},
         {12, money(s.issueval)},
         {13, whole(s.sal + s.issue)},
         {14, whole(s.stkbal)},
         {15, money(s.stkval)}},
        styles);
  }
  // Only opening, purchase, sales and stock values are totalled. Quantities of different shares
  // are not added together, and the two transfer values get no total.
  row(x, {{3, money(opening)}, {5, money(purchases)}, {10, money(sales)}, {15, money(stock)}}, {}, true);
}

bool printStockStatement(Session& session, report::xmlobj& x, std::string_view from, std::string_view to) {
  // A period of a single day passes. A reversed one is refused before anything is read or written
  // to the sheet.
  if (bare(from) > bare(to)) {
    session.ui().message(kProperDateRange, "ORV::Error", MsgIcon::Stop);
    return false;
  }
  writeStockStatement(x, s_stkgen(session, from, to), from, to);
  x.xmlshow();
  return true;
}

}  // namespace orv::programs::shares
