/*
 * Reads the service memos' serial rows (tsrvd) for one serial's log and their lines (tsrvl) for a
 * stock ledger of one model and party. Both scans run in eight parts that collect into separate
 * vectors; these are then joined and sorted by date, entry key and record number, so the result
 * does not depend on how the records were divided. Names come from ServiceAccounts, a cache over
 * the account master that lives for one report. The ledger is built in full as data first;
 * printServiceStockLedger then lays it out, and serviceStockLedgerRun joins the two.
 */
#include "programs/service/service_reports.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::service {

using engine::Record;
using engine::Table;
using engine::Value;

namespace {

Table& serviceTable(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw std::runtime_error(std::string("the table ") + alias + " is not open");
  return *t;
}

// Widens with blanks to the stored field width, "12" to "12" and four blanks at width 6; a longer
// code is left uncut.
std::string padded(std::string code, std::size_t width) {
  code.resize(std::max(code.size(), width), ' ');
  return code;
}

std::string_view trimmedView(std::string_view text) { return engine::trim(text); }

struct ServiceAccount {
  std::string name, add1, city;
};

// The accounts the rows name, each sought once in the master by code.
class ServiceAccounts {
 public:
  // A master that is not open is allowed here: find then gives null for each code, where
  // serviceTable would throw.
  explicit ServiceAccounts(Session& session) : mas_(session.workspace().byAlias("mas")) {}
  // Null for a blank or unknown code. The pointer leads into seen_, whose elements stay put when
  // more are added, so a caller may hold one account while it looks up another, as
  // serialServiceLog does.
  const ServiceAccount* find(std::string_view code) {
    const std::string key(trimmedView(code));
    if (key.empty() || mas_ == nullptr) return nullptr;
    auto [it, fresh] = seen_.try_emplace(key);
    if (fresh) {
      engine::TablePlace keep(*mas_);
      mas_->setOrder("code");
      if (mas_->seek(padded(key, 6), engine::CompareMode::Exact)) {
        const Record r = mas_->record();
        it->second = ServiceAccount{r.trimmed("name"), r.trimmed("add1"), r.trimmed("city")};
      }
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  Table* mas_;
  // An empty optional records a code that was sought and not found, so it is not sought again.
  std::unordered_map<std::string, std::optional<ServiceAccount>> seen_;
};

bool receiptBook(std::string_view book) { return book == "WCR" || book == "WRR"; }
bool issueBook(std::string_view book) { return book == "WCI" || book == "WRI"; }

}  // namespace

// The book is trimmed first, since a trailing blank would hide its last letter; a blank book reads
// "Rec. From".
std::string serviceStatus(std::string_view book) {
  book = trimmedView(book);
  return !book.empty() && book.back() == 'I' ? "Issue To" : "Rec. From";
}

std::string serviceInAccount(std::string_view book) {
  return book.size() >= 2 && book[1] == 'C' ? "Ser.Centre" : "Retailer";
}

std::vector<ModelSerial> modelSerials(Session& session, const std::string& model) {
  std::vector<ModelSerial> out;
  const std::string wanted(trimmedView(model));
  if (wanted.empty()) return out;
  Table& batch = serviceTable(session, "batch");
  const int fPrd = batch.fieldIndex("f_mprd");
  engine::query::scanRecords(batch, 1, [&](unsigned, const Record& r) {
    if (trimmedView(r.raw(fPrd)) != wanted) return;
    out.push_back({r.trimmed("code"), r.trimmed("batch"), r.trimmed("rsn")});
  });
  // Stable, so equal serials keep the order in which the scan met them.
  std::stable_sort(out.begin(), out.end(),
                   [](const ModelSerial& a, const ModelSerial& b) { return a.batch < b.batch; });
  return out;
}

std::vector<ServiceLogRow> serialServiceLog(Session& session, const std::string& serial) {
  std::vector<ServiceLogRow> out;
  const std::string wanted(trimmedView(serial));
  if (wanted.empty()) return out;
  Table& d = serviceTable(session, "tsrvd");
  const int fSerial = d.fieldIndex("f_mbatch"), fDate = d.fieldIndex("date"), fErunq = d.fieldIndex("erunq");
  struct Found {
    std::string date, erunq, bn, book, party, goodsOf;
    Decimal qty;
    std::uint32_t recno;
  };
  // One serial's rows are few: a scan in parts finds them.
  constexpr unsigned kParts = 8;
  // Each part appends to its own vector, so the parts share nothing they write to.
  std::vector<std::vector<Found>> pieces(kParts);
  engine::query::scanRecords(d, kParts, [&](unsigned part, const Record& r) {
    if (trimmedView(r.raw(fSerial)) != wanted) return;
    pieces[part].push_back({std::string(r.raw(fDate)), std::string(r.raw(fErunq)), r.text("bn"), r.trimmed("f_mbook"),
                            r.text("f_mas"), r.text("f_mas2"), Decimal::ofStored(r.raw(d.fieldIndex("qty"))),
                            r.recno()});
  });
  std::vector<Found> found;
  for (auto& piece : pieces)
    for (Found& f : piece) found.push_back(std::move(f));
  // The record number settles rows equal in date and key, which gives one fixed order however the
  // parts were cut.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.date, a.erunq, a.recno) < std::tie(b.date, b.erunq, b.recno);
  });
  ServiceAccounts accounts(session);
  for (const Found& f : found) {
    const ServiceAccount* party = accounts.find(f.party);
    if (party == nullptr) continue;
    const ServiceAccount* goods = accounts.find(f.goodsOf);
    ServiceLogRow row;
    // A number of six characters or fewer is kept whole: "A-000123" gives "000123", "42" stays.
    row.billNo = f.bn.size() > 6 ? f.bn.substr(f.bn.size() - 6) : f.bn;
    row.date = c8toc8(f.date);
    char qty[32];
    std::snprintf(qty, sizeof qty, "%5s", f.qty.rounded(0).text().c_str());
    row.qty = qty;
    row.party = party->name;
    row.goodsOf = goods != nullptr ? goods->name : std::string();
    row.status = serviceStatus(f.book);
    row.inAc = serviceInAccount(f.book);
    out.push_back(std::move(row));
  }
  return out;
}

