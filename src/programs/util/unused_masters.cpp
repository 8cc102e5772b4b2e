/*
 * Finds accounts, products and serials that no table refers to, deletes the ticked ones, and
 * clears line rows whose serial is gone from the master. A search first gathers the codes in use
 * from the listed fields, then tests the master's candidates against that set. The lists are only
 * a snapshot, so each deletion runs its own reference searches again and has its own unit, and a
 * refusal keeps that one row. Orphan rows go the other way, from the lines to the serial master,
 * and are checked again under locks before they are deleted.
 */
#include "programs/util/unused_masters.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/schema.h"
#include "engine/query.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/lines/vehicle_register.h"
#include "programs/masters/packs.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"

namespace orv::programs::util {

namespace pm = programs::masters;
using engine::Value;

namespace {

constexpr const char* kConfirm = "ORV::Confirm";

engine::Table* tableOf(Session& session, std::string_view alias) { return session.workspace().byAlias(alias); }

// Asks the stop question when a stop was requested; true to stop.
bool stopConfirmed(Session& session, const UnusedScanHooks& hooks, const std::string& question) {
  // With no stop hook, or no stop requested, the user is not asked and the work goes on.
  if (!hooks.stopRequested || !hooks.stopRequested()) return false;
  return session.ui().question(question, kConfirm, false);
}

bool zeroQuantity(const engine::Record& r) { return Decimal::ofStored(r.text("qty")).isZero(); }

// The tables of `fields` in their first order, each with its fields.
struct UnusedTableFields {
  std::string alias;
  // Points into the caller's field list, which must outlive this grouping.
  std::vector<const pm::CodeField*> fields;
};

// Grouping lets usedCodes read each table once however many of its fields hold a code. Fields
// listed as twsl, mas, twsl give two groups, twsl with two fields and then mas.
std::vector<UnusedTableFields> byTable(const std::vector<pm::CodeField>& fields) {
  std::vector<UnusedTableFields> tables;
  for (const pm::CodeField& f : fields) {
    auto at = std::find_if(tables.begin(), tables.end(), [&](const UnusedTableFields& t) { return t.alias == f.alias; });
    if (at == tables.end()) at = tables.insert(tables.end(), UnusedTableFields{f.alias, {}});
    at->fields.push_back(&f);
  }
  return tables;
}

// Candidates in code order, each tested against `used`; a stop between
// candidates keeps those tested so far.
template <class Row, class Make>
std::vector<Row> testCandidates(Session& session, engine::Table& master, const std::set<std::string>& used,
                                const UnusedScanHooks& hooks, const std::string& question,
                                const std::function<bool(const engine::Record&)>& candidate, Make make) {
  // The map puts the candidates in code order, which the progress display follows. For a repeated
  // code the first row read is kept, and rows with a blank code are left out.
  std::map<std::string, Row> byCode;
  engine::query::scanRecords(master, 1, [&](unsigned, const engine::Record& r) {
    if (!candidate(r)) return;
    const std::string code = r.trimmed("code");
    if (!code.empty()) byCode.emplace(code, make(r));
  });
  std::vector<Row> out;
  for (auto& [code, row] : byCode) {
    if (hooks.progress) hooks.progress(code);
    if (!used.count(code)) out.push_back(std::move(row));
    // Asked after the candidate has been tested, so the one just shown as progress is part of the
    // result.
    if (stopConfirmed(session, hooks, question)) break;
  }
  return out;
}

// A table reached by file only (the GST registrations of accounts), opened
// into the work areas when its file exists.
engine::Table* fileTable(Session& session, const char* stem) {
  // A table that is already open under its stem is reused, so repeated calls do not open it twice.
  if (engine::Table* t = tableOf(session, stem)) return t;
  const data::TableSpec* spec = data::findTable(stem);
  const std::filesystem::path file = data::companyFile(data::companyGlobals(session), stem);
  // A stem the schema does not know, or a file the company folder lacks, gives null, which
  // deleteOwnRows takes as nothing to do.
  if (spec == nullptr || !std::filesystem::exists(file)) return nullptr;
  engine::Workspace& ws = session.workspace();
  const int keep = ws.current();
  const int area = ws.open(file.string(), stem, 0);
  // Opening must not change the caller's selected area, so the earlier one is selected again; 0
  // means there was none to go back to.
  if (keep != 0) ws.select(keep);
  return ws.at(area);
}

// Marks deleted the rows of `alias` whose `field` is `code`, under the
// table's lock.
void deleteOwnRows(Session& session, engine::Table* table, const char* alias, const char* field,
                   const std::string& code) {
  // The table may be missing in this company, in which case there are no own rows to remove.
  if (table == nullptr) return;
  TableLock lock(session, *table);
  pm::deleteRows(session, alias, [field, &code](const engine::Record& r) { return r.trimmed(field) == code; });
  table->flush();
}

}  // namespace

// Collects the trimmed, non-blank codes found in the given fields over the open tables. The set is
// complete only if `stopped` is false: after a stop the unread tables are missing from it, and a
// code in use could look unused.
std::set<std::string> usedCodes(Session& session, const std::vector<pm::CodeField>& fields,
                                const UnusedScanHooks& hooks, const std::string& stopQuestion, bool* stopped) {
  std::set<std::string> used;
  if (stopped) *stopped = false;
  for (const UnusedTableFields& t : byTable(fields)) {
    engine::Table* table = tableOf(session, t.alias);
    if (table == nullptr) continue;
    struct Read {
      int index;
      const pm::CodeField* field;
    };
    std::vector<Read> reads;
    // Field positions are looked up once for each table instead of once for each record. A field
    // the table lacks gets a negative index and is passed over in the scan.
    for (const pm::CodeField* f : t.fields) reads.push_back({table->fieldIndex(f->field), f});
    // The scan runs as a single part because the callback adds to one set shared by the whole
    // search.
    engine::query::scanRecords(*table, 1, [&](unsigned, const engine::Record& r) {
      for (const Read& read : reads) {
        if (read.index < 0) continue;
        // Some fields hold such a code only on certain rows; `holds` decides that for the row at
        // hand, and a field without it counts on every row.
        if (read.field->holds && !read.field->holds(r)) continue;
        const std::string_view code = engine::trim(r.raw(read.index));
        if (!code.empty()) used.emplace(code);
      }
    });
    // The question comes between tables, so a table once begun is read to its end.
    if (stopConfirmed(session, hooks, stopQuestion)) {
      if (stopped) *stopped = true;
      break;
    }
  }
  return used;
}

std::vector<UnusedAccount> unusedAccounts(Session& session, const UnusedScanHooks& hooks) {
  const std::string question = "Are you Sure to Stop the process ... ? ";
  bool stopped = false;
  const std::set<std::string> used = usedCodes(session, pm::accountFields(), hooks, question, &stopped);
  // A stop during the search for used codes gives an empty list, because testing against half a
  // set would offer accounts that are in use. A stop later, among the candidates, gives the
  // accounts found so far.
  if (stopped) return {};
  engine::Table& accounts = pm::requireTable(session, "mas");
  auto candidate = [](const engine::Record& r) {
    const std::string code = r.trimmed("code");
    // The length test guards the subtraction, which would wrap around on a code shorter than three
    // characters. A code such as 001BBB is taken as the company's own book and not offered.
    const bool ownBook = code.size() >= 3 && code.compare(code.size() - 3, 3, "BBB") == 0;
    // Only accounts with `atype` below 2 and a zero opening balance are candidates, so type 1
    // passes and type 2 does not. A balance keeps an account even when no document names it.
    return Decimal::ofStored(r.text("atype")) < Decimal::ofStored("2") && !ownBook &&
           Amount::ofStored(r.text("opbal")).isZero();
  };
  std::vector<UnusedAccount> out = testCandidates<UnusedAccount>(
      session, accounts, used, hooks, question, candidate, [](const engine::Record& r) {
        return UnusedAccount{r.trimmed("code"), r.trimmed("name"), r.trimmed("add1"), r.trimmed("add2"),
                             r.trimmed("city")};
      });
  // Candidates arrive in code order and are sorted by name for the list; the stable sort leaves
  // equal names in code order.
  std::stable_sort(out.begin(), out.end(), [](const UnusedAccount& a, const UnusedAccount& b) { return a.name < b.name; });
  return out;
}

std::vector<UnusedProduct> unusedProducts(Session& session, const UnusedScanHooks& hooks) {
  const std::string question = "Are you Sure to Stop the process ... ";
  bool stopped = false;
  const std::set<std::string> used = usedCodes(session, pm::productFields(), hooks, question, &stopped);
  if (stopped) return {};
  // Make names are loaded before the products are tested, so each product finds its make by code
  // without another search of the table.
  std::map<std::string, std::string> makes;
  engine::query::scanRecords(pm::requireTable(session, "cmp"), 1, [&](unsigned, const engine::Record& r) {
    makes.emplace(r.trimmed("code"), r.trimmed("name"));
  });
  std::vector<UnusedProduct> out = testCandidates<UnusedProduct>(
      session, pm::requireTable(session, "prd"), used, hooks, question, zeroQuantity, [](const engine::Record& r) {
        return UnusedProduct{r.trimmed("code"), r.trimmed("name"), r.trimmed("f_mcmpny"), {}};
      });
  // A product of a make that is gone is not listed: the list shows makes.
  std::vector<UnusedProduct> listed;
  for (UnusedProduct& p : out) {
    const auto make = makes.find(p.make);
    if (make == makes.end()) continue;
    p.makeName = make->second;
    listed.push_back(std::move(p));
  }
  std::stable_sort(listed.begin(), listed.end(), [](const UnusedProduct& a, const UnusedProduct& b) {
    // Groups the list by make name and sorts by product name within each make. Two products of the
    // same make and name stay in code order.
    return std::tie(a.makeName, a.name) < std::tie(b.makeName, b.name);
  });
  return listed;
}

std::vector<UnusedSerial> unusedSerials(Session& session, const UnusedScanHooks& hooks) {
  const std::string question = "Are you Sure to Stop the process ... ";
  bool stopped = false;
  const std::set<std::string> used = usedCodes(session, pm::serialFields(), hooks, question, &stopped);
  if (stopped) return {};
  // The godown register names a serial by its product and text.
  std::set<std::string> godownRows;
  for (const char* alias : {"tgdin", "tgdout"})
    if (engine::Table* t = tableOf(session, alias))
      engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
        // Joins product and text into one key, so P1 with text SN1 becomes "P1|SN1". The same text
        // under another product does not count as a use.
        godownRows.insert(r.trimmed("f_mprd") + "|" + r.trimmed("batch"));
      });
  std::vector<UnusedSerial> out = testCandidates<UnusedSerial>(
      session, pm::requireTable(session, "BATCH"), used, hooks, question, zeroQuantity, [](const engine::Record& r) {
        return UnusedSerial{r.trimmed("code"), r.trimmed("batch"), r.trimmed("f_mprd")};
      });
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const UnusedSerial& s) {
                             // A serial with a blank text cannot be told apart in the godown rows,
                             // so this test does not apply to it.
                             return !s.batch.empty() && godownRows.count(s.product + "|" + s.batch);
                           }),
            out.end());
  return out;
}

