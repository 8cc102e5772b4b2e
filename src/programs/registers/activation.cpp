/*
 * Turns SIM workbooks into staged rows, writes those rows into `tasch`, and lists and prints that
 * table. Reading a sheet touches no table: `readSheet` walks the workbook and a small per-sheet
 * function fills each row, and one refusal drops the whole sheet. The writes then share one order:
 * rights, checks of the staged dates where there are any, unit, lock, lookup of the held rows,
 * changes, flush, commit. Record numbers and keys are looked up after the lock is taken, since
 * both go stale once another seat can write. `SaleParties` supplies the buyer of a number to the
 * import and to the refill, and `activationList` supplies the rows of the report.
 */
#include "programs/registers/activation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/rows.h"

namespace orv::programs::registers {

namespace {

using engine::Table;
using engine::Value;

// Lies below 2^53, so a double holds each whole number up to it exactly; `mobileOf` can therefore
// test and convert the cell as a double without losing a digit.
constexpr std::int64_t kMostNumber = 999999999999999;  // N15
// `key10` pads a short number but does not cut a long one, so `importActivations` tests against
// this limit before it makes a key.
constexpr long long kMostKey = 9999999999;              // C10 of digits

// Trimmed before the cut so that leading blanks do not use up the width, and on the right after it
// because a cut can end on a blank.
std::string cut(const report::CellRead& cell, std::size_t width) {
  return std::string(engine::trimRight(engine::fitText(engine::trim(cell.asText()), width)));
}

// For a table the work cannot do without: it throws when the table is not open. `SaleParties` and
// the report look up their side tables themselves and go on without them.
Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  return *t;
}

void stop(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
}

// The callers here pass "136" for the imports, "146" for the refill and the edit, and "1" for the
// delete. `activationList` and the report do not ask.
bool allowed(Session& session, const char* levels) {
  return data::getrights(session, data::companyGlobals(session).usercd, kActivationMenu, levels);
}

// The mobile number of a row's number column: 0 when the cell is no number
// (a heading, an empty cell) so the row falls out; -1 when it is a number
// but not whole or wider than 15 digits.
std::int64_t mobileOf(const report::CellRead& cell) {
  double v = 0;
  if (cell.kind == report::CellKind::Number) {
    v = cell.number;
  } else if (cell.kind == report::CellKind::Text) {
    const std::string t = engine::trimmed(cell.text);
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    // The whole text must be a number: "98x" stops the conversion early and counts as no number,
    // so its row is passed over instead of refusing the sheet.
    if (t.empty() || end != t.c_str() + t.size()) return 0;
  } else {
    return 0;
  }
  if (v == 0) return 0;
  // 12.5 and -7 give -1, and so do the texts "inf" and "nan", which `strtod` accepts: the first is
  // above the limit, the second is unequal to its own floor.
  if (v < 0 || v != std::floor(v) || v > static_cast<double>(kMostNumber)) return -1;
  return static_cast<std::int64_t>(v);
}

std::string badNumber(long row) {
  return "Row " + std::to_string(row) + ": the mobile number is not a whole number of up to 15 digits";
}

// Reads the first sheet row by row; `take` stages one row whose number
// column reads as a number and returns a refusal or "".
template <class Row, class Take>
StagedSheet<Row> readSheet(const std::filesystem::path& file, long numberColumn, Take take) {
  // All or nothing: every way out with a refusal clears the rows first, so a caller cannot import
  // the part read before the bad row.
  StagedSheet<Row> out;
  try {
    report::WorkbookReader book(file);
    const long last = book.lastRow();
    for (long r = 1; r <= last; ++r) {
      const std::int64_t n = mobileOf(book.cell(numberColumn, r));
      // Zero is not an error; heading rows and blank rows leave here without reaching `take`.
      if (n == 0) continue;
      if (n < 0) {
        out.rows.clear();
        out.refusal = badNumber(r);
        return out;
      }
      // Row and number are set before `take` runs, which fills in just the fields of its own kind
      // of sheet.
      Row row;
      row.row = r;
      row.mdnno = n;
      out.refusal = take(book, r, row);
      if (out.refused()) {
        out.rows.clear();
        return out;
      }
      out.rows.push_back(std::move(row));
    }
  } catch (const report::WorkbookRefused& e) {
    // A workbook can be refused after rows were staged, so they are dropped here too. Exceptions
    // of other types pass through to the caller.
    out.rows.clear();
    out.refusal = e.what();
  }
  return out;
}

std::string numberText(std::int64_t n) { return std::to_string(n); }

// The sales party of every serial text, from one pass of the serial master
// and one of the sales serial rows: the first serial of a text, the first
// sales row of a serial.
class SaleParties {
 public:
  // Two steps join a number to its buyer: serial text to serial code in `BATCH`, then serial code
  // to party in `twsld`. Clearing the order makes "first" mean first in stored order, and
  // `emplace` keeps that first entry. A table that is not open leaves its map empty, so each
  // lookup gives "".
  explicit SaleParties(Session& session) {
    if (Table* b = session.workspace().byAlias("BATCH")) {
      engine::TablePlace keep(*b);
      b->setOrder("");
      for (b->goTop(); !b->eof(); b->skip()) serials_.emplace(b->trimmed("batch"), b->trimmed("code"));
    }
    if (Table* s = session.workspace().byAlias("twsld")) {
      engine::TablePlace keep(*s);
      s->setOrder("");
      for (s->goTop(); !s->eof(); s->skip()) parties_.emplace(s->trimmed("f_mbatch"), s->trimmed("f_mas"));
    }
  }
  // The number is looked up as plain digits: 12345 finds the serial text "12345" but not "012345".
  // A serial without a sales row gives "", the same as an unknown number.
  std::string of(std::int64_t mdnno) const {
    const auto serial = serials_.find(numberText(mdnno));
    if (serial == serials_.end()) return {};
    const auto party = parties_.find(serial->second);
    return party == parties_.end() ? std::string() : party->second;
  }

