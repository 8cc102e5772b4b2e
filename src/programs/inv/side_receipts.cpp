/*
 * Lists invoices from `twslh` by date, bill number and receipt state, records the amount and date
 * received on one of them, and prints the list with totals. cashInvoices builds the rows in
 * memory; markReceived and storeReceipt then work on one such row, and only storeReceipt writes to
 * the table. cashTotals and printCashList use the rows as they stand in memory. The column list
 * from cashGridColumns drives the printing, so its field names and order must fit what
 * printCashList expects.
 */
#include "programs/inv/side_receipts.h"

#include <algorithm>
#include <cctype>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/inv/side_place.h"

namespace orv::programs::inv {

namespace {

engine::Table& open(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  return *t;
}

// The party's name and city from the account master; blank when missing.
std::pair<std::string, std::string> party(Session& session, const std::string& code) {
  engine::Table& mas = open(session, "mas");
  KeepPlace keep(mas);
  std::pair<std::string, std::string> out;
  // A blank code is never searched for, so an invoice without a party gets a blank name and city.
  if (!code.empty() && rows::find(mas, {{"code", code}}, "code")) {
    out = {mas.trimmed("name"), mas.trimmed("city")};
  }
  return out;
}

// Compares as Amount, not as raw doubles. Both receipt filters use this one test, so a bill falls
// under either Pending or Received and not both; 120 received on a bill of 100 is unequal and so
// counts as Pending.
bool equalAmounts(double a, double b) { return Amount::ofNumber(a) == Amount::ofNumber(b); }

}  // namespace

// Reads the digits that follow any leading spaces and stops at the first other character: "
// 123/A" gives 123, while "A12" and a blank give 0.
long billNumberValue(std::string_view bn) {
  std::size_t i = 0;
  while (i < bn.size() && bn[i] == ' ') ++i;
  long value = 0;
  bool any = false;
  while (i < bn.size() && std::isdigit(static_cast<unsigned char>(bn[i]))) {
    // Stops growing at nine digits, so the value stays below 1,000,000,000 and cannot overflow a
    // 32-bit long. Later digits are passed over: "1234567890" gives 123456789.
    if (value < 100000000L) value = value * 10 + (bn[i] - '0');
    any = true;
    ++i;
  }
  return any ? value : 0;
}

// An empty text means the ranges are good. When both are reversed only the bill message is given;
// equal ends are a valid range of one.
std::string cashListRangeError(const CashListQuery& q) {
  if (q.billTo < q.billFrom) return "Bill Upto Invalid";
  if (q.to < q.from) return "Date Upto Invalid";
  return {};
}

std::vector<CashRow> cashInvoices(Session& session, const CashListQuery& q) {
  std::vector<CashRow> out;
  // A reversed range gives an empty list with no message, so a caller has to ask
  // cashListRangeError to tell it from a search that found nothing.
  if (!cashListRangeError(q).empty()) return out;
  engine::Table& h = open(session, "twslh");
  KeepPlace keep(h);
  const std::string book(engine::trim(q.book));
  for (std::uint32_t r : rows::findAll(h, {{"f_mbook", book}})) {
    h.go(r);
    const std::string date = h.trimmed("date");
    if (date < q.from || date > q.to) continue;
    if (h.number("cscr") != 2) continue;
    const long billValue = billNumberValue(h.text("bn"));
    // A bill number that does not start with a digit has the value 0 and is listed only when the
    // range includes 0.
    if (billValue < q.billFrom || billValue > q.billTo) continue;
    const double netamt = h.number("netamt");
    const double hyprec = h.number("hyprec");
    if (q.filter == ReceiptFilter::Pending && equalAmounts(netamt, hyprec)) continue;
    if (q.filter == ReceiptFilter::Received && !equalAmounts(netamt, hyprec)) continue;
    CashRow row;
    row.unq = h.trimmed("unq");
    row.hyprec = hyprec;
    row.hypdate = h.date("hypdate");
    row.netamt = netamt;
    row.bn = std::string(engine::trim(h.text("bn")));
    row.date = date;
    row.bndt = c8toc(date);
    const std::string fmas = h.trimmed("f_mas");
    std::tie(row.masname, row.mascity) = party(session, fmas);
    h.go(r);
    out.push_back(std::move(row));
  }
  // Bill numbers are stored right-aligned, so their text order is their
  // number order; compare the padded form.
  auto padded = [](const std::string& bn) { return std::string(bn.size() < 10 ? 10 - bn.size() : 0, ' ') + bn; };
  // The rows hold trimmed bill numbers, so the padding is put back for comparing: "9" gets nine
  // spaces and "10" eight, which places 9 before 10 on the same date.
  std::stable_sort(out.begin(), out.end(), [&](const CashRow& a, const CashRow& b) {
    if (a.date != b.date) return a.date < b.date;
    return padded(a.bn) < padded(b.bn);
  });
  return out;
}

CashTotals cashTotals(const std::vector<CashRow>& rows) {
  CashTotals t;
  for (const CashRow& r : rows) {
    t.billed += Amount::ofNumber(r.netamt);
    t.received += Amount::ofNumber(r.hyprec);
  }
  return t;
}

// Changes only the row in memory, and replaces any amount or date already typed with the full bill
// amount and the bill's own date.
void markReceived(CashRow& row) {
  row.recyn = true;
  row.hyprec = row.netamt;
  row.hypdate = row.date;
}

ReceiptStore storeReceipt(Session& session, std::string_view menuid, CashRow& row) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, menuid, "146")) return ReceiptStore::NotAuthorized;
  // The caller's row is filled in before the header is looked up, so it keeps these values even
  // when the result is Missing, Cancelled or DateLocked.
  if (row.recyn) markReceived(row);
  engine::Table& h = open(session, "twslh");
  KeepPlace keep(h);
  if (!rows::find(h, {{"unq", row.unq}}, "unq")) return ReceiptStore::Missing;
  bool locked = false;
  {
    // A unit of work: a kill mid-write leaves the header as it was.
    engine::Unit unit(h);
    std::optional<RecordLock> lock;
    try {
      // The lock is taken inside the unit, and the early returns below leave without a commit,
      // before anything has been written.
      lock.emplace(session, h, h.recno());
    } catch (const LockCancelled&) {
      return ReceiptStore::Cancelled;
    }
    // Read the header again under the lock: another seat may have changed
    // or deleted it meanwhile.
    h.go(h.recno());
    if (h.deleted() || h.trimmed("unq") != row.unq) return ReceiptStore::Missing;
    const std::string date = h.trimmed("date");
    const std::string lockDate(engine::trim(g.INVTLOCKDT));
    // The lock date itself is closed: with 20240331, a bill of that day is refused and one of
    // 20240401 is accepted. A blank lock date closes nothing.
    if (!lockDate.empty() && date <= lockDate) {
      locked = true;
    } else {
      const Amount received = Amount::ofNumber(row.hyprec);
      // Puts the converted amount back into the row, so that the list shows the same figure the
      // header is given.
      row.hyprec = received.toNumber();
      h.replace({{"hyprec", engine::Value(received.text())},
                 {"hypdate", engine::Value::date(row.hypdate)}});
    }
    // The commit runs while the record lock is still held; the lock is released only when the
    // block ends.
    unit.commit();
  }
  // The message waits until the unit and the lock are gone, so the record is not held while it is
  // on screen.
  if (locked) {
    session.ui().message("Invalid Date Invoked !!     ", "ORV::Info", MsgIcon::Exclamation);
    return ReceiptStore::DateLocked;
  }
  return ReceiptStore::Stored;
}