// Each ticked account gets its own unit, so a refusal undoes that account alone and those deleted
// earlier stay deleted. Refused accounts are returned by name with the reason.
UnusedDeletion deleteUnusedAccounts(Session& session, const std::vector<UnusedAccount>& rows) {
  UnusedDeletion out;
  engine::Table& accounts = pm::requireTable(session, "mas");
  engine::Table* openings = tableOf(session, "masot");
  engine::Table* rates = tableOf(session, "masprd");
  engine::Table* gst = fileTable(session, "masgst");
  for (const UnusedAccount& row : rows) {
    if (!row.ticked) continue;
    pm::LinkRefusal refusal;
    engine::Unit unit(accounts);
    // The references are searched again at this point because a document may have named the
    // account since the list was made.
    const bool deleted = pm::deleteGuarded(
        session, accounts, "code", row.code, pm::accountSearches(row.code),
        [&] {
          // An account's rows in these three tables belong to it and do not count as use by
          // others. They go in the same unit as the account itself, so none is left behind without
          // its master row.
          deleteOwnRows(session, openings, "masot", "code", row.code);
          deleteOwnRows(session, rates, "masprd", "f_mas", row.code);
          deleteOwnRows(session, gst, "masgst", "code", row.code);
        },
        &refusal);
    if (deleted) {
      unit.commit();
      ++out.deleted;
    } else {
      unit.rollback();
      out.kept.push_back(row.name + ": " + refusal.text);
    }
  }
  return out;
}