 private:
  // `serials_` maps serial text to serial code, `parties_` serial code to party code.
  std::unordered_map<std::string, std::string> serials_, parties_;
};

// The row numbers of the held mobile numbers (the first row of each).
std::unordered_map<std::int64_t, std::uint32_t> heldNumbers(Table& t) {
  // The callers that update pass these record numbers to `go` while they still hold the lock under
  // which the map was made.
  std::unordered_map<std::int64_t, std::uint32_t> out;
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) out.emplace(static_cast<std::int64_t>(t.number("mdnno")), t.recno());
  return out;
}

// The highest key of the table, deleted rows counted.
long long highestKey(Table& t) {
  engine::TablePlace keep(t);
  const bool shown = t.showDeleted();
  t.setOrder("");
  // Deleted rows count so that a new row does not take the key of a deleted one.
  t.setShowDeleted(true);
  long long most = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    const std::string k = t.trimmed("unq");
    // The length and digit tests come before `stoll`, which would throw on an empty text and could
    // overflow on a long one. Keys of any other form are ignored; a table without usable keys
    // gives 0, so its first new key is 0000000001.
    if (!k.empty() && k.size() <= 10 && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
      most = std::max(most, std::stoll(k));
  }
  t.setShowDeleted(shown);
  return most;
}

// 42 becomes "0000000042"; at equal width the keys order as text the way their numbers do. The
// size test keeps the unsigned subtraction from wrapping on a longer number.
std::string key10(long long n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 10 ? 10 - s.size() : 0, '0') + s;
}

// Both ends count. A row without an activation date is in no period, so neither the list nor the
// refill reaches it.
bool inPeriod(const Date& d, const Date& from, const Date& to) { return !d.empty() && d >= from && d <= to; }

// Padding makes text order follow number order from 0 to 9999: "   9" comes before "  10". A
// negative ageing sorts by its minus sign, so -5 falls between 9 and 10.
std::string ageingText(long ageing) {
  std::string s = std::to_string(ageing);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

ActivationRow rowOf(const Table& t) {
  ActivationRow r;
  r.retailer = t.trimmed("retailer");
  r.city = t.trimmed("city");
  r.profile = t.trimmed("profile");
  r.docu = t.trimmed("docu");
  r.mdnno = static_cast<std::int64_t>(t.number("mdnno"));
  r.doa = Date::fromStored(t.date("doa"));
  r.pos = Date::fromStored(t.date("pos"));
  r.ageing = static_cast<long>(t.number("ageing"));
  r.unq = t.trimmed("unq");
  r.sold = t.trimmed("sold");
  r.schto = t.trimmed("schto");
  return r;
}

}  // namespace

