/*
 * Redirects the rows of one product, or of one serial, to another by rewriting the code they
 * carry. Both merges take their tables from a list built once out of the company schema, open
 * those that exist, lock them in one fixed order and look the codes up under those locks. Matching
 * rows are found by a scan and rewritten in a batch, then the stock figures are recounted inside
 * the same unit, so one commit covers the moves and the new counts. A refusal comes back as text
 * before a row is changed. The serial history shares the row search and writes nothing.
 */
#include "programs/util/product_merge.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/rights.h"
#include "data/schema.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/amount.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::util {

namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;

// Why the merges leave a table's field alone; every other registry table
// naming a product or a serial is rewritten.
struct LeftAlone {
  const char* stem;
  // A null reason leaves that side of the table open to its merge. One entry can so hold back the
  // serial merge and say nothing about the product merge, or the reverse.
  const char* productWhy;
  const char* serialWhy;
};
constexpr LeftAlone kLeftAlone[] = {
    {"mprd", nullptr,
     "the product's own serial field: the serial merge changes no master row, and From's serial stays"},
    {"tbrstk", "From's running stock rows are deleted and To's counted again from the moved rows", nullptr},
    {"tpkstk", "From's running stock rows are deleted and To's counted again from the moved rows", nullptr},
};

// Tables whose locks the stock count takes, in its order: lines before
// their serial rows, family by family, then the side lines. A merge takes
// these first, as the count would, then the rest.
constexpr const char* kCountOrder[] = {"twsll", "twsld", "topenl", "topnld", "tjobl",
                                       "tjobld", "tpurl", "tpurld", "tsopl", "tsrvl"};
// The running stock tables in the running effects' order, then the pack
// and unit rows the product master writes after them.
constexpr const char* kStockOrder[] = {"prd", "BATCH", "tbrstk", "mprdp", "tpkstk", "mprdu"};

// Turns an alias into a sort key with three bands: 0 to 9 for the stock count's tables, 100 and up
// for the rest in catalogue order, 10000 and up for the stock tables. So "twsll" gives 0, an
// unlisted table at catalogue place 7 gives 107, and "mprdp" gives 10003. The bands stay apart
// only while catalogue places are below 9900.
int lockRank(const std::string& alias, int catalogueIndex) {
  for (int i = 0; i < static_cast<int>(std::size(kCountOrder)); ++i)
    if (engine::equalsIgnoreCase(alias, kCountOrder[i])) return i;
  // A match by name ignores `catalogueIndex`, which is why callers may pass 0 for a stock table.
  for (int i = 0; i < static_cast<int>(std::size(kStockOrder)); ++i)
    if (engine::equalsIgnoreCase(alias, kStockOrder[i])) return 10000 + i;
  // Other document and side tables before the stock tables, masters (price
  // and last-rate rows, the serial master) take their place above.
  return 100 + catalogueIndex;
}

std::string trimmedText(std::string_view v) { return std::string(engine::trim(v)); }

// The tables a merge writes, open for the run: those the company opening
// opened by their alias, the others (reached by file name only, or left
// closed by the opening for this trade, as the inspection tables outside
// the vehicle trade) opened here when their file exists and closed at the
// end.
class MergeTables {
 public:
  explicit MergeTables(Session& session) : session_(session) {}
  ~MergeTables() {
    // Only aliases opened by this object are closed; tables the company opening had open stay open
    // for the rest of the session.
    for (const std::string& alias : openedHere_) session_.workspace().close(alias);
  }
  // A copy would hold the same alias list and close those tables a second time, perhaps while the
  // first object is still using them.
  MergeTables(const MergeTables&) = delete;
  MergeTables& operator=(const MergeTables&) = delete;

  // The table of `t`, nullptr when the company's folder lacks it.
  Table* find(const MergeTable& t) {
    // The alias is tried before the file, so a table already open is shared and is not added to
    // the closing list.
    if (Table* open = session_.workspace().byAlias(t.alias)) return open;
    const std::filesystem::path file = data::companyFile(data::companyGlobals(session_), t.stem);
    // With the error code passed in, a path that cannot be examined counts as a missing table
    // instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    // The selected work area is remembered and selected again after the open, so looking up a
    // table does not change the caller's current area.
    const int current = session_.workspace().current();
    session_.workspace().open(file.string(), t.alias);
    session_.workspace().select(current);
    openedHere_.push_back(t.alias);
    return session_.workspace().byAlias(t.alias);
  }

