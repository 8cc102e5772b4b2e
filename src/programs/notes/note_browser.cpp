/*
 * Builds the data a note browser displays: the list of a book's notes, the line panel and tax rows
 * of one note, and the captions for each book. The three list builders work alike: they find the
 * rows, replace codes by names through a Masters cache, format the cells as text and sort at the
 * end. Rows whose required names cannot be found are left out. No record is written, and the
 * position of each table read is kept by TablePlace.
 */
#include "programs/notes/note_browser.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "programs/inv/document_rows.h"
#include "programs/notes/note_kinds.h"

namespace orv::programs::notes {

namespace {

using engine::Table;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// A stored number as a list shows it: `decimals` places, exactly.
std::string fixed(const Decimal& d, int decimals) { return (d + Decimal(0, decimals)).rounded(decimals).text(); }
// Quantities are listed without their sign, whichever way the row stores them.
Decimal magnitude(const Decimal& d) { return d.negative() ? -d : d; }
// A table lacking the column reads as zero here, and as blank in fieldOf, so one panel routine can
// serve line tables with different fields.
Decimal storedOf(const Table& t, const char* field) {
  return t.hasField(field) ? Decimal::ofStored(t.text(field)) : Decimal();
}
std::string fieldOf(const Table& t, const char* field) { return t.hasField(field) ? t.trimmed(field) : ""; }

// The field of the master row `code`; nullopt when the table, the row or
// a code is missing (the panels leave such a line out).
class Masters {
 public:
  explicit Masters(Session& session) : session_(session) {}
  // A code's field, looked up once per list: a list names the same few
  // parties on many rows.
  std::optional<std::string> field(std::string_view alias, const std::string& code, const char* field = "name") {
    if (code.empty()) return std::nullopt;
    // The zero characters keep the three parts apart, so that different combinations of alias,
    // field and code cannot run together into the same key.
    std::string key = std::string(alias) + '\0' + field + '\0' + code;
    // A failed lookup is remembered too, as nullopt, so a missing code is searched for only once.
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    return known_.emplace(std::move(key), lookUp(alias, code, field)).first->second;
  }

 private:
  // Separates two cases for the callers: nullopt means there is no such row and the line is
  // usually dropped, while an empty string means the row exists but has no such field, and the
  // line stays.
  std::optional<std::string> lookUp(std::string_view alias, const std::string& code, const char* field) {
    Table* t = inv::optionalTable(session_, alias);
    if (t == nullptr) return std::nullopt;
    engine::TablePlace keep(*t);
    const auto rows = inv::findRows(*t, "code", code);
    if (rows.empty()) return std::nullopt;
    t->go(rows.front());
    return t->hasField(field) ? t->trimmed(field) : std::string();
  }