Date sheetDate(const report::CellRead& cell) {
  const std::string text = engine::trimmed(engine::fitText(cell.asText(), 8));
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Nothing numeric at the start of the text, an empty cell included, gives the empty date.
  if (end == text.c_str()) return {};
  const long days = static_cast<long>(std::floor(v));
  if (days <= 2) return {};
  // Spreadsheet serial 1 is 1 January 1900 and the count includes a 29 February 1900 that did not
  // exist, hence 2 and not 1 from March 1900 on. Serial 45292 adds 45290 days and gives 1 January
  // 2024.
  return Date(1900, 1, 1).addDays(days - 2);
}

// `cell` takes the column first, then the row: the number is in column B, the activation date in
// C. One unreadable date refuses the sheet.
StagedSheet<StagedActivation> readActivationSheet(const std::filesystem::path& file) {
  return readSheet<StagedActivation>(file, 2, [](const report::WorkbookReader& b, long r, StagedActivation& row) {
    row.doa = sheetDate(b.cell(3, r));
    return row.doa.empty() ? std::string(kChangeDateFormat) : std::string();
  });
}

// `take` has nothing to refuse here, so only a bad mobile number or the workbook itself can stop
// this sheet.
StagedSheet<StagedRetailer> readRetailerSheet(const std::filesystem::path& file) {
  return readSheet<StagedRetailer>(file, 1, [](const report::WorkbookReader& b, long r, StagedRetailer& row) {
    row.retailer = cut(b.cell(2, r), 60);
    row.city = cut(b.cell(3, r), 30);
    return std::string();
  });
}

// Number in column I, POS date in H, profile in J, document in W.
StagedSheet<StagedPos> readPosSheet(const std::filesystem::path& file) {
  return readSheet<StagedPos>(file, 9, [](const report::WorkbookReader& b, long r, StagedPos& row) {
    row.pos = sheetDate(b.cell(8, r));
    row.profile = cut(b.cell(10, r), 20);
    row.docu = cut(b.cell(23, r), 20);
    return row.pos.empty() ? std::string(kChangeDateFormat) : std::string();
  });
}

// Walks both serial tables for a single number; a loop over many numbers should keep one
// `SaleParties`, as the import does.
std::string soldToOf(Session& session, std::int64_t mdnno) { return SaleParties(session).of(mdnno); }

ActivationWrite importActivations(Session& session, const std::vector<StagedActivation>& rows) {
  ActivationWrite out;
  if (!allowed(session, "136")) return out;
  for (const StagedActivation& s : rows) {
    // Staged rows may come from elsewhere than `readActivationSheet`, so the dates are tested
    // again, before the unit and the lock are taken.
    if (s.doa.empty()) {
      stop(session, kChangeDateFormat);
      return out;
    }
  }
  Table& t = tableOf(session, "tasch");
  const SaleParties sales(session);
  engine::Unit unit(t);
  TableLock lock(session, t);
  // Under the lock: the held numbers and the highest key.
  auto held = heldNumbers(t);
  const long long first = highestKey(t);
  // Asks room for every staged row, those left out below included, because each of them uses up a
  // number.
  if (first + static_cast<long long>(rows.size()) > kMostKey) {
    stop(session, "No more activation keys are free");
    return out;
  }
  std::vector<std::vector<std::pair<std::string, Value>>> append;
  long long k = first;
  for (const StagedActivation& s : rows) {
    // The key advances before the test for a held number, so a row left out leaves a gap: with 10
    // as the highest key and the second of three rows already held, the new keys are 11 and 13.
    const std::string unq = key10(++k);
    // A number already held, or met earlier in this sheet, is left out.
    if (!held.emplace(s.mdnno, 0).second) continue;
    const std::string party = sales.of(s.mdnno);
    // Sold-to and scheme-to start out equal, the state in which `updateFromSales` moves both
    // together.
    append.push_back({{"unq", Value(unq)},
                      {"mdnno", Value(static_cast<double>(s.mdnno))},
                      {"doa", Value::date(s.doa.stored())},
                      {"sold", Value(party)},
                      {"schto", Value(party)}});
  }
  if (!append.empty()) t.appendRecords(append);
  t.flush();
  unit.commit();
  // Also set when no row was new: `written` with `added` 0 means the import ran and found nothing
  // to add.
  out.written = true;
  out.added = static_cast<long>(append.size());
  return out;
}