  Table* byAlias(std::string_view alias) { return session_.workspace().byAlias(alias); }

 private:
  Session& session_;
  std::vector<std::string> openedHere_;
};

// Locks `tables` whole in the merges' order, each handed to the running unit.
std::vector<TableLock> lockInOrder(Session& session, std::vector<std::pair<int, Table*>> tables) {
  // The sort is stable, so tables of equal rank are locked in the order they were queued.
  std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TableLock> locks;
  // A table can be queued twice, once from the rewrite list and once by the merge itself. It is
  // locked at its first, lowest place and passed over afterwards.
  std::set<Table*> taken;
  for (const auto& [rank, t] : tables)
    if (taken.insert(t).second) locks.emplace_back(session, *t);
  // The caller must hold the returned vector for as long as it reads or writes the tables, since
  // it owns the lock objects.
  return locks;
}

// The visible rows of `t` (record order) whose `field` holds `code`, and
// `alsoField` `also` when given.
std::vector<std::uint32_t> rowsNaming(Table& t, std::string_view field, std::string_view code,
                                      std::string_view alsoField = {}, std::string_view also = {}) {
  // A main field the table lacks gives an empty result, so nothing is rewritten there. With no
  // second field asked for, `g` is -1 and the scan leaves out the second test.
  const int f = t.fieldIndex(field);
  const int g = alsoField.empty() ? -1 : t.fieldIndex(alsoField);
  if (f < 0) return {};
  engine::TablePlace keep(t);
  // The filter is cleared so that a view narrowed by the caller cannot hide rows that need to
  // move.
  t.setFilter({});
  constexpr unsigned kParts = 4;
  // Each part of the scan appends to its own vector, so the parts share no container while they
  // run.
  std::vector<std::vector<std::uint32_t>> found(kParts);
  engine::query::scanRecords(t, kParts, [&](unsigned part, const engine::Record& r) {
    // Only the stored value is trimmed here, so `code` and `also` must arrive trimmed. The
    // comparison is exact and respects case.
    if (engine::trim(r.raw(f)) != code) return;
    if (g >= 0 && engine::trim(r.raw(g)) != also) return;
    found[part].push_back(r.recno());
  });
  // Joining the parts in part order keeps the rows in record order: rows 3 and 9 from part 0 and
  // row 40 from part 1 come out as 3, 9, 40.
  std::vector<std::uint32_t> out;
  for (const auto& part : found) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Gives every listed row the same field values in one batch and returns how many rows were handed
// over. An empty list returns 0 without touching the table, which lets callers leave untouched
// tables out of their report.
long rewrite(Table& t, const std::vector<std::uint32_t>& rows, const Values& values) {
  if (rows.empty()) return 0;
  std::vector<Table::RowValues> writes;
  writes.reserve(rows.size());
  for (std::uint32_t r : rows) writes.push_back({r, values});
  t.replaceRecords(writes);
  return static_cast<long>(rows.size());
}

// Works from record numbers collected before the first deletion, so the deletions cannot disturb
// the search that found them.
void deleteRows(Table& t, const std::vector<std::uint32_t>& rows) {
  if (rows.empty()) return;
  engine::TablePlace keep(t);
  for (std::uint32_t r : rows) {
    t.go(r);
    t.deleteRecord();
  }
}

bool allowed(Session& session) {
  return data::getrights(session, data::companyGlobals(session).usercd, "spcact", "1");
}

// Where `field` is `code` in the master `t`, the first such row; 0 for none.
std::uint32_t firstRow(Table& t, std::string_view field, std::string_view code) {
  const std::vector<std::uint32_t> rows = rowsNaming(t, field, code);
  // Record numbers start at 1, which leaves 0 free to mean not found.
  return rows.empty() ? 0 : rows.front();
}

// The open tables a merge rewrites (of the product field, or of the serial
// field), in catalogue order, each added to `toLock` with its place in the
// lock order.
std::vector<std::pair<const MergeTable*, Table*>> tablesToRewrite(MergeTables& open, bool product,
                                                                  std::vector<std::pair<int, Table*>>& toLock) {
  std::vector<std::pair<const MergeTable*, Table*>> out;
  // Counts each catalogue entry, skipped ones included, so a table's lock rank does not depend on
  // which merge runs or on which files the folder has.
  int at = 0;
  for (const MergeTable& t : mergeTables()) {
    ++at;
    // The conditional picks one whole test: for a product merge the table must have the product
    // field and no reason to be left, for a serial merge the same holds for the serial field.
    if (product ? !t.product || !t.productLeft.empty() : !t.serial || !t.serialLeft.empty()) continue;
    if (Table* table = open.find(t)) {
      out.emplace_back(&t, table);
      toLock.emplace_back(lockRank(t.alias, at), table);
    }
  }
  return out;
}

}  // namespace

