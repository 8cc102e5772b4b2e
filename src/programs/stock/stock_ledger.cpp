/*
 * Builds the ledger of one product in one pack as rows in memory, then prints it as a workbook.
 * LedgerRun settles the scope, takes the measure from the product master, loads the unit
 * conversions, scans each open source table into Line records and sorts them; build folds the
 * opening lines into a first row and carries a running balance through the others. The measure and
 * the serial flag have to be known before the scan, and lines_ has to stay unchanged while build
 * holds pointers into it. The printer reads only the finished StockLedger, picking columns by
 * layout and figures by row kind.
 */
#include "programs/stock/stock_ledger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/unit_conversion.h"
#include "programs/stock/stock_movement.h"
#include "programs/stock/stock_units.h"

namespace orv::programs::stock {
namespace {

using engine::Record;
using engine::Table;

// Which table a line came from, in the order rows of one date run: the
// inward side first, then the outward side.
enum Source : int {
  // The numbers are the sort key within a date, and inwardSource splits the two sides at
  // kServiceReceipts, so a new inward source must be numbered no higher than that one.
  kPurchaseLines, kServiceReceipts,                          // inward
  kSalesLines, kProductionIssues, kChallansOut, kJobCards,   // outward
};
bool inwardSource(int s) { return s <= kServiceReceipts; }
// An alias not named here counts as a job card, that is as outward, so a new entry among the stock
// sources needs its own test.
int sourceOf(std::string_view alias) {
  if (alias == "tpurl") return kPurchaseLines;
  if (alias == "tsrvl") return kServiceReceipts;
  if (alias == "twsll") return kSalesLines;
  if (alias == "tsopl") return kProductionIssues;
  if (alias == "topenl") return kChallansOut;
  return kJobCards;
}

// One line of the product, as gathered from its table.
struct Line {
  // The number is for sorting and for the period test; dateText keeps the stored text, which the
  // row shows.
  std::int32_t date = 0;
  bool opening = false;  // counts in the opening, whatever its date (the rule's)
  int source = 0;
  std::uint32_t recno = 0;
  std::string dateText, book, ttype, bn, party, unq, batchCode, sbe, pack, unit;
  std::int64_t qty = 0;     // qty + qtyf - sqty, hundred-thousandths, as stored
  // Signed as stored; classify takes the magnitude for every kind but a sale.
  std::int64_t weight = 0;  // hundred-thousandths
  std::int64_t amount = 0;  // the measured amount field, hundred-thousandths
};

// Field positions of one line table, looked up once so that the scan does no name lookups. A
// negative position means the table lacks the field, and rawOf then gives empty text for it.
struct Columns {
  int date, ttype, product, pack, branch, book, bill, qty, qtyf, sqty, unit, weight, amount, bn, party, party2,
      unq, batch, sbe;
  Columns(const Table& t, const char* amountField)
      : date(t.fieldIndex("date")),
        ttype(t.fieldIndex("ttype")),
        product(t.fieldIndex("f_mprd")),
        pack(t.fieldIndex("f_mpack")),
        branch(t.fieldIndex("f_mbrnch")),
        book(t.fieldIndex("f_mbook")),
        bill(t.fieldIndex("bill")),
        qty(t.fieldIndex("qty")),
        qtyf(t.fieldIndex("qtyf")),
        sqty(t.fieldIndex("sqty")),
        unit(t.fieldIndex("f_ucmas")),
        weight(t.fieldIndex("weight")),
        amount(t.fieldIndex(amountField)),
        bn(t.fieldIndex("bn")),
        party(t.fieldIndex("f_mas")),
        party2(t.fieldIndex("f_mas2")),
        unq(t.fieldIndex("unq")),
        batch(t.fieldIndex("f_mbatch")),
        sbe(t.fieldIndex("sbe")) {}
};

// Changes the letters a to z only, whatever the locale; other bytes pass through as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upperText(std::string_view v) {
  std::string s(v);
  for (char& c : s) c = upper(c);
  return s;
}
// Returns a view, so whatever a Line keeps beyond the callback is copied into its own strings.
std::string_view rawOf(const Record& r, int column) { return column < 0 ? std::string_view() : r.raw(column); }
std::string_view trimmedOf(const Record& r, int column) { return units::trimBlanks(rawOf(r, column)); }
// True for T or Y in either case; a blank, an F or a missing field is false.
bool logicalOf(const Record& r, int column) {
  const std::string_view v = rawOf(r, column);
  return !v.empty() && (upper(v[0]) == 'T' || upper(v[0]) == 'Y');
}
// Expects an upper-cased book code; an empty one is not an outward book.
bool outBook(std::string_view book) { return !book.empty() && book[0] == 'S'; }

// How a line moves the balance: up (+1) or down (-1).
int effectOf(LedgerKind k) {
  // Kinds not listed here lower the balance, so a new inward kind must be added to these cases.
  switch (k) {
    case LedgerKind::Opening: case LedgerKind::Purchase: case LedgerKind::StockIn: case LedgerKind::RentReceived:
      return 1;
    default:
      return -1;
  }
}

std::int64_t absolute(std::int64_t v) { return v < 0 ? -v : v; }

// Serves one ledger per object, since lines_ and linesRead_ only grow. The scope is held by
// reference and must outlive the run.
class LedgerRun {
 public:
  LedgerRun(Session& session, const StockLedgerScope& scope) : session_(session), scope_(scope) {}