ActivationWrite importRetailers(Session& session, const std::vector<StagedRetailer>& rows) {
  ActivationWrite out;
  if (!allowed(session, "136")) return out;
  Table& t = tableOf(session, "tasch");
  engine::Unit unit(t);
  TableLock lock(session, t);
  const auto held = heldNumbers(t);
  for (const StagedRetailer& s : rows) {
    const auto at = held.find(s.mdnno);
    // A number that `tasch` does not hold is passed over without a message. One that stands twice
    // in the sheet is written twice, so the later row stands and `updated` counts both.
    if (at == held.end()) continue;
    t.go(at->second);
    t.replace({{"retailer", Value(s.retailer)}, {"city", Value(s.city)}});
    ++out.updated;
  }
  t.flush();
  unit.commit();
  out.written = true;
  return out;
}

ActivationWrite importPos(Session& session, const std::vector<StagedPos>& rows) {
  ActivationWrite out;
  if (!allowed(session, "136")) return out;
  for (const StagedPos& s : rows) {
    if (s.pos.empty()) {
      stop(session, kChangeDateFormat);
      return out;
    }
  }
  Table& t = tableOf(session, "tasch");
  engine::Unit unit(t);
  TableLock lock(session, t);
  const auto held = heldNumbers(t);
  struct Change {
    std::uint32_t recno;
    // Points into the caller's `rows`, which outlive this function's use of it.
    const StagedPos* pos;
    long ageing;
  };
  // Every ageing is worked out and tested before the first `replace`, so a refusal at the last row
  // comes while the table is still untouched.
  std::vector<Change> changes;
  for (const StagedPos& s : rows) {
    const auto at = held.find(s.mdnno);
    if (at == held.end()) continue;
    t.go(at->second);
    const Date doa = Date::fromStored(t.date("doa"));
    // Activated on 1 March with a POS date of 11 March gives 10; a POS date before the activation
    // gives a negative ageing, and a row without an activation date gets 0.
    const long ageing = doa.empty() ? 0 : s.pos.daysSince(doa);
    // Both limits are four characters wide, the minus sign included.
    if (ageing < -999 || ageing > 9999) {
      stop(session, "Row " + std::to_string(s.row) + ": the ageing of " + numberText(s.mdnno) +
                        " (" + std::to_string(ageing) + " days) does not fit four places");
      return out;
    }
    changes.push_back({at->second, &s, ageing});
  }
  for (const Change& c : changes) {
    t.go(c.recno);
    t.replace({{"pos", Value::date(c.pos->pos.stored())},
               {"profile", Value(c.pos->profile)},
               {"ageing", Value(c.ageing)},
               {"docu", Value(c.pos->docu)}});
  }
  t.flush();
  unit.commit();
  out.written = true;
  out.updated = static_cast<long>(changes.size());
  return out;
}

ActivationWrite updateFromSales(Session& session, const Date& from, const Date& to) {
  ActivationWrite out;
  if (!allowed(session, "146")) return out;
  Table& t = tableOf(session, "tasch");
  const SaleParties sales(session);
  engine::Unit unit(t);
  TableLock lock(session, t);
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    if (!inPeriod(Date::fromStored(t.date("doa")), from, to)) continue;
    const std::string party = sales.of(static_cast<std::int64_t>(t.number("mdnno")));
    // Both fields are compared before either is written. With sale party B, a row holding A and A
    // becomes B and B, while A and C becomes B and C: a scheme-to chosen by hand survives the
    // refill. A number without a sale gets an empty sold-to.
    if (t.trimmed("sold") == t.trimmed("schto"))
      t.replace({{"sold", Value(party)}, {"schto", Value(party)}});
    else
      t.replace("sold", Value(party));
    ++out.updated;
  }
  t.flush();
  unit.commit();
  out.written = true;
  return out;
}