// Built on the first call and kept unchanged afterwards, so the pointers to its entries that
// tablesToRewrite hands out stay valid through a merge.
const std::vector<MergeTable>& mergeTables() {
  static const std::vector<MergeTable> tables = [] {
    std::vector<MergeTable> out;
    for (const data::TableSpec& spec : data::companyTables()) {
      const bool product = spec.field("f_mprd") != nullptr, serial = spec.field("f_mbatch") != nullptr;
      if (!product && !serial) continue;
      // This reference points into the growing vector and holds only until the next entry is
      // added, so it is used within this round alone.
      MergeTable& t = out.emplace_back();
      t.stem = spec.stem;
      t.alias = spec.alias.empty() ? spec.stem : spec.alias;
      t.product = product;
      t.serial = serial;
      t.serialText = serial && spec.field("batch") != nullptr;
      for (const LeftAlone& l : kLeftAlone) {
        if (!engine::equalsIgnoreCase(l.stem, spec.stem)) continue;
        // A reason is copied only when the table has the field it speaks of; a reason for a field
        // that is absent would mean nothing to a reader of the list.
        if (l.productWhy && product) t.productLeft = l.productWhy;
        if (l.serialWhy && serial) t.serialLeft = l.serialWhy;
      }
    }
    return out;
  }();
  return tables;
}

// Runs in a fixed order: cheap refusals, locks, lookup of both products, a note of the serials,
// the rewrite, packs, deletion of From's own rows, recount, commit. The serials must be noted
// before the rewrite, and the recount must follow it.
ProductMergeResult mergeProducts(Session& session, std::string_view fromCode, std::string_view toCode) {
  ProductMergeResult out;
  const std::string from = trimmedText(fromCode), to = trimmedText(toCode);
  if (!allowed(session)) {
    out.refusal = "You are not authorized";
    return out;
  }
  if (from.empty() || to.empty()) {
    out.refusal = "Please Select Both Products";
    return out;
  }
  // Without this check the merge would rewrite the rows to the code they already have and then
  // delete that very product.
  if (from == to) {
    out.refusal = "Transfer From and Transfer To are the same product";
    return out;
  }
  // Declared before the unit and the locks, so it is destroyed after them and the tables it opened
  // are still there when they are let go.
  MergeTables open(session);
  Table* prd = open.byAlias("prd");
  // Only the product master is indispensable. The serial, pack, unit and running stock tables may
  // be null, and the steps below pass over them.
  if (prd == nullptr) throw engine::UsageError("table prd (mprd) is not open");
  Table* batch = open.byAlias("BATCH");
  Table* packs = open.byAlias("mprdp");
  Table* units = open.byAlias("mprdu");
  Table* branchStock = open.byAlias("tbrstk");
  Table* packStock = open.byAlias("tpkstk");

  engine::Unit unit(*prd);
  std::vector<std::pair<int, Table*>> toLock;
  const std::vector<std::pair<const MergeTable*, Table*>> rewritten = tablesToRewrite(open, true, toLock);
  const std::pair<const char*, Table*> stockTables[] = {
      {"prd", prd}, {"mprdp", packs}, {"mprdu", units}, {"tbrstk", branchStock}, {"tpkstk", packStock}};
  // These tables are queued by hand because the merge changes them through their own steps,
  // whether or not the rewrite list also names them.
  for (const auto& [alias, t] : stockTables)
    if (t != nullptr) toLock.emplace_back(lockRank(alias, 0), t);
  const std::vector<TableLock> locks = lockInOrder(session, toLock);

  // Read under the locks: both products must still be there.
  const std::uint32_t fromRow = firstRow(*prd, "code", from);
  if (fromRow == 0 || firstRow(*prd, "code", to) == 0) {
    unit.rollback();
    out.refusal = "Product not found in the product master";
    return out;
  }

  // From's serials whose text To already has.
  std::vector<std::string> movedSerials;
  // This has to come before the rewrite. Afterwards From's serials carry To's product code and can
  // no longer be told apart from To's own.
  if (batch != nullptr) {
    std::unordered_set<std::string> toTexts;
    for (std::uint32_t r : rowsNaming(*batch, "f_mprd", to)) {
      batch->go(r);
      toTexts.insert(batch->trimmed("batch"));
    }
    for (std::uint32_t r : rowsNaming(*batch, "f_mprd", from)) {
      batch->go(r);
      const std::string code = batch->trimmed("code"), text = batch->trimmed("batch");
      movedSerials.push_back(code);
      // Such serials are reported and not joined: if To has a serial with text SN1 and From's
      // serial B7 has the same text, B7 moves and is listed as "B7 SN1". Blank texts are not
      // compared.
      if (!text.empty() && toTexts.count(text)) out.sameText.push_back(code + " " + text);
    }
  }

  for (const auto& [t, table] : rewritten) {
    const long n = rewrite(*table, rowsNaming(*table, "f_mprd", from), {{"f_mprd", Value(to)}});
    if (n > 0) out.rewritten.push_back({t->stem, n});
  }

  // Packs (and their unit rows): a pack To lacks moves to To, one both have
  // keeps To's.
  auto mergePacks = [&](Table* t, int* moved, int* dropped) {
    // Runs once for the pack table and once for the unit table, either of which may be null. The
    // counters stay as they were when the table is null.
    if (t == nullptr) return;
    std::set<std::string> toPacks;
    for (std::uint32_t r : rowsNaming(*t, "code", to)) {
      t->go(r);
      toPacks.insert(t->trimmed("f_mpack"));
    }
    // The rows are sorted into two lists before either is written. If To has pack 000000 and From
    // has 000000 and 000012, From's 000000 is dropped and its 000012 is moved, giving one of each.
    std::vector<std::uint32_t> drop, move;
    for (std::uint32_t r : rowsNaming(*t, "code", from)) {
      t->go(r);
      (toPacks.count(t->trimmed("f_mpack")) ? drop : move).push_back(r);
    }
    rewrite(*t, move, {{"code", Value(to)}});
    deleteRows(*t, drop);
    if (moved) *moved = static_cast<int>(move.size());
    if (dropped) *dropped = static_cast<int>(drop.size());
  };
  mergePacks(packs, &out.packsMoved, &out.packsDropped);
  // The unit rows follow the same rule but are not counted, so the report speaks of packs only.
  mergePacks(units, nullptr, nullptr);

  if (branchStock) deleteRows(*branchStock, rowsNaming(*branchStock, "f_mprd", from));
  if (packStock) deleteRows(*packStock, rowsNaming(*packStock, "f_mprd", from));
  // The master row goes after the rows that named it have moved. Its record number was read under
  // the lock that is still held.
  deleteRows(*prd, {fromRow});

  // To's running stock now holds From's moved rows too.
  out.stockRows = stock::recountStockOf(session, {to}, movedSerials);
  // The commit follows the recount, so the moved rows and To's new figures are stored together.
  unit.commit();
  return out;
}