  StockLedger run() {
    StockLedger out;
    product_ = std::string(units::trimBlanks(scope_.product));
    pack_ = std::string(units::trimBlanks(scope_.pack));
    branch_ = std::string(units::trimBlanks(scope_.branchCode));
    // A blank branch stands for "000000" here and in branchPasses, so lines stored with either
    // form belong to the same branch.
    if (branch_.empty()) branch_ = "000000";
    from_ = units::dateNumber(scope_.from);
    to_ = units::dateNumber(scope_.to);
    // Has to come before gather: the scan picks its amount field by the measure, and the same
    // master read sets serialKept_, which lineMovesStock is given.
    out.measure = measure_ = measureOf();
    units_.read(session_, product_);
    // The chosen pack fixes one notation for the whole ledger, so the figures of all rows can be
    // compared. It is taken after units_ has read the product's units.
    notation_ = units_.basis(product_, pack_, kBaseUnitCode);
    gather();
    out.linesRead = linesRead_;
    build(out);
    return out;
  }

 private:
  // Stays at Quantity when the product master is not open or holds no such code. As a side effect
  // it sets serialKept_.
  LedgerMeasure measureOf() {
    Table* prd = session_.workspace().byAlias("prd");
    if (prd == nullptr) return LedgerMeasure::Quantity;
    const int code = prd->fieldIndex("code"), serv = prd->fieldIndex("servprd"), etop = prd->fieldIndex("etop"),
              lotwise = prd->fieldIndex("lotwise");
    LedgerMeasure m = LedgerMeasure::Quantity;
    bool found = false;
    // One thread only, because the callback writes shared variables without a lock. The scan runs
    // on after a match, and `found` makes the first matching record the one that counts.
    engine::query::scanRecords(*prd, 1, [&](unsigned, const Record& r) {
      if (found || trimmedOf(r, code) != product_) return;
      found = true;
      serialKept_ = lotwise >= 0 && logicalOf(r, lotwise);
      if (logicalOf(r, serv)) m = LedgerMeasure::Amount;
      else if (logicalOf(r, etop)) m = LedgerMeasure::EAmount;
    });
    return m;
  }

  bool branchPasses(std::string_view branch) const {
    if (scope_.branchWise != 1) return true;
    if (branch.empty()) branch = "000000";
    return branch == branch_;
  }