  Session& session_;
  // Each list builder makes its own Masters, so a name changed in a master table shows up the next
  // time the list is built.
  std::unordered_map<std::string, std::optional<std::string>> known_;
};

// Kinds 4 and 5 share a panel, and anything outside 2 to 5 gets the item panel. The numbers
// returned steer both the headings and the row layout in notePanel.
int panelOf(int kind) {
  switch (kind) {
    case 2: return 1;
    case 3: return 2;
    case 4:
    case 5: return 3;
    default: return 0;
  }
}

}  // namespace

// Kinds 1 to 5 pass unchanged; 0, 7 or a negative number is shown as kind 1.
int shownKind(int storedKind) { return storedKind >= 1 && storedKind <= 5 ? storedKind : 1; }

// Chooses headings and widths first, then fills the rows. The cells pushed for a panel must match
// its headings in number and order, so the two places have to be changed together.
NotePanelView notePanel(Session& session, const inv::DocumentContext& c, std::string_view unqIn, int kindIn,
                        int busstype, int qtyDecimals) {
  const int kind = shownKind(kindIn);
  const bool party = c.kind == inv::DocumentKind::SCR;
  const bool medical = busstype == 3;
  // A setting outside 0 to 5 is replaced by 5, not moved to the nearest limit: -1 also becomes 5.
  if (qtyDecimals < 0 || qtyDecimals > 5) qtyDecimals = 5;
  NotePanelView v;
  v.panel = panelOf(kind);
  switch (v.panel) {
    case 0:
      v.title = "Item Details";
      if (medical) {
        v.headings = {"Product", "Pack", "Batch", "Qty", "Fgo", "Unit", "MRP", "Rate", "Amount", "Disc", "Tax"};
        v.widths = "130,50,80,45,40,40,55,65,70,45,60";
      } else {
        v.headings = {"Make", "Model", "Qty", "Rate", "Disc.", "Amount", "TAX"};
        v.widths = "80,170,45,65,55,75,75";
      }
      break;
    case 1:
      v.title = "Discount Credit Note";
      v.headings = {"Make", "Model", "Qty", "Rate", "Discon", " Disc.Rate", " Amount"};
      v.widths = "80,170,45,65,50,70,75";
      break;
    case 2:
      v.title = "Rate Difference Amount";
      v.headings = {"Make", "Model", "Qty", "Old Rate", " Rate", "Amount"};
      v.widths = "80,190,45,70,70,80";
      break;
    default:
      v.title = "Other Credit Notes Details";
      if (party) {
        v.headings = {"Particular", "HSN CODE", "Amount"};
        v.widths = "340,110,100";
      } else {
        v.headings = {"Particular", "Amount"};
        v.widths = "450,100";
      }
      break;
  }
  const std::string unq = trimmed(unqIn);
  // A blank note key still returns the title, headings and widths, so an empty grid can be drawn.
  if (unq.empty()) return v;

  Masters m(session);
  Table& lines = inv::requiredTable(session, c.invfll);
  engine::TablePlace keep(lines);
  // Holds the sort text beside the cells, because the order depends on values such as the line key
  // that are not displayed.
  struct Row {
    std::string sort, key;
    Decimal qty;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  // Only the medical item panel shows decimals in quantities; elsewhere they are whole, so 2.4 is
  // shown as 2.
  const int qd = v.panel == 0 && medical ? qtyDecimals : 0;
  for (std::uint32_t r : inv::findRows(lines, "unq", unq)) {
    lines.go(r);
    const std::string key = lines.trimmed("eunq");
    // The rounded figure is also the one that goes into quantities and total, so the total agrees
    // with the quantities displayed.
    const Decimal qty = magnitude(storedOf(lines, "qty")).rounded(qd);
    const std::string amt = fixed(storedOf(lines, "amt"), 2), rate = fixed(storedOf(lines, "rate"), 2);
    // Other lines carry no product, so they need no master lookups and none is dropped. They sort
    // by line key and count as quantity zero.
    if (v.panel == 3) {
      if (party)
        rows.push_back({key, key, Decimal(), {fieldOf(lines, "desa"), fieldOf(lines, "shsncode"), amt}});
      else
        rows.push_back({key, key, Decimal(), {trimmed(fieldOf(lines, "desa") + " " + fieldOf(lines, "hsncode")), amt}});
      continue;
    }
    const std::string product = lines.trimmed("f_mprd");
    const auto name = m.field("prd", product);
    // A dropped line is missing from keys, quantities and total as well, not just from the grid.
    if (!name) continue;
    if (v.panel == 0 && medical) {
      const auto pack = m.field("mpack", fieldOf(lines, "f_mpack"));
      const auto unit = m.field("ucmas", fieldOf(lines, "f_ucmas"));
      const auto tax = m.field("stc", fieldOf(lines, "f_mstcat"));
      if (!pack || !unit || !tax) continue;
      // The make has no column in this panel and serves only the sort, so a missing one becomes an
      // empty text and does not drop the line.
      const std::string make = m.field("cmp", fieldOf(lines, "f_mcmpny")).value_or("");
      rows.push_back({make + "|" + *name + "|" + key, key, qty,
                      {*name, *pack, fieldOf(lines, "batch").substr(0, 12), fixed(qty, qd),
                       fixed(magnitude(storedOf(lines, "qtyf")), qd), *unit, fixed(storedOf(lines, "mrp"), 2),
                       fixed(storedOf(lines, "rate"), 5), amt, fixed(storedOf(lines, "tdisc"), 2), *tax}});
      continue;
    }
    const auto make = m.field("cmp", fieldOf(lines, "f_mcmpny"));
    if (!make) continue;
    // Orders by make, then product name, then line key, all as text: make A, product X and key 12
    // give "A|X|12". The key settles the order of equal products.
    const std::string sort = *make + "|" + *name + "|" + key;
    if (v.panel == 0) {
      const auto tax = m.field("stc", fieldOf(lines, "f_mstcat"));
      if (!tax) continue;
      // The party panel puts the product's HSN code after its name in the Model cell; a product
      // without one shows just the name.
      const std::string model = party ? *name + " " + m.field("prd", product, "hsncode").value_or("") : *name;
      rows.push_back({sort, key, qty,
                      {*make, trimmed(model), fixed(qty, 0), rate, fixed(storedOf(lines, "damt"), 2), amt, *tax}});
    } else if (v.panel == 1) {
      // On a discount line the rate column holds the price and oldrate the discount rate, as
      // saveMoneyLine stores them, which is why oldrate fills the Disc.Rate cell.
      rows.push_back({sort, key, qty,
                      {*make, *name, fixed(qty, 0), rate, fieldOf(lines, "discon").substr(0, 1),
                       fixed(storedOf(lines, "oldrate"), 2), amt}});
    } else {
      rows.push_back({sort, key, qty, {*make, *name, fixed(qty, 0), fixed(storedOf(lines, "oldrate"), 2), rate, amt}});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sort < b.sort; });
  // keys, quantities and rows stay parallel: the same index names the same line in all three, so
  // they are filled together after the sort.
  for (Row& r : rows) {
    v.keys.push_back(r.key);
    v.quantities.push_back(r.qty);
    v.total = v.total + r.qty;
    v.rows.push_back(std::move(r.cells));
  }
  return v;
}

std::vector<std::vector<std::string>> noteTaxRows(Session& session, const inv::DocumentContext& c,
                                                  std::string_view unqIn) {
  std::vector<std::vector<std::string>> out;
  const std::string unq = trimmed(unqIn);
  Table* summary = inv::optionalTable(session, c.invflh2);
  if (summary == nullptr || unq.empty()) return out;
  Masters m(session);
  engine::TablePlace keep(*summary);
  // The taxable amount sits in a different column for each book.
  const char* on = c.kind == inv::DocumentKind::SCR ? "tsale" : "tpur";
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  for (std::uint32_t r : inv::findRows(*summary, "unq", unq)) {
    summary->go(r);
    const std::string onText = fixed(storedOf(*summary, on), 2), tax = fixed(storedOf(*summary, "lstamt"), 2);
    const auto name = m.field("stc", summary->trimmed("f_mstcat"));
    // A summary row whose category is unknown is left out, so the rows returned may add up to less
    // than the stored summary.
    if (!name) continue;
    rows.push_back({*name, {*name, onText, tax}});
  }
  // Sorted by category name; rows of the same name keep the order in which they were found.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& r : rows) out.push_back(std::move(r.second));
  return out;
}

std::string NoteVoucher::shown() const {
  std::string s;
  // The separator depends on whether any text has been gathered yet. Blank cells at the start thus
  // add nothing, while one in the middle leaves two spaces: "A", "", "B" gives "A  B".
  for (const std::string& cell : cells) s += (s.empty() ? "" : " ") + cell;
  return s;
}

std::vector<NoteVoucher> noteVouchers(Session& session, const inv::DocumentContext& c) {
  Table& h = inv::requiredTable(session, c.invflh);
  engine::TablePlace keep(h);
  const bool party = c.kind == inv::DocumentKind::SCR;
  const std::string book = trimmed(c.bkcode21);
  const std::string branch = trimmed(session.globals().branchcode);
  Masters m(session);
  struct Entry {
    std::string date, number;
    Decimal slno;
    NoteVoucher v;
  };
  std::vector<Entry> entries;
  // The active order is set aside for the scan and put back after it. A return added in between
  // would leave the table without its order.
  const std::string order = h.order();
  h.setOrder("");
  // Each row read once; book and branch compared on their stored bytes.
  const int fBook = h.fieldIndex("f_mbook"), fBranch = h.fieldIndex("f_mbrnch");
  const bool hasPost = h.hasField("acpost"), hasSlno = h.hasField("slno"), hasBdate = h.hasField("bdate"),
             hasBillamt = h.hasField("billamt"), hasNetamt = h.hasField("netamt");
  auto stored = [](const engine::Record& r, bool has, const char* f) {
    return has ? Decimal::ofStored(r.text(f)) : Decimal();
  };
  // The book's rows are found in parts on threads of their own, then read
  // in record order on this thread (the masters' look-ups are the seat's).
  constexpr unsigned kParts = 8;
  // Each part appends only to its own vector, so the threads share no container and need no lock.
  std::vector<std::vector<std::uint32_t>> found(kParts);
  engine::query::scanRecords(h, kParts, [&](unsigned part, const engine::Record& r) {
    if (engine::trim(r.raw(fBook)) == book && engine::trim(r.raw(fBranch)) == branch) found[part].push_back(r.recno());
  });
  std::vector<std::uint32_t> recnos;
  for (const auto& part : found) recnos.insert(recnos.end(), part.begin(), part.end());
  // Run with a single part, unlike the scan above, because the callback changes entries and the
  // cache in Masters, neither of which is guarded.
  engine::query::visitRecords(h, recnos, 1, [&](unsigned, std::size_t, const engine::Record& r) {
    const auto name = m.field("mas", r.trimmed("f_mas"));
    // A note whose party is not in the master table does not appear in the list.
    if (!name) return;
    Entry e;
    e.date = r.trimmed("date");
    // Kept untrimmed for the sort below, so any padding in the stored number takes part in the
    // comparison; the cells show it trimmed.
    e.number = r.text("bn");
    e.v.unq = r.trimmed("unq");
    e.v.posted = hasPost && r.logical("acpost");
    if (party) {
      e.v.cells = {c8toc(e.date), trimmed(e.number), *name, fixed(stored(r, hasNetamt, "netamt"), 2)};
    } else {
      // Only the supplier list reads and shows the serial number. It displays bdate, yet the sort
      // goes by date, so the visible dates need not run in order.
      e.slno = stored(r, hasSlno, "slno");
      const std::string bdate = hasBdate ? r.trimmed("bdate") : std::string();
      e.v.cells = {fixedWidth(e.slno.toNumber(), 4), bdate.empty() ? std::string() : c8toc(bdate), trimmed(e.number),
                   *name, fixed(stored(r, hasBillamt, "billamt"), 2)};
    }
    // Amounts right-aligned in 12 places, as the list's box shows them.
    std::string& amount = e.v.cells.back();
    // "1250.00" has 7 characters and gets 5 blanks in front; a text of 12 or more is left as it
    // is.
    if (amount.size() < 12) amount.insert(0, 12 - amount.size(), ' ');
    entries.push_back(std::move(e));
  });
  h.setOrder(order);
  // Dates compare as stored text. Within a day, party notes follow their number as text and
  // supplier notes their serial number by value; remaining ties keep record order.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.date != b.date) return a.date < b.date;
    return party ? a.number < b.number : a.slno < b.slno;
  });
  std::vector<NoteVoucher> out;
  out.reserve(entries.size());
  for (Entry& e : entries) out.push_back(std::move(e.v));
  return out;
}