// A refused merge gives just its refusal. Otherwise the rows are added up over the tables: 3 in
// one and 2 in another read as "Rows moved: 5 in 2 table(s)", followed by a line for each.
std::string productMergeReport(const ProductMergeResult& result) {
  if (!result.merged()) return result.refusal;
  std::string text = "Process Complete";
  long rows = 0;
  for (const MergeCount& c : result.rewritten) rows += c.rows;
  text += "\nRows moved: " + std::to_string(rows) + " in " + std::to_string(result.rewritten.size()) + " table(s)";
  for (const MergeCount& c : result.rewritten) text += "\n  " + c.stem + ": " + std::to_string(c.rows);
  text += "\nPacks moved: " + std::to_string(result.packsMoved) +
          ", packs To already had: " + std::to_string(result.packsDropped);
  if (!result.sameText.empty()) {
    text += "\n\nSerials of From whose text To already has:";
    for (const std::string& s : result.sameText) text += "\n  " + s;
  }
  return text;
}

// Follows the same course as mergeProducts but deletes nothing: From's row stays in the serial
// master, and its figures are recounted once its history has gone.
SerialMergeResult mergeSerials(Session& session, std::string_view productCode, std::string_view fromCode,
                               std::string_view toCode) {
  SerialMergeResult out;
  const std::string product = trimmedText(productCode), from = trimmedText(fromCode), to = trimmedText(toCode);
  if (!allowed(session)) {
    out.refusal = "You are not authorized";
    return out;
  }
  if (to.empty()) {
    out.refusal = "Please Select The Serial To Transfer To";
    return out;
  }
  if (from == to) {
    out.refusal = "Transfer From and Transfer To are the same serial";
    return out;
  }
  MergeTables open(session);
  Table* batch = open.byAlias("BATCH");
  if (batch == nullptr) throw engine::UsageError("table BATCH (mbatch) is not open");

  engine::Unit unit(*batch);
  std::vector<std::pair<int, Table*>> toLock;
  const std::vector<std::pair<const MergeTable*, Table*>> rewritten = tablesToRewrite(open, false, toLock);
  toLock.emplace_back(lockRank("BATCH", 0), batch);
  const std::vector<TableLock> locks = lockInOrder(session, toLock);

  const std::uint32_t fromRow = firstRow(*batch, "code", from), toRow = firstRow(*batch, "code", to);
  // Row 0, the not-found answer of firstRow, is turned away before the table is moved to it. The
  // call leaves the serial master standing on the row it tested.
  auto ofProduct = [&](std::uint32_t row) {
    if (row == 0) return false;
    batch->go(row);
    return batch->trimmed("f_mprd") == product;
  };
  if (!ofProduct(fromRow) || !ofProduct(toRow)) {
    unit.rollback();
    out.refusal = "Serial not found for the product";
    return out;
  }
  // Goes to To's row explicitly, so the text read next does not depend on where the checks above
  // left the table.
  batch->go(toRow);
  const std::string toText = batch->trimmed("batch");

  for (const auto& [t, table] : rewritten) {
    Values values = {{"f_mbatch", Value(to)}};
    // Where a table stores the serial's text beside its code, both change together; otherwise the
    // row would show From's text under To's code.
    if (t->serialText) values.emplace_back("batch", Value(toText));
    // Tables that also name a product are matched on both fields, so a row with this serial under
    // another product is left alone. Tables without a product field are matched on the serial code
    // only.
    const std::vector<std::uint32_t> rows = t->product ? rowsNaming(*table, "f_mbatch", from, "f_mprd", product)
                                                       : rowsNaming(*table, "f_mbatch", from);
    const long n = rewrite(*table, rows, values);
    if (n > 0) out.rewritten.push_back({t->stem, n});
  }
  // Both serials are passed because both changed: one lost rows and the other gained them. No
  // product is passed, as the rows keep their product.
  out.stockRows = stock::recountStockOf(session, {}, {from, to});
  unit.commit();
  return out;
}