  // Every source table in turn, the product's lines that pass its filter.
  void gather() {
    // A source table that is not open adds no lines and does not stop the ledger.
    for (const StockSource& source : kStockSources)
      if (Table* t = session_.workspace().byAlias(source.alias)) scan(*t, source);
    // By date; a date's lines in the order of the sides and their tables,
    // one table's in record order.
    std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
      // The parts of the threads are joined in thread order, so the record number is needed as the
      // last key; it keeps the running balance of each row the same however the table was split.
      if (a.date != b.date) return a.date < b.date;
      if (a.source != b.source) return a.source < b.source;
      return a.recno < b.recno;
    });
  }

  void scan(Table& t, const StockSource& stockSource) {
    const char* amountField = measure_ == LedgerMeasure::EAmount ? "eamt" : "amt";
    const Columns c(t, amountField);
    // Without a product field no row of the table can be matched, so the whole table is passed
    // over.
    if (c.product < 0) return;
    const int source = sourceOf(stockSource.alias);
    // hardware_concurrency may return 0 when the count is not known; the clamp turns 0 into 1 and
    // 16 into 8.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Each thread writes only to its own slot, `parts[p]` and `read[p]`, so no lock is needed. The
    // slots are joined after the scan.
    std::vector<std::vector<Line>> parts(threads);
    std::vector<long> read(threads, 0);
    engine::query::scanRecords(t, threads, [&](unsigned p, const Record& r) {
      // The product first: nearly every row stops here.
      if (units::trimBlanks(r.raw(c.product)) != product_) return;
      // Counted before the other tests, so linesRead also covers the product's lines of other
      // packs, branches, parties and dates.
      ++read[p];
      const std::string_view ttype = trimmedOf(r, c.ttype);
      // figureOf and classify compare the book with capital letters, so it is put in capitals once
      // here.
      const std::string book = upperText(trimmedOf(r, c.book));
      // What moves and when: the rule the stock summary counts by.
      if (!lineMovesStock(stockSource, book, ttype, logicalOf(r, c.bill), serialKept_)) return;
      if (trimmedOf(r, c.pack) != pack_) return;
      if (!branchPasses(trimmedOf(r, c.branch))) return;
      const std::string_view party = trimmedOf(r, c.party);
      if (!codeMatches(scope_.party, party)) return;
      Line l;
      l.dateText = std::string(trimmedOf(r, c.date));
      l.date = units::dateNumber(l.dateText);
      const StockTime time = stockTimeOf(book, l.date, from_, to_);
      if (time == StockTime::None) return;
      // build goes by this flag and not by the date, so an opening line may stand anywhere in the
      // date order.
      l.opening = time == StockTime::Opening;
      l.source = source;
      l.recno = r.recno();
      l.book = book;
      l.ttype = upperText(ttype);
      l.bn = std::string(rawOf(r, c.bn));
      l.party = std::string(party);
      l.unq = std::string(trimmedOf(r, c.unq));
      l.batchCode = std::string(trimmedOf(r, c.batch));
      // For business type 5 the mark P then replaces the stored one on purchase lines, so the test
      // for A in figureOf cannot take them; in the amount modes such a line keeps its sign unless
      // its book is in the list of magnitudes.
      l.sbe = upperText(trimmedOf(r, c.sbe));
      // With business type 5 the purchase-side lines are marked as such.
      if (scope_.busstype == 5 && source == kPurchaseLines) l.sbe = "P";
      l.pack = std::string(trimmedOf(r, c.pack));
      l.unit = std::string(trimmedOf(r, c.unit));
      // Whole-number arithmetic in hundred-thousandths: qty 10, qtyf 2 and sqty 3 give 1000000 +
      // 200000 - 300000 = 900000, which is 9.
      l.qty = units::fixed(rawOf(r, c.qty)) + units::fixed(rawOf(r, c.qtyf)) - units::fixed(rawOf(r, c.sqty));
      l.weight = units::fixed(rawOf(r, c.weight));
      l.amount = units::fixed(rawOf(r, c.amount));
      parts[p].push_back(std::move(l));
    });
    for (unsigned p = 0; p < threads; ++p) {
      linesRead_ += read[p];
      for (Line& l : parts[p]) lines_.push_back(std::move(l));
    }
  }

  // The line's figure in the ledger's measure, signed as stored: in the
  // quantity mode its effect on the stock (the rule's), in the amount modes
  // its amount, some books' by magnitude.
  std::int64_t figureOf(const Line& l) {
    // In the amount modes an outward line keeps its stored sign. An inward one loses it for the
    // listed books or the mark A: a PCR line of -250 becomes 250, and classify then lets it lower
    // the balance as a stock-out row.
    if (measure_ != LedgerMeasure::Quantity) {
      static const char* const kAbsolute[] = {"PRI", "PTI", "PCI", "PGI", "PCR", "PPR"};
      if (!inwardSource(l.source)) return l.amount;
      for (const char* b : kAbsolute)
        if (l.book == b) return absolute(l.amount);
      return l.sbe == "A" ? absolute(l.amount) : l.amount;
    }
    const std::string pack = l.pack.empty() ? pack_ : l.pack;
    // The line's own unit decides how many minor units its quantity makes; the result is above
    // zero when the line raises the stock.
    return stockEffect(l.book, units_.minor(product_, pack, l.unit, l.qty));
  }

  // `figure` is meant in the direction of `kind`: the change of the balance is effectOf(kind)
  // times it, which build works out.
  struct Classified {
    LedgerKind kind;
    std::string bn;
    std::int64_t figure, weight;
  };

  static std::string trimmedBn(const Line& l) { return std::string(units::trimBlanks(l.bn)); }

  // The row rules: the first that takes the line. In the quantity mode a
  // row shows the line's effect in its kind's direction (a stock-out row of
  // a return stored negative shows it positive), so every row moves the
  // balance by the rule's effect; in the amount modes some kinds show the
  // amount's magnitude.
  void classify(const Line& l, std::int64_t figure, Classified& c) {
    const std::string& b = l.book;
    const bool typeR = l.ttype == "R";
    c.bn = trimmedBn(l);
    c.weight = absolute(l.weight);
    // Matters in the amount modes only; in the quantity mode the sign comes from the effect.
    bool magnitude = false;
    if (inwardSource(l.source)) {
      const bool purchaseBook = (b.size() >= 2 && b[0] == 'P' && ((b[1] >= '0' && b[1] <= '8') || b[1] == 'U')) ||
                                b == "POS" || b == "POB";
      // Books P0 to P8, PU, POS and POB are purchases unless the line is of type R. Such a line
      // falls to the stock-out test further down, while a PRP, PTR, WCR or PJC line of type R is
      // taken before that test.
      if (purchaseBook && !typeR) {
        c.kind = LedgerKind::Purchase;
      } else if (b == "PRP" || b == "PTR" || b == "WCR") {
        c.kind = LedgerKind::StockIn;
        if (b == "WCR") c.bn = "WR/" + trimmedBn(l);
      } else if (b == "PJC") {
        c.kind = LedgerKind::RentReceived;
      } else if (b == "PTI" || b == "PRI" || b == "PGI" || b == "PCR" || typeR) {
        c.kind = LedgerKind::StockOut;
        magnitude = true;
      } else {
        // What no rule has taken goes by the first letter of its book: P9 becomes stock in, a book
        // beginning with S stock out.
        c.kind = outBook(b) ? LedgerKind::StockOut : LedgerKind::StockIn;
      }
    } else {
      const bool saleBook = b.size() >= 2 && b[0] == 'S' && ((b[1] >= '0' && b[1] <= '7') || b[1] == 'L');
      // Books S0 to S7 and SL are sales only with a blank type. One of type R goes on to the
      // return rule, one of type G to the gift rule.
      if (saleBook && l.ttype.empty()) {
        c.kind = LedgerKind::Sale;
        // A sale keeps the sign of its weight, so a stored weight of -5 raises the weight balance
        // by 5.
        c.weight = l.weight;
        c.bn = seriesOf(b) + "/" + saleNumber(l.bn);
      } else if (b == "SRI") {
        // Tested before type R, so a line of this book stays a rent issue whatever its type.
        c.kind = LedgerKind::RentIssue;
        magnitude = true;
        c.bn = "RI/" + trimmedBn(l);
      } else if (typeR) {
        // A return on the outward side shows in the purchase column, which raises the balance.
        c.kind = LedgerKind::Purchase;
        magnitude = true;
        c.bn = "SR/" + trimmedBn(l);
      } else if (b == "STI") {
        c.kind = LedgerKind::StockOut;
      } else if (l.ttype == "G") {
        c.kind = LedgerKind::Gift;
      } else {
        c.kind = outBook(b) ? LedgerKind::StockOut : LedgerKind::StockIn;
      }
    }
    // The direction is applied here and once more in build, so it cancels out: an effect of -5 on
    // a sale shows 5 and moves the balance by -5, and an effect of +2 on a sale shows -2 and moves
    // it by +2.
    if (measure_ == LedgerMeasure::Quantity) c.figure = effectOf(c.kind) * figure;
    else c.figure = magnitude ? absolute(figure) : figure;
  }

  // The bill number of a sale: five characters, right-aligned, or the whole
  // number when it is longer.
  static std::string saleNumber(std::string_view bn) {
    // "42" becomes three blanks and 42; a number of five or more characters is returned as it is.
    const std::string_view t = units::trimBlanks(bn);
    if (t.size() >= 5) return std::string(t);
    return std::string(5 - t.size(), ' ') + std::string(t);
  }

  std::string seriesOf(const std::string& book) {
    if (series_.empty()) {
      // The blank entry goes in first so that the map is no longer empty even when `bk` is not
      // open or has no rows; the table is then read at most once. It also gives a blank book a
      // blank series.
      series_.emplace("", "");
      if (Table* bk = session_.workspace().byAlias("bk")) {
        const int code = bk->fieldIndex("code"), series = bk->fieldIndex("series");
        engine::query::scanRecords(*bk, 1, [&](unsigned, const Record& r) {
          series_.emplace(upperText(trimmedOf(r, code)), std::string(trimmedOf(r, series)));
        });
      }
    }
    auto it = series_.find(book);
    // A book without a series gives empty text, so its sale number begins with the slash.
    return it == series_.end() ? std::string() : it->second;
  }

  // Code -> two texts of a master, read once, for the codes asked.
  using Names = std::unordered_map<std::string, std::pair<std::string, std::string>>;
  // Keeps only the codes asked for, and the first record of a repeated code. When the table is not
  // open the map is empty and the rows go without these texts. One thread is used because the map
  // is filled without a lock.
  Names namesOf(const char* alias, const char* first, const char* second, const std::vector<std::string>& codes) {
    Names out;
    Table* t = session_.workspace().byAlias(alias);
    if (t == nullptr || codes.empty()) return out;
    std::unordered_map<std::string, bool> wanted;
    for (const std::string& c : codes) wanted.emplace(c, true);
    const int code = t->fieldIndex("code"), a = t->fieldIndex(first), b = second ? t->fieldIndex(second) : -1;
    engine::query::scanRecords(*t, 1, [&](unsigned, const Record& r) {
      const std::string c(trimmedOf(r, code));
      if (!wanted.count(c) || out.count(c)) return;
      out.emplace(c, std::make_pair(std::string(trimmedOf(r, a)), std::string(trimmedOf(r, b))));
    });
    return out;
  }

  // Gives one count in three forms. In the amount modes nothing is converted, so the notation
  // equals the plain figure: 2500000 is 25.
  StockFigure figure(std::int64_t minor, std::int64_t weight) const {
    const Decimal notation = measure_ == LedgerMeasure::Quantity ? units::notationOf(notation_, minor)
                                                                 : Decimal(minor, units::kQtyDecimals);
    return {notation, Decimal(minor, units::kQtyDecimals), Decimal(weight, units::kQtyDecimals)};
  }

  void build(StockLedger& out) {
    // Points into lines_, so no line may be added, moved or sorted until the rows are made.
    struct Moved {
      const Line* line;
      Classified c;
    };
    std::int64_t openMinor = 0, openWeight = 0;
    std::vector<Moved> moved;
    std::vector<std::string> parties, batches;
    // The first pass classifies the lines and collects the party and batch codes, so that each
    // master is read once for all rows; the second pass writes the rows.
    for (const Line& l : lines_) {
      Classified c;
      classify(l, figureOf(l), c);
      const int sign = effectOf(c.kind);
      if (l.opening) {
        // Opening lines get no row of their own: a purchase of 10 and a sale of 4 before the
        // period leave an opening of 6.
        openMinor += sign * c.figure;
        openWeight += sign * c.weight;
        continue;
      }
      parties.push_back(l.party);
      if (!l.batchCode.empty()) batches.push_back(l.batchCode);
      moved.push_back({&l, std::move(c)});
    }
    const Names partyNames = namesOf("mas", "name", "code", parties);
    const Names batchTexts = namesOf("BATCH", "batch", "rsn", batches);

    std::array<std::int64_t, kLedgerKinds> minorSum{}, weightSum{};
    StockLedgerRow opening;
    opening.date = scope_.from;
    opening.bn = "Opening...";
    opening.kind = LedgerKind::Opening;
    opening.figure = figure(openMinor, openWeight);
    opening.balance = opening.figure;
    // Slot 0 is LedgerKind::Opening, so the total row shows the opening balance in the opening
    // column.
    minorSum[0] = openMinor;
    weightSum[0] = openWeight;
    out.rows.push_back(opening);
    std::int64_t balance = openMinor, weightBalance = openWeight;
    for (const Moved& m : moved) {
      const Line& l = *m.line;
      StockLedgerRow row;
      row.date = l.dateText;
      row.bn = m.c.bn;
      row.kind = m.c.kind;
      row.book = l.book;
      row.figure = figure(m.c.figure, m.c.weight);
      const int sign = effectOf(m.c.kind);
      // With an opening of 6, a purchase of 3 gives 9 and a sale of 5 then gives 4.
      balance += sign * m.c.figure;
      weightBalance += sign * m.c.weight;
      // Converted from the running minor count, because stock notation does not carry: at 12
      // pieces a box, 1.08 and 1.06 are 20 and 18 pieces, which make 3.02 and not 2.14.
      row.balance = figure(balance, weightBalance);
      minorSum[static_cast<std::size_t>(m.c.kind)] += m.c.figure;
      weightSum[static_cast<std::size_t>(m.c.kind)] += m.c.weight;
      row.unq = l.book + l.unq;
      if (auto p = partyNames.find(l.party); p != partyNames.end()) {
        row.partyName = p->second.first;
        row.party = p->second.second;
      }
      // The text for a line with no batch code, or with one the batch table does not hold.
      row.batch = " RSN:";
      if (auto b = batchTexts.find(l.batchCode); b != batchTexts.end())
        row.batch = b->second.first + " RSN:" + b->second.second;
      out.rows.push_back(std::move(row));
    }
    for (int k = 0; k < kLedgerKinds; ++k)
      out.totals[static_cast<std::size_t>(k)] =
          figure(minorSum[static_cast<std::size_t>(k)], weightSum[static_cast<std::size_t>(k)]);
    // The opening row is pushed first, so there is a last row even when no line falls in the
    // period.
    out.closing = out.rows.back().balance;
  }

  Session& session_;
  const StockLedgerScope& scope_;
  std::string product_, pack_, branch_;
  bool serialKept_ = false;  // the product is kept per serial
  std::int32_t from_ = 0, to_ = 0;
  LedgerMeasure measure_ = LedgerMeasure::Quantity;
  units::ProductUnits units_;
  ConversionBasis notation_;
  std::vector<Line> lines_;
  long linesRead_ = 0;
  std::map<std::string, std::string> series_;
};

}  // namespace

