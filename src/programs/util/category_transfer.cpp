/*
 * Rewrites the tax category held in product, price and purchase line rows, and reports what was
 * touched. transferCategory and changeCategory check the right and the input first and return a
 * refusal as text before any write; both gather the rows to change in a full scan and write them
 * in a batch inside one unit. The transfer then goes on from the changed lines to their bills:
 * summary rebuilt, ledger posted again, refusals collected and marked after the commit. Its result
 * feeds writeCategoryTransferList and categoryTransferReport. categoryChangeQuestion has to be put
 * to the user before changeCategory, which does not ask by itself.
 */
#include "programs/util/category_transfer.h"

#include <map>
#include <set>
#include <utility>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_delete.h"
#include "programs/posting/farepl.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/stock/stock_repairs.h"
#include "report/xlobj.h"

namespace orv::programs::util {

namespace {

using engine::Table;
using engine::Value;

Table& openTable(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

bool allowed(Session& session) {
  return data::getrights(session, data::companyGlobals(session).usercd, "spcact", "1");
}

// Runs `row` on every visible row of `t` in record order; the table's
// filter, order and place are kept.
template <typename F>
void eachRow(Table& t, F&& row) {
  // The filter and order are cleared so that no row is missed because of how a screen left the
  // table. Callbacks only read: callers gather their writes and apply them after the loop, so the
  // scan never runs over rows being changed.
  engine::TablePlace keep(t);
  t.setFilter({});
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) row(t);
}

// Sets `field` to `value` in every row where it is `from`; the rows written.
int replaceWhere(Table& t, std::string_view field, std::string_view from, const std::string& value) {
  // The comparison is on trimmed text, so `from` must come in trimmed too.
  std::vector<Table::RowValues> writes;
  eachRow(t, [&](Table& r) {
    if (r.trimmed(field) == from) writes.push_back({r.recno(), {{std::string(field), Value(value)}}});
  });
  if (!writes.empty()) t.replaceRecords(writes);
  return static_cast<int>(writes.size());
}

constexpr const char* kError = "ORV:Error";

}  // namespace

CategoryTransferResult transferCategory(Session& session, std::string_view productCode, std::string_view from,
                                        std::string_view to) {
  CategoryTransferResult out;
  const std::string product(engine::trim(productCode));
  if (!allowed(session)) {
    out.refusal = "You are not authorized";
    return out;
  }
  if (product.empty() || product == kNoChoice) {
    out.refusal = "Please Select A Product";
    out.refusalTitle = kError;
    return out;
  }
  // Dates are yyyymmdd text, so comparing the strings compares the dates. A blank end is refused
  // as well, since a blank `from` would otherwise sort before every date and open the range.
  if (from.empty() || to.empty() || from > to) {
    out.refusal = "Invalid Date Range";
    out.refusalTitle = "ORV::Error";
    return out;
  }
  // The tables are looked up before the unit starts, so one that is not open throws before
  // anything is locked or written.
  Table& products = openTable(session, "prd");
  Table& header = openTable(session, "tpurh");
  Table& lines = openTable(session, "tpurl");
  Table& summary = openTable(session, "tpurh2");
  Table& prices = openTable(session, "rate");

  // One unit spans the price rows, the lines, the summaries and the postings; they are kept
  // together by the single commit near the end.
  engine::Unit unit(header);
  // The totals' order (header, lines, summary), as the summary rebuild
  // takes them, then the price rows.
  TableLock lockH(session, header);
  TableLock lockL(session, lines);
  TableLock lockS(session, summary);
  TableLock lockR(session, prices);

  bool found = false;
  // eachRow has no early exit, so `found` makes the first row with the code win while the scan
  // runs on to the end.
  eachRow(products, [&](Table& r) {
    if (!found && r.trimmed("code") == product) {
      found = true;
      out.category = r.trimmed("f_mstcat");
    }
  });
  if (!found) {
    unit.rollback();
    out.refusal = "Please Select A Product";
    out.refusalTitle = kError;
    return out;
  }

  // Price rows are taken whatever category they hold now, so the count includes rows that already
  // had the right one.
  std::vector<Table::RowValues> priceWrites;
  eachRow(prices, [&](Table& r) {
    if (r.trimmed("f_mprd") == product) priceWrites.push_back({r.recno(), {{"f_mstcat", Value(out.category)}}});
  });
  out.priceRows = static_cast<int>(priceWrites.size());
  if (!priceWrites.empty()) prices.replaceRecords(priceWrites);

  std::vector<Table::RowValues> lineWrites;
  // A set, because several lines of one bill must lead to one rebuild and one posting: three
  // changed lines of the same bill leave one key here.
  std::set<std::string> touched;  // in key order
  eachRow(lines, [&](Table& r) {
    if (r.trimmed("f_mprd") != product) return;
    const std::string date = r.trimmed("date");
    if (date < from || date > to) return;
    // Tested after the product and the range, so lockedLines counts only lines that would
    // otherwise have been changed. Their bills are not put in `touched` on their account.
    if (inv::onOrBeforeLockDate(session, date)) {
      ++out.lockedLines;
      return;
    }
    lineWrites.push_back({r.recno(), {{"f_mstcat", Value(out.category)}}});
    touched.insert(r.trimmed("unq"));
  });
  out.lines = static_cast<int>(lineWrites.size());
  if (!lineWrites.empty()) lines.replaceRecords(lineWrites);

  std::map<std::string, std::string> parties;
  // The account master is optional here: it only supplies names for the list, and without it the
  // party column stays blank.
  if (Table* accounts = session.workspace().byAlias("mas"))
    eachRow(*accounts, [&](Table& r) { parties.emplace(r.trimmed("code"), r.trimmed("name")); });
  std::map<std::string, std::pair<std::string, CategoryTransferDocument>> headers;  // unq -> book, row
  eachRow(header, [&](Table& r) {
    const std::string unq = r.trimmed("unq");
    // The first header row of a key is the one kept; later rows with the same key are passed over.
    if (!touched.count(unq) || headers.count(unq)) return;
    const auto party = parties.find(r.trimmed("f_mas"));
    headers[unq] = {r.trimmed("f_mbook"),
                    {unq, r.trimmed("bn"), r.trimmed("date"), party == parties.end() ? std::string() : party->second}};
  });

  inv::DocumentContext context;
  context.family = inv::DocumentFamily::Purchase;
  context.invflh = "tpurh";
  context.invflh2 = "tpurh2";
  std::vector<std::string> refusedKeys;
  for (const std::string& unq : touched) {
    const auto h = headers.find(unq);
    if (h == headers.end()) continue;  // lines of a deleted bill: no summary to rebuild
    // The summary must be rebuilt before farepl runs, because the posting is made from those rows.
    // A bill that catrepl does not rebuild is neither listed nor posted.
    const stock::CategoryRebuild rebuilt = stock::catrepl(session, unq);
    if (!rebuilt.rebuilt) continue;
    out.documents.push_back(h->second.second);
    const std::string kind = posting::rebuildKindOf(false, h->second.first);
    if (kind.empty()) continue;  // a book whose documents are not posted
    const posting::PostingResult r = posting::farepl(session, context, unq, kind, posting::RefusalShown::Caller);
    // A refusal does not stop the loop or undo the category change; the bill stays in `documents`
    // and is also named among the refused.
    if (r.outcome == posting::PostingOutcome::Refused) {
      refusedKeys.push_back(unq);
      out.repostRefused.push_back(h->second.second.bn + ": " + r.message);
    }
  }
  unit.commit();
  // A refused posting keeps its old rows; the header is marked so the bill
  // is listed until a posting goes through.
  for (const std::string& unq : refusedKeys) posting::markUnposted(session, context, unq);
  return out;
}

// Throws when the workbook cannot be opened. Row 1 holds the column names, so the first document
// goes to row 2, the second to row 3.
void writeCategoryTransferList(Session& session, const std::vector<CategoryTransferDocument>& documents,
                               const std::string& file) {
  report::xlobj book(session, data::companyGlobals(session));
  if (!book.openfile(file)) throw std::runtime_error("the workbook " + file + " cannot be made");
  book.setvalue("A1", Value("BN"));
  book.setvalue("B1", Value("DATE"));
  book.setvalue("C1", Value("PARTY"));
  int row = 1;
  for (const CategoryTransferDocument& d : documents) {
    ++row;
    const std::string at = std::to_string(row);
    // The slashes become dashes before the cell is set: 05/06/24 is written as 05-06-24.
    std::string date = c8toc8(d.date);  // dd/mm/yy
    for (char& c : date)
      if (c == '/') c = '-';
    book.setvalue("A" + at, Value(d.bn));
    book.setvalue("B" + at, Value(date));
    book.setvalue("C" + at, Value(d.party));
  }
  book.save();
}

// A refused transfer yields just its refusal text; otherwise the locked and refused parts are
// added only when they have something to tell.
std::string categoryTransferReport(const CategoryTransferResult& result) {
  if (!result.done()) return result.refusal;
  std::string text = "Process Complete";
  text += "\nTax category " + result.category + " given to " + std::to_string(result.priceRows) +
          " price row(s) and " + std::to_string(result.lines) + " purchase line(s) of " +
          std::to_string(result.documents.size()) + " bill(s).";
  if (result.lockedLines > 0)
    text += "\n" + std::to_string(result.lockedLines) + " line(s) of bills on or before the lock date left as they were.";
  if (!result.repostRefused.empty()) {
    text += "\n\nNot posted again:";
    for (const std::string& r : result.repostRefused) text += "\n" + r;
  }
  return text;
}

// An empty return means there is nothing to ask, which covers blank or equal codes as well as
// equal rates.
std::string categoryChangeQuestion(Session& session, std::string_view fromCode, std::string_view toCode) {
  const std::string from(engine::trim(fromCode)), to(engine::trim(toCode));
  if (from.empty() || to.empty() || from == to) return {};
  Table& categories = openTable(session, "stc");
  std::map<std::string, std::pair<std::string, Decimal>> rates;  // code -> name, rate
  eachRow(categories, [&](Table& r) {
    const std::string code = r.trimmed("code");
    if (code == from || code == to) rates.emplace(code, std::pair{r.trimmed("name"), Decimal::ofStored(r.text("strate"))});
  });
  // "12.50" -> "12.5", "5.00" -> "5".
  auto rate = [](const Decimal& d) {
    std::string t = d.text();
    // Zeros are stripped only behind a decimal point; without this test "10" would shrink to "1".
    if (t.find('.') != std::string::npos) {
      while (t.back() == '0') t.pop_back();
      if (t.back() == '.') t.pop_back();
    }
    return t;
  };
  const auto a = rates.find(from), b = rates.find(to);
  if (a == rates.end() || b == rates.end() || a->second.second == b->second.second) return {};
  return a->second.first + " is taxed at " + rate(a->second.second) + "% and " + b->second.first + " at " +
         rate(b->second.second) + "%: the price rows keep their figures at the old rate. Change the category";
}

CategoryChangeResult changeCategory(Session& session, std::string_view fromCode, std::string_view toCode) {
  CategoryChangeResult out;
  const std::string from(engine::trim(fromCode)), to(engine::trim(toCode));
  if (!allowed(session)) {
    out.refusal = "You are not authorized";
    return out;
  }
  if (from.empty() || to.empty()) {
    out.refusal = "Please Select Both Tax Categories";
    return out;
  }
  // Counts as done with both counts at zero, and no lock is taken.
  if (from == to) return out;
  Table& products = openTable(session, "prd");
  Table& prices = openTable(session, "rate");
  engine::Unit unit(products);
  TableLock lockP(session, products);
  TableLock lockR(session, prices);
  // Products and price rows are committed together, so that a product and its prices move to the
  // new category in the same unit.
  out.products = replaceWhere(products, "f_mstcat", from, to);
  out.priceRows = replaceWhere(prices, "f_mstcat", from, to);
  unit.commit();
  return out;
}

}  // namespace orv::programs::util