// Splits the model's lines with the party into three by date: those before from are summed into
// the opening, those up to and including to become ledger lines, later ones are dropped.
ServiceLedger serviceStockLedger(Session& session, const ServiceLedgerOptions& o) {
  ServiceLedger ledger;
  {
    Table& prd = serviceTable(session, "prd");
    engine::TablePlace keep(prd);
    prd.setOrder("");
    // A model that is not found leaves the name blank; the ledger is still worked out.
    for (prd.goTop(); !prd.eof(); prd.skip())
      if (prd.trimmed("code") == trimmedView(o.model)) {
        ledger.modelName = prd.trimmed("name");
        break;
      }
  }
  ServiceAccounts accounts(session);
  if (const ServiceAccount* p = accounts.find(o.party)) {
    ledger.partyName = p->name;
    ledger.partyAdd1 = p->add1;
    ledger.partyCity = p->city;
  }

  Table& l = serviceTable(session, "tsrvl");
  const int fPrd = l.fieldIndex("f_mprd"), fMas = l.fieldIndex("f_mas"), fDate = l.fieldIndex("date"),
            fBook = l.fieldIndex("f_mbook"), fQty = l.fieldIndex("qty"), fEunq = l.fieldIndex("eunq"),
            fBn = l.fieldIndex("bn"), fMas2 = l.fieldIndex("f_mas2");
  // The codes as stored, compared with the fields' bytes.
  const std::string model = padded(std::string(trimmedView(o.model)), 6), party = padded(std::string(trimmedView(o.party)), 6);
  struct Found {
    std::string date, eunq, bn, goodsOf;
    Decimal received, issued;
    std::uint32_t recno;
  };
  constexpr unsigned kParts = 8;
  std::vector<std::vector<Found>> pieces(kParts);
  std::vector<Decimal> openings(kParts);
  if (!trimmedView(model).empty() && !trimmedView(party).empty())
    engine::query::scanRecords(l, kParts, [&](unsigned part, const Record& r) {
      if (r.raw(fPrd) != model || r.raw(fMas) != party) return;
      const std::string_view book = trimmedView(r.raw(fBook)), date = r.raw(fDate);
      const bool in = receiptBook(book);
      if (!in && !issueBook(book)) return;
      const Decimal qty = Decimal::ofStored(r.raw(fQty));
      // Dates are yyyymmdd text, so text order is date order. Before the period a receipt of 5 and
      // an issue of 2 leave an opening of 3.
      if (date < o.from) {
        openings[part] = in ? openings[part] + qty : openings[part] - qty;
        return;
      }
      if (date > o.to) return;
      Found f{std::string(date), std::string(r.raw(fEunq)), std::string(r.raw(fBn)), std::string(r.raw(fMas2)),
              in ? qty : Decimal(), in ? Decimal() : qty, r.recno()};
      pieces[part].push_back(std::move(f));
    });
  for (const Decimal& d : openings) ledger.opening = ledger.opening + d;
  std::vector<Found> found;
  for (auto& piece : pieces)
    for (Found& f : piece) found.push_back(std::move(f));
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.date, a.eunq, a.recno) < std::tie(b.date, b.eunq, b.recno);
  });

  // Put in even when no line follows, so closing() falls back on the opening balance.
  ServiceLedgerLine first;
  first.date = o.from;
  first.memo = "Opening...";
  first.opening = ledger.opening;
  first.balance = ledger.opening;
  ledger.lines.push_back(first);
  Decimal balance = ledger.opening;
  for (const Found& f : found) {
    ServiceLedgerLine line;
    line.date = f.date;
    line.memo = f.bn;
    line.received = f.received;
    line.issued = f.issued;
    // Runs in the sorted order: an opening of 3, a receipt of 4 and an issue of 1 give balances of
    // 7 and 6.
    balance = balance + f.received - f.issued;
    line.balance = balance;
    if (const ServiceAccount* goods = accounts.find(f.goodsOf)) line.goodsOf = goods->name;
    // The totals leave the opening out, so closing() equals opening plus received less issued: 3 +
    // 4 - 1 = 6.
    ledger.received = ledger.received + f.received;
    ledger.issued = ledger.issued + f.issued;
    ledger.lines.push_back(std::move(line));
  }
  return ledger;
}

