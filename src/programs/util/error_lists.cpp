/*
 * Finds purchase bills that have an amount but no summary row, and prints them as a four-column
 * list. purchaseBillErrors first collects the bill keys present in the summary table, then scans
 * the headers for keys not among them, and last swaps account codes for names.
 * printPurchaseBillErrors takes the finished rows and sends each through writeListLine, which
 * needs the page layout and headings set beforehand.
 */
#include "programs/util/error_lists.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::util {

namespace {

using engine::Table;
using engine::Value;

Table& openTable(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

// Books P00 to P49: the purchase books whose bills carry summary rows.
bool checkedBook(std::string_view book) {
  // The first two characters decide: P07 and P49 pass, P50 and S01 do not. The size test must come
  // first to keep the indexing within the text.
  return book.size() >= 2 && book[0] == 'P' && book[1] >= '0' && book[1] <= '4';
}

}  // namespace

void writeListLine(report::xmlobj& x, const std::vector<Value>& values) {
  report::ReportState& r = x.state();
  // Both maps are emptied so that no cell of the previous row carries over into this one.
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  r.nolnprint = 1;
  x.pg_line();
}

std::vector<PurchaseBillError> purchaseBillErrors(Session& session) {
  Table& header = openTable(session, "tpurh");
  Table& summary = openTable(session, "tpurh2");
  Table& accounts = openTable(session, "mas");
  engine::TablePlace keepH(header), keepS(summary), keepA(accounts);

  std::unordered_set<std::string> summarised;
  summary.setFilter({});
  summary.setOrder("");
  const int sUnq = summary.fieldIndex("unq");
  for (summary.goTop(); !summary.eof(); summary.skip())
    summarised.insert(engine::trimmed(summary.record().raw(sUnq)));

  std::vector<PurchaseBillError> out;
  header.setFilter({});
  header.setOrder("");
  const int hUnq = header.fieldIndex("unq"), hBook = header.fieldIndex("f_mbook"), hAmt = header.fieldIndex("billamt");
  for (header.goTop(); !header.eof(); header.skip()) {
    const engine::Record r = header.record();
    const std::string_view book = engine::trim(r.raw(hBook));
    if (!checkedBook(book)) continue;
    const Amount amt = Amount::ofStored(r.raw(hAmt));
    // Only a zero amount is passed over; a negative one is still checked.
    if (amt.isZero()) continue;
    std::string unq = engine::trimmed(r.raw(hUnq));
    if (summarised.count(unq)) continue;
    // The party field holds the account code for now; the last loop replaces it with the name.
    out.push_back({std::move(unq), std::string(book), r.trimmed("bn"), r.trimmed("date"), r.trimmed("f_mas"), amt});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const PurchaseBillError& a, const PurchaseBillError& b) { return a.date < b.date; });
  // With nothing to list, the pass over the accounts is skipped.
  if (out.empty()) return out;

  // The parties' names, from one pass over the accounts.
  std::unordered_map<std::string, std::string> names;
  // Seeding the map with the wanted codes limits the scan below to the listed parties. A code that
  // no account matches keeps its blank name.
  for (const PurchaseBillError& e : out) names.emplace(e.party, "");
  accounts.setFilter({});
  accounts.setOrder("");
  const int aCode = accounts.fieldIndex("code");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    const engine::Record r = accounts.record();
    const auto at = names.find(engine::trimmed(r.raw(aCode)));
    // The first nonblank name is kept if a code occurs twice.
    if (at != names.end() && at->second.empty()) at->second = r.trimmed("name");
  }
  for (PurchaseBillError& e : out) e.party = names[e.party];
  return out;
}

void printPurchaseBillErrors(report::xmlobj& x, const std::vector<PurchaseBillError>& rows) {
  x.nocolums = 4;
  x.colhdngrows = 1;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.ar = 6;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const char* headings[] = {"BILL NO.", "DATE", "PARTY NAME", "BILL AMOUNT"};
  const double widths[] = {100, 100, 200, 100};
  // The arrays count from 0 and the report columns from 1, hence the shift. Each column gets its
  // heading, its number and its width before pg_head runs.
  for (long i = 0; i < 4; ++i) {
    r.colhdng1[i + 1] = headings[i];
    r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
    r.colidx(i + 1, 2) = Value(widths[i]);
  }
  r.hdng = "PURCHASE BILL CHECK LIST";
  x.pg_head();
  for (const PurchaseBillError& e : rows)
    writeListLine(x, {Value(e.bn), Value(c8toc8(e.date)), Value(e.party), Value(e.billamt.toNumber())});
  // This row is written even for an empty list, which then consists of the headings and this line.
  writeListLine(x, {Value(), Value(), Value(), Value()});
}

}  // namespace orv::programs::util
