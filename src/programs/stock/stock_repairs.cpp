/*
 * Recomputes stored figures from the rows they derive from, and clears five fixed codes out of
 * `BATCH`. The three repairs do not call one another but share a pattern: fetch tables by alias,
 * keep their place, open a Unit, take locks, write, commit, and return a result struct. catrepl
 * gathers the lines into sums per category before it replaces the summary rows; stchdtupd joins
 * challans to invoices through a map in memory; delpdi deletes a code only when the link searches
 * find nothing.
 */
#include "programs/stock/stock_repairs.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/unit.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/serials.h"

namespace orv::programs::stock {

namespace {

using engine::Record;
using engine::Table;
using engine::Value;

// Turns a missing alias into a UsageError, so callers can use the reference without a null test.
// Each repair calls it before its first write.
Table& openTable(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

Amount amountOf(const Record& r, std::string_view field) { return Amount::ofStored(r.text(field)); }

// Keeps a shared work area's order and record where the screens left them.
using KeepPlace = engine::TablePlace;

// One category's summary figures, summed as the totals sum them.
struct CategorySum {
  std::string code;
  Amount value, tax, taxon, sgst, cgst, igst, cess, addless;
};

}  // namespace

// Works in three passes: sums per category, output rows built from those sums, then delete and
// append. A refusal returns before the first pass.
CategoryRebuild catrepl(Session& session, std::string_view unq) {
  CategoryRebuild out;
  const std::string key = trimmed(unq);
  Table& header = openTable(session, "tpurh");
  Table& lines = openTable(session, "tpurl");
  Table& summary = openTable(session, "tpurh2");
  Table& categories = openTable(session, "stc");
  KeepPlace keepH(header), keepL(lines), keepS(summary), keepC(categories);

  engine::Unit unit(header);
  // The totals' lock order (header, lines, summary), so a totals run on
  // another seat and this rebuild never wait on each other in a circle.
  TableLock lockH(session, header);
  TableLock lockL(session, lines);
  TableLock lockS(session, summary);

  header.setOrder("");
  if (key.empty() || !rows::find(header, {{"unq", key}})) {
    out.refusal = "no purchase document " + key;
    return out;  // nothing written; the unit ends empty
  }
  const std::string date = header.text("date"), bn = header.text("bn"), branch = header.text("f_mbrnch");

  // The master's categories in code order, as the totals use them.
  categories.setFilter({});
  categories.setOrder("");
  std::vector<CategorySum> sums;
  for (categories.goTop(); !categories.eof(); categories.skip()) sums.emplace_back().code = categories.trimmed("code");
  // The sort is stable, so of two master rows with one code the first stored stays first. The
  // emplace below maps the code to that one; the other keeps zero sums and so gets no row.
  std::stable_sort(sums.begin(), sums.end(), [](const CategorySum& a, const CategorySum& b) { return a.code < b.code; });
  std::map<std::string, std::size_t, std::less<>> at;
  for (std::size_t i = 0; i < sums.size(); ++i) at.emplace(sums[i].code, i);

  for (std::uint32_t recno : rows::findAll(lines, {{"unq", key}})) {
    lines.go(recno);
    const Record r = lines.record();
    const std::string code = trimmed(r.text("f_mstcat"));
    const auto found = at.find(code);
    if (found == at.end()) continue;  // a category the master lacks adds nothing
    CategorySum& s = sums[found->second];
    // For example amt 1000, discount 50, exdamt 0, cstamt 20, schamt 10 and tdiscamt 5 add 955 to
    // the value.
    s.value += amountOf(r, "amt") - amountOf(r, "discount") + amountOf(r, "exdamt") + amountOf(r, "cstamt") -
               amountOf(r, "schamt") - amountOf(r, "tdiscamt");
    s.addless += amountOf(r, "padlamt");
    // A blank category gets here if the master holds a blank code. front() on an empty string is
    // undefined, so a space takes its place, and the line is summed as taxable.
    const char kind = code.empty() ? ' ' : code.front();
    if (kind == 'P' || kind == 'F') continue;  // tax paid or tax free: the value only
    s.tax += amountOf(r, "lstamt");
    s.taxon += amountOf(r, "taxon");
    s.sgst += amountOf(r, "sgstamt");
    s.cgst += amountOf(r, "cgstamt");
    s.igst += amountOf(r, "igstamt");
    s.cess += amountOf(r, "scstamt");
  }

  std::vector<std::vector<std::pair<std::string, Value>>> rowsToWrite;
  for (const CategorySum& s : sums) {
    // Tests the value alone: lines of 100 and -100 cancel and drop the row, even if tax or
    // add/less sums remain.
    if (s.value.isZero()) continue;
    rowsToWrite.push_back({{"unq", Value(key)},
                           {"bn", Value(bn)},
                           {"date", Value(date)},
                           {"f_mstcat", Value(s.code)},
                           {"tpur", Value(s.value.text())},
                           {"lstamt", Value(s.tax.text())},
                           {"taxon", Value(s.taxon.text())},
                           {"sgstamt", Value(s.sgst.text())},
                           {"cgstamt", Value(s.cgst.text())},
                           {"igstamt", Value(s.igst.text())},
                           {"cessamt", Value(s.cess.text())},
                           {"padlamt", Value(s.addless.text())},
                           {"f_mbrnch", Value(branch)}});
  }

  summary.setOrder("");
  // Runs even when rowsToWrite is empty, so a document whose values all come to zero loses its old
  // rows and still reports `rebuilt`, with 0 rows.
  for (std::uint32_t recno : rows::findAll(summary, {{"unq", key}})) {
    summary.go(recno);
    summary.deleteRecord();
  }
  for (const auto& row : rowsToWrite) summary.appendRecord(row);
  unit.commit();
  out.rebuilt = true;
  out.rows = static_cast<int>(rowsToWrite.size());
  return out;
}

ChallanDates stchdtupd(Session& session) {
  ChallanDates out;
  Table& challans = openTable(session, "topenh");
  Table& invoices = openTable(session, "twslh");
  KeepPlace keepC(challans), keepI(invoices);
  // A filter left on would hide rows: a hidden invoice would be counted in `invoiceMissing`, a
  // hidden challan passed over.
  invoices.setFilter({});
  challans.setFilter({});

  // The invoices' dates by key, read once.
  std::map<std::string, std::string, std::less<>> invoiceDate;
  invoices.setOrder("");
  // emplace ignores a key already present, so if two invoices share a `unq` the first one read
  // gives the date.
  for (invoices.goTop(); !invoices.eof(); invoices.skip())
    invoiceDate.emplace(invoices.trimmed("unq"), invoices.text("date"));

  engine::Unit unit(challans);
  TableLock lock(session, challans);
  // With no index order set, rewriting `bndate` cannot shift a challan within the walk.
  challans.setOrder("");
  for (challans.goTop(); !challans.eof(); challans.skip()) {
    const std::string bunq = challans.trimmed("bunq");
    if (bunq.empty()) continue;  // unbilled
    const auto found = invoiceDate.find(bunq);
    if (found == invoiceDate.end()) {
      ++out.invoiceMissing;
      continue;
    }
    // Equal dates are not rewritten, so `updated` counts real changes and a second run over the
    // same data returns 0.
    if (challans.text("bndate") == found->second) continue;
    challans.replace("bndate", Value(found->second));
    ++out.updated;
  }
  unit.commit();
  return out;
}

const std::vector<std::string>& unwantedPdiCodes() {
  static const std::vector<std::string> codes = {"000000218", "000000730", "000000097", "000000541", "000000676"};
  return codes;
}

PdiDeletion delpdi(Session& session) {
  PdiDeletion out;
  Table& master = openTable(session, "BATCH");
  KeepPlace keep(master);
  for (const std::string& code : unwantedPdiCodes()) {
    const std::vector<masters::LinkSearch> searches = masters::serialSearches(code);
    std::optional<masters::LinkRefusal> refusal;
    int deleted = 0;
    {
      // Each code has its own Unit and locks, both ending with this block. A refused code commits
      // with nothing deleted.
      engine::Unit unit(master);
      // The master's lock and those of every table searched, from the first
      // search to the deletion: no document can name the code in between.
      masters::LinkLocks locks(session, master, searches);
      refusal = masters::firstLink(session, searches);
      if (!refusal)
        deleted = masters::deleteRows(session, "BATCH",
                                      [&](const Record& r) { return engine::trim(r.text("code")) == code; });
      unit.commit();
    }
    // The refusal is tested first, so a code that is still referenced lands in `kept` even if the
    // master has no row for it.
    if (refusal) out.kept.push_back({code, refusal->text});
    else if (deleted > 0) out.deleted.push_back(code);
    else out.absent.push_back(code);
  }
  return out;
}

}  // namespace orv::programs::stock
