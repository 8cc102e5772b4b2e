/*
 * Reads the memo tables for the browser and writes nothing to them. memoList is the base: it scans
 * the header table for the book's memos and sorts them, and both the voucher list and the proposed
 * number are built on its result. The line and serial lists find their rows by key, fill in names
 * through masterField, sort copies in memory and hand back rows and keys under the same index. A
 * table's current record is shared state, so memoList and masterField put it back after moving it.
 */
#include "programs/service/memo_list.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "engine/table.h"
#include "engine/text.h"
#include "lib/number_format.h"
#include "programs/inv/document_rows.h"
#include "programs/service/memo_books.h"

namespace orv::programs::service {

namespace {

using engine::Table;
using inv::findRows;
using inv::optionalTable;
using inv::requiredTable;

// The field of the row of `alias` whose `code` is `code`; nullopt when the
// table, the row or the field is missing.
std::optional<std::string> masterField(Session& session, std::string_view alias, std::string_view code,
                                       std::string_view field) {
  Table* t = optionalTable(session, alias);
  // A blank code is turned away here, so it cannot match a master row whose own code is blank.
  if (t == nullptr || !t->hasField(field) || engine::trim(code).empty()) return std::nullopt;
  const auto rows = findRows(*t, "code", code);
  if (rows.empty()) return std::nullopt;
  const std::uint32_t keep = t->recno();
  t->go(rows.front());
  std::string v = t->trimmed(field);
  // A pointer that stood outside the stored records, as at end of file, is not put back; the table
  // then stays on the row found.
  if (keep >= 1 && keep <= t->recordCount()) t->go(keep);
  return v;
}

// For line fields that a table may lack: a missing field reads as blank, so the line is still
// listed.
std::string text(const Table& t, const char* field) { return t.hasField(field) ? t.trimmed(field) : std::string(); }

}  // namespace

std::vector<inv::ListedDocument> memoList(Session& session, const inv::DocumentContext& context) {
  Table& header = requiredTable(session, context.invflh);
  const std::string book(engine::trim(context.bkcode21));
  struct Entry {
    inv::ListedDocument doc;
    std::uint32_t recno;
  };
  std::vector<Entry> entries;
  const std::string order = header.order();
  const std::uint32_t keep = header.recno();
  // Without an index order the scan runs in record order, which the stable sort below keeps for
  // memos of equal date and number. The former order and position are restored after the loop.
  header.setOrder("");
  for (header.goTop(); !header.eof(); header.skip()) {
    if (header.trimmed("f_mbook") != book) continue;
    inv::ListedDocument d;
    d.unq = header.trimmed("unq");
    d.date = header.trimmed("date");
    // Taken untrimmed on purpose: the leading blanks make text order follow number order.
    // Right-aligned, 9 sorts before 25, while a bare "9" would come after "25".
    d.number = header.text("bn");
    d.bn = d.number;
    d.party = header.trimmed("f_mas");
    d.psno = header.trimmed("psno");
    d.netamt = header.number("netamt");
    entries.push_back({std::move(d), header.recno()});
  }
  header.setOrder(order);
  if (keep >= 1 && keep <= header.recordCount()) header.go(keep);
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.doc.date, a.doc.number) < std::tie(b.doc.date, b.doc.number);
  });
  std::vector<inv::ListedDocument> out;
  out.reserve(entries.size());
  for (Entry& e : entries) out.push_back(std::move(e.doc));
  return out;
}

std::vector<MemoVoucher> memoVouchers(Session& session, const inv::DocumentContext& context) {
  std::vector<MemoVoucher> out;
  Table& header = requiredTable(session, context.invflh);
  for (const inv::ListedDocument& d : memoList(session, context)) {
    const auto party = masterField(session, "mas", d.party, "name");
    // nullopt means the party is not in the master and drops the memo; a party found there with an
    // empty name still gives a voucher.
    if (!party) continue;
    MemoVoucher v;
    v.unq = d.unq;
    v.date = d.date;
    v.bn = std::string(engine::trim(d.number));
    v.party = *party;
    const auto rows = findRows(header, "unq", d.unq);
    if (!rows.empty()) {
      header.go(rows.front());
      // The header row is read again so that the amount comes from its stored text; the list
      // carries `netamt` as a plain number.
      v.netamt = Amount::ofStored(header.text("netamt"));
    }
    out.push_back(std::move(v));
  }
  return out;
}