// Deletes every make that no field in makeFields refers to, not only the makes of products just
// deleted. A make whose deletion is refused is left in place without a message, and only the
// deleted ones are counted.
int deleteUnusedMakes(Session& session) {
  engine::Table& makes = pm::requireTable(session, "cmp");
  // The codes are gathered before the first deletion, so the master is not being scanned while its
  // rows are removed.
  std::set<std::string> codes;
  engine::query::scanRecords(makes, 1, [&](unsigned, const engine::Record& r) {
    const std::string code = r.trimmed("code");
    if (!code.empty()) codes.insert(code);
  });
  const std::set<std::string> used = usedCodes(session, pm::makeFields());
  int deleted = 0;
  for (const std::string& code : codes) {
    if (used.count(code)) continue;
    pm::LinkRefusal refusal;
    engine::Unit unit(makes);
    if (pm::deleteGuarded(session, makes, "code", code, pm::makeSearches(code), {}, &refusal)) {
      unit.commit();
      ++deleted;
    } else {
      unit.rollback();
    }
  }
  return deleted;
}

UnusedDeletion deleteUnusedProducts(Session& session, const std::vector<UnusedProduct>& rows) {
  UnusedDeletion out;
  engine::Table& products = pm::requireTable(session, "prd");
  for (const UnusedProduct& row : rows) {
    if (!row.ticked) continue;
    pm::LinkRefusal refusal;
    engine::Unit unit(products);
    // deleteProduct carries the product's own checks, so this loop only has to settle the unit
    // according to its answer.
    if (pm::deleteProduct(session, row.code, &refusal)) {
      unit.commit();
      ++out.deleted;
    } else {
      unit.rollback();
      out.kept.push_back(row.name + ": " + refusal.text);
    }
  }
  // Must follow the products, since a product names its make: a make whose last product was
  // deleted in the loop above becomes free in this same run.
  out.makesDeleted = deleteUnusedMakes(session);
  return out;
}