NoteBrowserLayout noteBrowserLayout(inv::DocumentKind book) {
  if (!inv::isNoteKind(book)) throw std::invalid_argument("not a note book: " + std::string(inv::kindCode(book)));
  NoteBrowserLayout l;
  const bool party = book == inv::DocumentKind::SCR;
  l.heading = party ? "CREDIT NOTE TO PARTY" : "CREDIT NOTE FROM SUPPLIER";
  l.numberCaption = party ? "C.M. No." : "C.N. No.";
  // The five captions stand in the order of note kinds 1 to 5, and only the first differs between
  // the books.
  l.kindCaptions = {party ? "Sales Return (CR)" : "Purchase Ret. (CR)", "Discount (CR)", "Rate Diff (CR)",
                    "Other (CR)", "Dr.Note"};
  l.partyExtras = party;
  l.salesFooter = party;
  l.printable = party;
  return l;
}

// Party notes show their stored number as text; the other book shows its serial number, rounded to
// a whole and set in 5 places, where the list uses 4.
std::string shownNoteNumber(inv::DocumentKind book, std::string_view bn, const Decimal& slno) {
  if (book == inv::DocumentKind::SCR) return trimmed(bn);
  return fixedWidth(slno.rounded(0).toNumber(), 5);
}

// Uses the same era test as noteTaxCategories, so the label agrees with the categories offered for
// that date.
std::string taxLabel(Session& session, std::string_view noteDate) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  return inv::isGstEra(g.GSTAPPLY, g.GSTDATE, noteDate) ? "G.S.T." : "V.A.T.";
}

}  // namespace orv::programs::notes