bool saveActivation(Session& session, const std::string& unq, const ActivationEdit& edit) {
  if (engine::trim(unq).empty()) return false;
  if (!allowed(session, "146")) return false;
  Table& t = tableOf(session, "tasch");
  engine::Unit unit(t);
  TableLock lock(session, t);
  // Searched under the lock, so a row that another seat has deleted meanwhile gives false instead
  // of a write to some other row.
  if (!rows::find(t, {{"unq", engine::trimmed(unq)}}, "unq")) return false;
  // Storing a scheme-to that differs from sold-to also takes it out of later refills by
  // `updateFromSales`.
  t.replace({{"retailer", Value(engine::trimmed(engine::fitText(edit.retailer, 60)))},
             {"city", Value(engine::trimmed(engine::fitText(edit.city, 30)))},
             {"sold", Value(engine::trimmed(edit.sold))},
             {"schto", Value(engine::trimmed(edit.schto))}});
  t.flush();
  unit.commit();
  return true;
}

bool deleteActivation(Session& session, const std::string& unq) {
  if (engine::trim(unq).empty()) return false;
  if (!allowed(session, "1")) return false;
  Table& t = tableOf(session, "tasch");
  engine::Unit unit(t);
  TableLock lock(session, t);
  // As in `saveActivation`, the row is found again under the lock before it is touched.
  if (!rows::find(t, {{"unq", engine::trimmed(unq)}}, "unq")) return false;
  t.deleteRecord();
  t.flush();
  unit.commit();
  return true;
}

std::vector<ActivationRow> activationList(Session& session, const Date& from, const Date& to,
                                          ActivationSort sort) {
  std::vector<ActivationRow> out;
  Table& t = tableOf(session, "tasch");
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    if (inPeriod(Date::fromStored(t.date("doa")), from, to)) out.push_back(rowOf(t));
  }
  // Stable, so rows with equal sort values stay in stored order.
  std::stable_sort(out.begin(), out.end(), [sort](const ActivationRow& a, const ActivationRow& b) {
    switch (sort) {
      case ActivationSort::Ageing: return ageingText(a.ageing) < ageingText(b.ageing);
      case ActivationSort::Activation: return a.doa < b.doa;
      case ActivationSort::Retailer: return a.retailer < b.retailer;
    }
    return false;
  });
  return out;
}