bool codeMatches(std::string_view wanted, std::string_view stored) {
  wanted = units::trimBlanks(wanted);
  return wanted.empty() || wanted == units::trimBlanks(stored);
}

StockLedger smstklgr(Session& session, const StockLedgerScope& scope) { return LedgerRun(session, scope).run(); }

}  // namespace orv::programs::stock

namespace orv::programs::stock {

LedgerLayout ledgerLayoutOf(int busstype) {
  if (busstype == 2) return LedgerLayout::QuantityWeight;
  if (busstype == 5) return LedgerLayout::ServiceCentre;
  return LedgerLayout::Standard;
}

LedgerStyles ledgerStyles(int stkrptdeci, LedgerLayout layout) {
  if (stkrptdeci >= 5) return {"No_Cell13", "No_Colh8-B"};
  if (stkrptdeci == 4) return {"No_Cell6A", "No_Colh7-B"};
  if (layout == LedgerLayout::ServiceCentre) return {"No_Cell1", "No_Colh1"};
  return {"No_Cell11", "No_Colh2-B"};
}

namespace {

using engine::Value;

// One column of a layout: its heading, width and what a row and the total
// row show in it.
struct LedgerColumn {
  // A null heading is replaced by the supplier heading when the report is printed.
  const char* heading;
  double width;
  enum What { Date, Bn, Figure, Weight, Closing, ClosingWeight, Party, Zero } what;
  // Read for Figure and Weight columns only, where it names the row kind that fills the column.
  LedgerKind kind = LedgerKind::Opening;
};

std::string supplierHeading() {
  std::string s = "SUPPLIER";
  s.resize(29, ' ');
  return s;
}

// The printer styles the third to the last but one column as numbers, so each layout must begin
// with two text columns and end with the party. A kind without a column, such as Gift, still moves
// the closing stock: its row shows zeros and a changed balance.
std::vector<LedgerColumn> columnsOf(LedgerLayout layout) {
  using C = LedgerColumn;
  using K = LedgerKind;
  switch (layout) {
    case LedgerLayout::ServiceCentre:
      return {{"DATE   ", 55, C::Date},
              {"INVOICE ", 55, C::Bn},
              {"Op. Bal ", 55, C::Figure, K::Opening},
              {"Purchase", 55, C::Figure, K::Purchase},
              {"Stk In", 55, C::Figure, K::StockIn},
              {"Rent Rece.", 55, C::Figure, K::RentReceived},
              {"Warrenty Rece.", 55, C::Zero},
              {"Sales", 55, C::Figure, K::Sale},
              {"Stk Out", 55, C::Figure, K::StockOut},
              {"Rent Issue", 55, C::Figure, K::RentIssue},
              {"Warrenty Issue", 55, C::Zero},
              {"Cl.Stock", 55, C::Closing},
              {nullptr, 120, C::Party}};
    case LedgerLayout::QuantityWeight:
      return {{"DATE   ", 55, C::Date},
              {"INVOICE ", 50, C::Bn},
              {"Op. Bal Qty", 50, C::Figure, K::Opening},
              {"Op. Bal Wt", 50, C::Weight, K::Opening},
              {"Purchase Qty", 50, C::Figure, K::Purchase},
              {"Purchase Wt", 50, C::Weight, K::Purchase},
              {"Stk In Qty", 50, C::Figure, K::StockIn},
              {"Stk In Wt", 50, C::Weight, K::StockIn},
              {"Sales Qty", 50, C::Figure, K::Sale},
              {"Sales Wt", 50, C::Weight, K::Sale},
              {"Stk Out Qty", 50, C::Figure, K::StockOut},
              {"Stk Out Wt", 50, C::Weight, K::StockOut},
              {"Cl.Stock Qty", 50, C::Closing},
              {"Cl.Stock Wt", 50, C::ClosingWeight},
              {nullptr, 100, C::Party}};
    case LedgerLayout::Standard:
      break;
  }
  return {{"DATE   ", 55, C::Date},
          {"INVOICE ", 55, C::Bn},
          {"Op. Bal ", 50, C::Figure, K::Opening},
          {"Purchase", 50, C::Figure, K::Purchase},
          {"Stk In", 50, C::Figure, K::StockIn},
          {"Sales", 50, C::Figure, K::Sale},
          {"Stk Out", 50, C::Figure, K::StockOut},
          {"Cl.Stock", 50, C::Closing},
          {nullptr, 120, C::Party}};
}

Value numberOf(const Decimal& d) { return Value(d.toNumber()); }

}  // namespace

void printStockLedger(report::xmlobj& x, const StockLedger& ledger, const StockLedgerPrint& print) {
  const LedgerLayout layout = ledgerLayoutOf(print.busstype);
  const std::vector<LedgerColumn> columns = columnsOf(layout);
  const LedgerStyles styles = ledgerStyles(print.stkrptdeci, layout);
  const long n = static_cast<long>(columns.size());
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = layout == LedgerLayout::Standard ? "Portrait" : "Landscape";
  x.pagelmt = layout == LedgerLayout::Standard ? 52 : 33;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.ar = 7;
  // The headings, widths and titles are filled after this call and before pg_head.
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (long c = 1; c <= n; ++c) {
    // The writer counts columns from 1, the vector from 0.
    const LedgerColumn& col = columns[static_cast<std::size_t>(c - 1)];
    r.colhdng1[c] = col.heading ? col.heading : supplierHeading();
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(col.width);
  }
  r.hdng = "Stock Ledger";
  if (!print.branchName.empty()) r.hdng += " (" + std::string(engine::trim(print.branchName)) + ")";
  r.hdng1 = "Product : " + std::string(engine::trim(print.productName)) + "  (" +
            std::string(engine::trim(print.packName)) + ")";
  x.pg_head();

  // `row` may be null only when `total` is true; each case reads it only for an ordinary row. Both
  // row arrays are cleared first so that no cell of the previous line stays.
  auto put = [&](const StockLedgerRow* row, bool total) {
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    for (long c = 1; c <= n; ++c) {
      const LedgerColumn& col = columns[static_cast<std::size_t>(c - 1)];
      const std::size_t k = static_cast<std::size_t>(col.kind);
      Value v;
      switch (col.what) {
        case LedgerColumn::Date:
          v = total ? Value("Total:") : Value(c8toc(row->date));
          break;
        case LedgerColumn::Bn:
          v = total ? Value("") : Value(row->bn);
          break;
        case LedgerColumn::Figure:
          if (total) v = numberOf(ledger.totals[k].notation);
          else v = numberOf(row->kind == col.kind ? row->figure.notation : Decimal());
          break;
        case LedgerColumn::Weight:
          if (total) v = numberOf(ledger.totals[k].weight);
          else v = numberOf(row->kind == col.kind ? row->figure.weight : Decimal());
          break;
        case LedgerColumn::Closing:
          v = numberOf(total ? ledger.closing.notation : row->balance.notation);
          break;
        case LedgerColumn::ClosingWeight:
          v = numberOf(total ? ledger.closing.weight : row->balance.weight);
          break;
        case LedgerColumn::Party:
          v = total ? Value("") : Value(row->partyName);
          break;
        case LedgerColumn::Zero:
          v = Value(0.0);
          break;
      }
      r.xmlrow1[c] = v;
      // The numeric columns: the third to the last but one.
      if (c >= 3 && c < n) r.xmlrows1[c] = total ? styles.total : styles.row;
    }
    r.nolnprint = 1;
    if (total) {
      r.colhdngs1.clear();
      // With the nine standard columns this styles 3 to 8, from the opening balance to the closing
      // stock.
      for (long c = 3; c < n; ++c) r.colhdngs1[c] = styles.total;
      x.pg_ftline();
    } else {
      x.pg_line();
    }
  };
  for (const StockLedgerRow& row : ledger.rows) put(&row, false);
  put(nullptr, true);
}

}  // namespace orv::programs::stock