// Each field name must have a case in printCashList, which also relies on `netamt` being third and
// `hyprec` eighth.
std::vector<PrintColumn> cashGridColumns() {
  return {{"bn", "Bill No", 120},        {"bndt", "Bill Date", 100}, {"netamt", "Bill Amount", 200},
          {"masname", "Party Name", 200}, {"mascity", "City", 150},   {"recyn", "Rec.(y/n)", 50},
          {"hypdate", "Rec Date", 100},   {"hyprec", "Amt Rec", 150}};
}

std::string cashListHeading(std::string_view from, std::string_view to) {
  return "All Invoices List  From " + c8toc(from) + " To " + c8toc(to);
}

void printGridHead(report::xmlobj& x, const std::string& heading, const std::string& orientation,
                   const std::vector<PrintColumn>& columns) {
  const long n = static_cast<long>(columns.size());
  x.nocolums = n;
  x.pgorient = orientation;
  x.sh = 6;
  x.pagetitle_t = 6;
  x.colhdngrows = 1;
  x.pg_varclear();
  auto& r = x.state();
  r.hdng = heading;
  for (long i = 1; i <= n; ++i) {
    const PrintColumn& c = columns[static_cast<std::size_t>(i - 1)];
    r.colidx(i, 1) = i;
    // Print widths are three quarters of the grid widths, with halves rounded up: 120 gives 90,
    // and 50 gives 37.5 and so 38.
    r.colidx(i, 2) = static_cast<long>(engine::roundHalfAway(c.width * 0.75, 0));
    r.colhdng1[i] = c.heading;
  }
  x.pg_head();
}

void printCashList(report::xmlobj& x, const std::string& heading, const std::vector<PrintColumn>& columns,
                   const std::vector<CashRow>& rows) {
  using engine::Value;
  const long n = static_cast<long>(columns.size());
  printGridHead(x, heading, "Landscape", columns);
  auto& r = x.state();
  auto cell = [](const CashRow& row, const std::string& f) -> Value {
    if (f == "bn") return Value(row.bn);
    if (f == "bndt") return Value(row.bndt);
    if (f == "netamt") return Value(row.netamt);
    if (f == "masname") return Value(row.masname);
    if (f == "mascity") return Value(row.mascity);
    if (f == "recyn") return Value(row.recyn ? "Yes" : "No");
    if (f == "hypdate") return row.hypdate.empty() ? Value() : Value(c8toc(row.hypdate));
    if (f == "hyprec") return Value(row.hyprec);
    // A column whose field has no case above prints as an empty cell.
    return Value();
  };
  r.nolnprint = 1;
  for (const CashRow& row : rows) {
    // The row is not cleared between lines; that works because every one of the n cells is set
    // again each time, with an empty value where there is nothing to show.
    for (long i = 1; i <= n; ++i) r.xmlrow1[i] = cell(row, columns[static_cast<std::size_t>(i - 1)].field);
    x.pg_line();
  }
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  const CashTotals t = cashTotals(rows);
  r.xmlrow1[1] = Value("Total : ");
  // The totals go by position, not by field name, so a change in the column order must be made
  // here too. A shorter column list leaves out the totals it has no place for.
  if (n >= 3) r.xmlrow1[3] = Value(t.billed.toNumber());
  if (n >= 8) r.xmlrow1[8] = Value(t.received.toNumber());
  x.pg_ftline();
}

}  // namespace orv::programs::inv