// Gathers account names and stock, filters and sorts the period's rows, then lays them out. An
// empty result returns before `x` is touched, which lets the caller show its message without a
// started workbook.
long printActivationReport(Session& session, report::xmlobj& x, const ActivationReportOptions& o) {
  struct Account {
    std::string name, city;
  };
  std::unordered_map<std::string, Account> accounts;
  if (Table* m = session.workspace().byAlias("mas")) {
    engine::TablePlace keep(*m);
    m->setOrder("");
    for (m->goTop(); !m->eof(); m->skip()) accounts.emplace(m->trimmed("code"), Account{m->trimmed("name"), m->trimmed("city")});
  }
  // An unknown or empty code gives a blank name and city, so the line is still printed.
  auto account = [&](const std::string& code) {
    const auto it = accounts.find(code);
    return it == accounts.end() ? Account{} : it->second;
  };
  // Serial texts still in stock.
  std::unordered_set<std::string> inStock;
  if (Table* b = session.workspace().byAlias("BATCH")) {
    engine::TablePlace keep(*b);
    b->setOrder("");
    std::unordered_set<std::string> seen;
    for (b->goTop(); !b->eof(); b->skip()) {
      // The text enters `seen` whatever its quantity: when its first row has quantity 0 and a
      // second has 1, the serial does not count as in stock.
      const std::string serial = b->trimmed("batch");
      // The first serial of a text decides, as a seek on its tag finds it.
      if (seen.insert(serial).second && b->number("qty") > 0) inStock.insert(serial);
    }
  }

  struct Line {
    ActivationRow row;
    Account scheme;
  };
  std::vector<Line> lines;
  for (ActivationRow& r : activationList(session, o.from, o.to, ActivationSort::Activation)) {
    const bool ageingTaken = o.test == AgeingTest::AtMost    ? r.ageing <= o.ageing
                             : o.test == AgeingTest::AtLeast ? r.ageing >= o.ageing
                                                             : r.ageing == o.ageing;
    if (!ageingTaken) continue;
    if (o.bySold && r.sold != engine::trimmed(o.sold)) continue;
    if (o.bySchto && r.schto != engine::trimmed(o.schto)) continue;
    // Looked up before the row is moved into `lines`, since the move may empty `r.schto`.
    Account scheme = account(r.schto);
    lines.push_back({std::move(r), std::move(scheme)});
  }
  if (lines.empty()) return 0;
  // Sorts by the scheme party even for lines later printed as STOCK GOODS, so these stand where
  // their party would.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    if (a.scheme.name != b.scheme.name) return a.scheme.name < b.scheme.name;
    if (a.scheme.city != b.scheme.city) return a.scheme.city < b.scheme.city;
    const std::string aa = ageingText(a.row.ageing), ba = ageingText(b.row.ageing);
    if (aa != ba) return aa < ba;
    return a.row.doa.stored() < b.row.doa.stored();
  });

  // Each ticked account adds one heading line, so the frozen rows and the repeated title rows grow
  // by the same number.
  const long ticked = (o.bySold ? 1 : 0) + (o.bySchto ? 1 : 0);
  constexpr long n = 7;
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = "Portrait";
  x.sh = 6 + ticked;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6 + ticked;
  x.autofit = false;
  x.pg_varclear();
  report::ReportState& s = x.state();
  s.hdng = "ACTIVATION LIST";
  s.hdng1 = o.bySold ? "Sold To: " + account(engine::trimmed(o.sold)).name : std::string();
  s.hdng2 = o.bySchto ? "Scheme Allocated To: " + account(engine::trimmed(o.schto)).name : std::string();
  // With just the scheme account ticked its text moves up, so the first heading line is not left
  // blank.
  if (!o.bySold && o.bySchto) std::swap(s.hdng1, s.hdng2);
  static const char* const kHeadings[n] = {"MDN NO", "RETAILER", "CITY", "PROFILE", "DOA", "POS", "AGEING"};
  static const char* const kWidths[n] = {"75", "160", "70", "70", "53", "53", "38"};
  for (long i = 1; i <= n; ++i) {
    s.colidx(i, 1) = Value(std::to_string(i));
    s.colidx(i, 2) = Value(kWidths[i - 1]);
    s.colhdng1[i] = kHeadings[i - 1];
  }
  x.pg_head();
  s.xmlrows1.clear();
  for (long i = 1; i <= n; ++i) s.xmlrows1[i] = "No_Cell9";
  for (const Line& l : lines) {
    const std::string number = numberText(l.row.mdnno);
    const bool stock = inStock.count(number) != 0;
    s.xmlrow1.clear();
    // Right-aligned to ten characters; a longer number is printed whole.
    s.xmlrow1[1] = Value(std::string(number.size() < 10 ? 10 - number.size() : 0, ' ') + number);
    s.xmlrow1[2] = Value(stock ? std::string("STOCK GOODS") : l.scheme.name);
    s.xmlrow1[3] = Value(stock ? std::string() : l.scheme.city);
    s.xmlrow1[4] = Value(l.row.profile);
    s.xmlrow1[5] = Value(l.row.doa.empty() ? std::string() : l.row.doa.display());
    s.xmlrow1[6] = Value(l.row.pos.empty() ? std::string() : l.row.pos.display());
    s.xmlrow1[7] = Value(static_cast<double>(l.row.ageing));
    s.nolnprint = 1;
    x.pg_line();
  }
  return static_cast<long>(lines.size());
}

}  // namespace orv::programs::registers