UnusedDeletion deleteUnusedSerials(Session& session, const std::vector<UnusedSerial>& rows) {
  UnusedDeletion out;
  engine::Table& serials = pm::requireTable(session, "BATCH");
  for (const UnusedSerial& row : rows) {
    if (!row.ticked) continue;
    pm::LinkRefusal refusal;
    engine::Unit unit(serials);
    // A serial can be named by its code or by its product and text, so both kinds of search are
    // put into one list for the guard.
    std::vector<pm::LinkSearch> searches = lines::vehicleSearches(row.code);
    for (pm::LinkSearch& s : pm::serialTextSearches(row.product, row.batch)) searches.push_back(std::move(s));
    // Stock on the serial holds it as it holds a product.
    pm::LinkSearch stock;
    stock.alias = "BATCH";
    // Takes a copy of the code, so the test does not depend on the list row. It refers to the
    // serial's own master row, and a quantity of 1 there is enough to refuse the deletion.
    stock.refers = [code = row.code](const engine::Record& r) {
      return r.trimmed("code") == code && !zeroQuantity(r);
    };
    stock.text = "Stock of this Serial is not Zero";
    searches.push_back(std::move(stock));
    if (pm::deleteGuarded(session, serials, "code", row.code, searches, {}, &refusal)) {
      unit.commit();
      ++out.deleted;
    } else {
      unit.rollback();
      out.kept.push_back(row.batch + ": " + refusal.text);
    }
  }
  return out;
}

// Loads the serial codes once and then looks for line rows in three tables whose serial code is
// not among them. This only lists; nothing is locked or changed, so the rows must be tested again
// before deletion.
std::vector<OrphanSerialTable> orphanSerialRows(Session& session, const UnusedProgress& progress) {
  std::set<std::string> serials;
  engine::query::scanRecords(pm::requireTable(session, "BATCH"), 1, [&](unsigned, const engine::Record& r) {
    serials.insert(r.trimmed("code"));
  });
  // The three entries are returned even when their table is not open or has no orphans, with an
  // empty row list.
  std::vector<OrphanSerialTable> out = {
      {"twsld", "Sales ", {}}, {"topnld", "Challan", {}}, {"tpurld", "Purchase", {}}};
  for (OrphanSerialTable& t : out) {
    if (progress) progress(t.label);
    engine::Table* table = tableOf(session, t.alias);
    if (table == nullptr) continue;
    std::vector<std::pair<std::string, OrphanSerialRow>> found;
    engine::query::scanRecords(*table, 1, [&](unsigned, const engine::Record& r) {
      const std::string serial = r.trimmed("f_mbatch");
      // A line without a serial code is not an orphan; it simply names no serial.
      if (serial.empty() || serials.count(serial)) return;
      found.push_back({r.text("erunq"), OrphanSerialRow{r.recno(), r.trimmed("bn"), r.date("date"),
                                                        r.trimmed("f_mprd"), serial}});
    });
    // The `erunq` text serves only as the sort key and is dropped in the next step. Rows with the
    // same key stay in the order they were read.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, row] : found) t.rows.push_back(std::move(row));
  }
  return out;
}