SerialHistory serialHistory(Session& session, std::string_view productCode, std::string_view serialCode) {
  SerialHistory out;
  const std::string product = trimmedText(productCode), serial = trimmedText(serialCode);
  Table* accounts = session.workspace().byAlias("mas");
  std::map<std::string, std::string> names;
  // The names are read once and used for both lists. If the account master is not open the map
  // stays empty, and since a row needs a known party, both lists come out empty.
  if (accounts != nullptr) {
    engine::TablePlace keep(*accounts);
    accounts->setFilter({});
    accounts->setOrder("");
    for (accounts->goTop(); !accounts->eof(); accounts->skip()) names[accounts->trimmed("code")] = accounts->trimmed("name");
  }
  auto fill = [&](const char* alias, bool sales, std::vector<SerialHistoryRow>& rows) {
    Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) return;
    std::vector<std::pair<std::string, SerialHistoryRow>> dated;
    for (std::uint32_t r : rowsNaming(*t, "f_mbatch", serial, "f_mprd", product)) {
      engine::TablePlace keep(*t);
      t->go(r);
      const auto party = names.find(t->trimmed("f_mas"));
      if (party == names.end()) continue;
      std::string bn = t->text("bn");
      if (engine::trim(bn).empty()) bn = "BILL NO";
      else if (sales && bn.size() > 6) bn = bn.substr(bn.size() - 6);
      const std::string date = t->trimmed("date");
      std::string qty = Decimal::ofStored(t->text("qty")).text();
      // Short quantities are padded on the left so the column lines up: "2" becomes four spaces
      // and a 2.
      if (qty.size() < 5) qty.insert(0, 5 - qty.size(), ' ');
      dated.push_back({date, {bn, date.empty() ? std::string() : c8toc8(date), qty.substr(0, 5), party->second}});
    }
    // Sorts on the stored date, kept beside each row for this purpose; the display form begins
    // with the day and would not sort by time. Rows of one date stay in record order, and undated
    // rows come first.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& d : dated) rows.push_back(std::move(d.second));
  };
  fill("tpurld", false, out.purchases);
  fill("twsld", true, out.sales);
  return out;
}

}  // namespace orv::programs::util