void printServiceStockLedger(report::xmlobj& x, const ServiceLedger& ledger) {
  // Seven columns: nocolums, the loop and the cell numbers below have to stay in step with this
  // list.
  const std::pair<const char*, double> columns[] = {{"DATE   ", 65},   {"MEMO NO.", 60}, {"OP. BAL ", 60},
                                                     {"RECEIVED ", 60}, {"ISSUED", 60},   {"CL.STOCK", 60},
                                                     {"PARTY", 150}};
  x.nocolums = 7;
  x.colhdngrows = 1;
  x.pagetitle_f = 1;
  x.pagetitle_t = 8;
  x.sh = 8;
  x.addpgbreak = false;
  x.pg_varclear();
  report::ReportState& s = x.state();
  for (long c = 1; c <= 7; ++c) {
    s.colhdng1[c] = columns[c - 1].first;
    s.colidx(c, 1) = Value(static_cast<double>(c));
    s.colidx(c, 2) = Value(columns[c - 1].second);
  }
  s.hdng = "Stock Ledger";
  s.hdng1 = "Model : " + ledger.modelName;
  s.hdng2 = "Party: " + ledger.partyName + ", " + ledger.partyAdd1 + "," + ledger.partyCity;
  x.pg_head();
  auto number = [](const Decimal& d) { return Value(d.toNumber()); };
  for (const ServiceLedgerLine& line : ledger.lines) {
    // Cleared for each line so that no cell carries over from the line before.
    s.xmlrow1.clear();
    s.xmlrows1.clear();
    s.xmlrow1[1] = Value(c8toc(line.date));
    s.xmlrow1[2] = Value(line.memo);
    s.xmlrow1[3] = number(line.opening);
    s.xmlrow1[4] = number(line.received);
    s.xmlrow1[5] = number(line.issued);
    s.xmlrow1[6] = number(line.balance);
    s.xmlrow1[7] = Value(line.goodsOf);
    s.nolnprint = 1;
    x.pg_line();
  }
  s.xmlrow1.clear();
  s.xmlrows1.clear();
  s.xmlrow1[1] = Value("Total:");
  s.xmlrow1[2] = Value("");
  s.xmlrow1[3] = number(ledger.opening);
  s.xmlrow1[4] = number(ledger.received);
  s.xmlrow1[5] = number(ledger.issued);
  // The balance of the ledger's last line, not a sum of the column.
  s.xmlrow1[6] = number(ledger.closing());
  s.xmlrow1[7] = Value("");
  s.nolnprint = 1;
  x.pg_ftline();
}

std::string serviceStockLedgerRun(Session& session, report::xmlobj& x, const ServiceLedgerOptions& o) {
  printServiceStockLedger(x, serviceStockLedger(session, o));
  return x.xmlshow();
}

}  // namespace orv::programs::service