// Names the row count of each table, zero included, so the user sees the extent before agreeing:
// two sales rows read as "Sales: 2".
std::string orphanQuestion(const std::vector<OrphanSerialTable>& found) {
  std::string text = "Serial rows whose serial is deleted:";
  for (const OrphanSerialTable& t : found)
    text += "\n" + std::string(engine::trim(t.label)) + ": " + std::to_string(t.rows.size());
  return text + "\nDelete them? The process cant be Rolled Back";
}

// Takes the list from orphanSerialRows, deletes the rows that still qualify, and cuts `found` down
// to those rows, so it can be printed afterwards as a record of what went.
int deleteOrphanSerialRows(Session& session, std::vector<OrphanSerialTable>& found) {
  engine::Table& master = pm::requireTable(session, "BATCH");
  std::vector<engine::Table*> tables;
  for (const OrphanSerialTable& t : found)
    if (engine::Table* table = tableOf(session, t.alias)) tables.push_back(table);
  int deleted = 0;
  engine::Unit unit(master);
  {
    // The serial master stays locked: a serial cannot come back under a
    // code between the test and the delete.
    TableLock masterLock(session, master);
    // The serial codes are read afresh under the lock; the set used to build the list may be out
    // of date by the time the user has answered.
    std::set<std::string> serials;
    engine::query::scanRecords(master, 1, [&](unsigned, const engine::Record& r) { serials.insert(r.trimmed("code")); });
    for (OrphanSerialTable& t : found) {
      engine::Table* table = tableOf(session, t.alias);
      if (table == nullptr || t.rows.empty()) {
        // Nothing can be deleted here, so the list is emptied to keep `found` equal to what was
        // removed.
        t.rows.clear();
        continue;
      }
      TableLock lock(session, *table);
      std::vector<OrphanSerialRow> gone;
      for (OrphanSerialRow& row : t.rows) {
        // The row numbers come from the earlier unlocked scan, so one outside the table's present
        // size is passed over before the table is moved to it.
        if (row.recno == 0 || row.recno > table->recordCount()) continue;
        table->go(row.recno);
        // The row may have changed since it was listed. It is kept if it is already deleted, now
        // carries another serial, or names a serial that is in the master again.
        if (table->deleted() || table->trimmed("f_mbatch") != row.serial || serials.count(row.serial)) continue;
        RecordLock rowLock(session, *table, row.recno);
        table->deleteRecord();
        // The row is kept aside with the details taken when it was listed, which are what the
        // printed list needs.
        gone.push_back(std::move(row));
      }
      deleted += static_cast<int>(gone.size());
      t.rows = std::move(gone);
      table->flush();
    }
  }
  // One unit spans the three tables, so the deletions are committed together after the last of
  // them.
  unit.commit();
  return deleted;
}

// Sets up a five-column report and prints one line for each row left in `found`. It reads only the
// list and not the tables, so it works after the rows are deleted.
void printOrphanSerialRows(report::xmlobj& x, const std::vector<OrphanSerialTable>& found) {
  x.nocolums = 5;
  x.colhdngrows = 1;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.ar = 6;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const char* headings[] = {"TABLE", "BILL NO.", "DATE", "PRODUCT", "SERIAL CODE"};
  const double widths[] = {80, 100, 80, 100, 100};
  // The report counts columns from 1 and the arrays from 0, hence the shift: heading 0, "TABLE",
  // goes to column 1 with width 80.
  for (long i = 0; i < 5; ++i) {
    r.colhdng1[i + 1] = headings[i];
    r.colidx(i + 1, 1) = Value(static_cast<double>(i + 1));
    r.colidx(i + 1, 2) = Value(widths[i]);
  }
  r.hdng = "DELETED SERIAL ROWS";
  x.pg_head();
  auto line = [&](const std::vector<Value>& values) {
    // Both row buffers are cleared first, so no value of the line before can show through in the
    // next one.
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
    r.nolnprint = 1;
    x.pg_line();
  };
  for (const OrphanSerialTable& t : found)
    for (const OrphanSerialRow& row : t.rows)
      line({Value(std::string(engine::trim(t.label))), Value(row.bill), Value(c8toc8(row.date)), Value(row.product),
            Value(row.serial)});
  // Ends the list with an empty line; it is printed even when there were no rows.
  line({Value(), Value(), Value(), Value(), Value()});
}

}  // namespace orv::programs::util