MemoLineList memoLines(Session& session, const inv::DocumentContext& context, std::string_view unq, int busstype,
                       int qtyDecimals) {
  const bool party = listsPartyOfGoods(busstype);
  MemoLineList list;
  if (party) {
    list.headings = {"Make", "Part No", "Part", "Pack", "Unit", "Party", "Qty", "Call No"};
    list.widths = "100,120,200,80,80,150,100,100";
  } else {
    list.headings = {"Make", "Model", "Pack", "Unit", "Qty"};
    list.widths = "100,230,150,185,185";
  }
  if (qtyDecimals < 0 || qtyDecimals > 5) qtyDecimals = 5;
  Table* lines = optionalTable(session, context.invfll);
  if (lines == nullptr || engine::trim(unq).empty()) return list;

  struct Listed {
    std::string make, icode, product, eunq;
    std::vector<std::string> row;
    Decimal qty;
  };
  std::vector<Listed> listed;
  for (std::uint32_t r : findRows(*lines, "unq", unq)) {
    lines->go(r);
    const std::string eunq = lines->trimmed("eunq");
    const std::string product = lines->trimmed("f_mprd");
    const auto make = masterField(session, "cmp", lines->trimmed("f_mcmpny"), "name");
    const auto name = masterField(session, "prd", product, "name");
    // Looked up for its presence alone: a missing category drops the line below, but its code is
    // not shown in the row.
    const auto category = masterField(session, "stc", lines->trimmed("f_mstcat"), "code");
    const auto unit = masterField(session, "ucmas", lines->trimmed("f_ucmas"), "name");
    const auto pack = masterField(session, "mpack", lines->trimmed("f_mpack"), "name");
    if (!make || !name || !category || !unit || !pack) continue;
    Decimal qty = Decimal::ofStored(lines->text("qty"));
    // The sign is dropped before both the shown quantity and the total are formed, so lines of -2
    // and 3 add up to 5.
    if (qty.negative()) qty = -qty;
    // The "W-" mark is for display. Sorting uses the plain name kept in `product`, so a marked
    // line stays beside the same product's other lines.
    const std::string shownName = (text(*lines, "ttype") == "W" ? "W-" : "") + *name;
    const std::string shownQty = fixedWidth(qty.toNumber(), 12, qtyDecimals);
    Listed l{*make, masterField(session, "prd", product, "icode").value_or(""), *name, eunq, {}, qty};
    if (party)
      l.row = {*make, l.icode, shownName, *pack, *unit,
               masterField(session, "mas", text(*lines, "f_mas2"), "name").value_or(""), shownQty,
               text(*lines, "callno")};
    else
      l.row = {*make, shownName, *pack, *unit, shownQty};
    listed.push_back(std::move(l));
  }
  std::stable_sort(listed.begin(), listed.end(), [party](const Listed& a, const Listed& b) {
    if (a.make != b.make) return a.make < b.make;
    // The item code takes part in the order just where its "Part No" column is shown. The last
    // key, `eunq`, settles lines of the same make and product.
    if (party && a.icode != b.icode) return a.icode < b.icode;
    if (a.product != b.product) return a.product < b.product;
    return a.eunq < b.eunq;
  });
  for (Listed& l : listed) {
    // Total, keys and rows are filled in one pass over the sorted lines, so keys[i] belongs to
    // rows[i] and the total covers exactly the lines listed.
    list.total = list.total + l.qty;
    list.keys.push_back(l.eunq);
    list.rows.push_back(std::move(l.row));
  }
  return list;
}

MemoSerialList memoSerialList(Session& session, const inv::DocumentContext& context, std::string_view eunq) {
  MemoSerialList out;
  Table* details = optionalTable(session, context.invflld);
  if (details == nullptr || engine::trim(eunq).empty()) return out;
  struct Row {
    std::pair<std::string, std::string> sort;
    std::string code;
    std::vector<std::string> cells;
  };
  std::vector<Row> sorted;
  for (std::uint32_t d : findRows(*details, "eunq", eunq)) {
    details->go(d);
    const std::string code = details->trimmed("f_mbatch");
    const std::string key = details->trimmed("erunq");
    const Decimal qty = Decimal::ofStored(details->text("qty"));
    // A serial missing from its master gives blank texts, not a dropped row; such rows sort to the
    // front.
    const std::string serial = masterField(session, "BATCH", code, "batch").value_or("");
    const std::string second = masterField(session, "BATCH", code, "rsn").value_or("");
    sorted.push_back({{serial, key}, code, {serial, second, fixedWidth(qty.toNumber(), 5)}});
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) { return a.sort < b.sort; });
  for (Row& r : sorted) {
    out.rows.push_back(std::move(r.cells));
    // The second half of the sort pair is the row's own `erunq`. The three vectors grow together,
    // so one index serves them all.
    out.keys.push_back(r.sort.second);
    out.serials.push_back(r.code);
  }
  return out;
}

std::vector<std::vector<std::string>> memoSerials(Session& session, const inv::DocumentContext& context,
                                                  std::string_view eunq) {
  return memoSerialList(session, context, eunq).rows;
}

std::string storedMemoNumber(long number) {
  std::string n = std::to_string(number);
  // A number of ten or more characters is returned whole, without padding or cutting.
  if (n.size() < 10) n.insert(0, 10 - n.size(), ' ');
  return n;
}

long proposedMemoNumber(Session& session, const inv::DocumentContext& context) {
  const std::vector<inv::ListedDocument> list = memoList(session, context);
  if (list.empty()) return 1;
  // The last of the list: the latest date, on it the highest number.
  const std::string last(engine::trim(list.back().number));
  // The number follows the last memo by date, not the highest number in the book: with 40 on the
  // first of a month and 12 on the second, 13 is proposed. Text that does not start with a number
  // reads as 0 and so proposes 1. Nothing is reserved here.
  return std::atol(last.c_str()) + 1;
}

}  // namespace orv::programs::service
