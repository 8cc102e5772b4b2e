#include "lib/stock_effect.h"

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/query.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "engine/unit.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "lib/session.h"
#include "lib/unit_conversion.h"
#include "lib/values.h"

namespace orv {

namespace {

using engine::Table;
using engine::Value;

Table& required(Session& s, std::string_view alias) {
  Table* t = s.workspace().byAlias(alias);
  if (t == nullptr)
    throw std::logic_error("stock effect: table alias \"" + std::string(alias) + "\" is not open");
  t->setFilter({});
  return *t;
}

Table* optionalTable(Session& s, std::string_view alias) {
  Table* t = s.workspace().byAlias(alias);
  if (t != nullptr) t->setFilter({});
  return t;
}

std::string upper(std::string_view text) { return engine::upperAscii(engine::trim(text)); }
std::string prefix2(const std::string& book) { return upper(book).substr(0, 2); }
bool out(const std::string& book) { return upper(book).rfind('S', 0) == 0; }
bool oneOf(const std::string& p, std::initializer_list<const char*> set) {
  for (const char* s : set)
    if (p == s) return true;
  return false;
}

// A document line as the effects read it.
struct Line {
  std::uint32_t recno = 0;
  std::string eunq, unq, book, product, pack, unit, batch, branch;
  bool bill = false;
  double qty = 0, qtyf = 0, weight = 0;
};

Line readLine(const engine::Record& r) {
  const Table& t = r.table();
  Line l;
  l.recno = r.recno();
  l.eunq = r.trimmed("eunq");
  l.unq = t.hasField("unq") ? r.trimmed("unq") : "";
  l.book = t.hasField("f_mbook") ? r.trimmed("f_mbook") : "";
  l.product = t.hasField("f_mprd") ? r.trimmed("f_mprd") : "";
  l.pack = t.hasField("f_mpack") ? r.trimmed("f_mpack") : "";
  l.unit = t.hasField("f_ucmas") ? r.trimmed("f_ucmas") : "";
  l.batch = t.hasField("f_mbatch") ? r.trimmed("f_mbatch") : "";
  l.branch = t.hasField("f_mbrnch") ? r.trimmed("f_mbrnch") : "";
  l.bill = t.hasField("bill") && r.logical("bill");
  l.qty = r.number("qty");
  l.qtyf = t.hasField("qtyf") ? r.number("qtyf") : 0;
  l.weight = t.hasField("weight") ? r.number("weight") : 0;
  return l;
}

std::optional<Line> findLine(Table& lines, std::string_view key) {
  rows::orderBy(lines, "eunq");
  if (!rows::find(lines, {{"eunq", key}}, "eunq")) return std::nullopt;
  return readLine(lines.record());
}

// One planned write: the fields of a row (recno 0: a row to append).
struct Write {
  Table* table = nullptr;
  std::uint32_t recno = 0;
  std::vector<std::pair<std::string, Value>> values;
};

// New figures planned for rows of one table, keyed by the row's identity;
// each starts from the row as read under the lock and collects every change
// of the call before anything is written.
struct Figures {
  struct Row {
    std::uint32_t recno = 0;  // 0: to append
    std::vector<std::pair<std::string, Value>> keys;  // fields of an appended row
    double qty = 0, weight = 0;
    bool hasWeight = false;
    std::optional<std::string> purunq, saleunq;
  };
  Table* table = nullptr;
  std::map<std::string, Row> rows;

  void write(std::vector<Write>& plan) const {
    for (const auto& [id, r] : rows) {
      Write w{table, r.recno, r.keys};
      w.values.emplace_back("qty", Value(r.qty));
      if (r.hasWeight) w.values.emplace_back("weight", Value(r.weight));
      if (r.purunq) w.values.emplace_back("purunq", Value(*r.purunq));
      if (r.saleunq) w.values.emplace_back("saleunq", Value(*r.saleunq));
      plan.push_back(std::move(w));
    }
  }
};

void execute(const std::vector<Write>& plan) {
  for (const auto& w : plan) {
    if (w.recno == 0)
      w.table->appendBlank();
    else
      w.table->go(w.recno);
    w.table->replace(w.values);
  }
}

// The row of `figures` for a product code in `prd`; nullptr when the
// product does not exist.
Figures::Row* productRow(Figures& figures, const std::string& code) {
  auto it = figures.rows.find(code);
  if (it != figures.rows.end()) return &it->second;
  if (!rows::find(*figures.table, {{"code", code}}, "code")) return nullptr;
  Figures::Row row;
  row.recno = figures.table->recno();
  row.qty = figures.table->number("qty");
  return &figures.rows.emplace(code, row).first->second;
}

Figures::Row* batchRow(Figures& figures, const rows::Match& match, const std::string& id) {
  auto it = figures.rows.find(id);
  if (it != figures.rows.end()) return &it->second;
  if (!rows::find(*figures.table, match, "code")) return nullptr;
  Figures::Row row;
  row.recno = figures.table->recno();
  row.qty = figures.table->number("qty");
  return &figures.rows.emplace(id, row).first->second;
}

// The branch-stock row of a product in a branch: read under the lock, or
// planned as a new row with the next free code.
Figures::Row& branchRow(Figures& figures, const std::string& product, const std::string& branch,
                        int& appended) {
  std::string id = product + "|" + branch;
  auto it = figures.rows.find(id);
  if (it != figures.rows.end()) return it->second;
  Figures::Row row;
  row.hasWeight = figures.table->hasField("weight");
  if (rows::find(*figures.table, {{"f_mprd", product}, {"f_mbrnch", branch}}, "prd")) {
    row.recno = figures.table->recno();
    row.qty = figures.table->number("qty");
    if (row.hasWeight) row.weight = figures.table->number("weight");
  } else {
    // Codes of rows planned but not yet appended are taken too.
    ZeroCode code = ZeroCode::parse(nextBranchStockCode(*figures.table), 6);
    for (int i = 0; i < appended; ++i) code = code.next();
    ++appended;
    row.keys = {{"code", Value(code.text())}, {"f_mprd", Value(product)}, {"f_mbrnch", Value(branch)}};
  }
  return figures.rows.emplace(id, row).first->second;
}

Figures::Row& packBranchRow(Figures& figures, const std::string& product, const std::string& pack,
                            const std::string& branch) {
  std::string id = product + "|" + pack + "|" + branch;
  auto it = figures.rows.find(id);
  if (it != figures.rows.end()) return it->second;
  Figures::Row row;
  row.hasWeight = figures.table->hasField("weight");
  if (rows::find(*figures.table, {{"f_mprd", product}, {"f_mpack", pack}, {"f_mbrnch", branch}},
                 "prd")) {
    row.recno = figures.table->recno();
    row.qty = figures.table->number("qty");
    if (row.hasWeight) row.weight = figures.table->number("weight");
  } else {
    row.keys = {{"f_mprd", Value(product)}, {"f_mpack", Value(pack)}, {"f_mbrnch", Value(branch)}};
  }
  return figures.rows.emplace(id, row).first->second;
}

Figures::Row* packRow(Figures& figures, const std::string& product, const std::string& pack) {
  std::string id = product + "|" + pack;
  auto it = figures.rows.find(id);
  if (it != figures.rows.end()) return &it->second;
  if (!rows::find(*figures.table, {{"code", product}, {"f_mpack", pack}}, "code")) return nullptr;
  Figures::Row row;
  row.recno = figures.table->recno();
  row.qty = figures.table->number("qty");
  return &figures.rows.emplace(id, row).first->second;
}

// A serial mark a reversal takes away: it falls back to the mark the other
// rows give (fallBack), worked out once all rows of the call are planned.
struct Reversed {
  std::string serial;
  SerialMark kind;
  Figures::Row* row;
};

// Sets the serial's link by the book prefix of the line, or on a reversal
// notes it for its fall-back.
void setLinks(Figures::Row& serial, const std::string& serialCode, const std::string& book,
              const std::string& documentKey, double factor, bool p6PurchaseLink, std::vector<Reversed>& reversed) {
  const SerialMark kind = serialMarkOf(book, p6PurchaseLink);
  if (kind == SerialMark::None) return;
  if (factor < 0) {
    reversed.push_back({serialCode, kind, &serial});
    return;
  }
  (kind == SerialMark::Purchase ? serial.purunq : serial.saleunq) = documentKey;
}

bool passedOverType(std::string_view ttype) {
  const std::string t = upper(ttype);
  return t.size() == 1 && std::string_view("XPBDKCO").find(t[0]) != std::string_view::npos;
}

// The latest row setting one mark of a serial: by date, then in the order
// the stock count reads the tables, then by record.
struct LatestMark {
  std::string date, unq;
  int table = -1;
  std::uint32_t recno = 0;
  bool set = false;
  void offer(const std::string& d, int t, std::uint32_t r, const std::string& key) {
    if (set && std::tie(date, table, recno) > std::tie(d, t, r)) return;
    date = d, table = t, recno = r, unq = key, set = true;
  }
};

// The marks of the reversed serials once the reversed rows (`leaving`, by
// record in the table of alias `leavingAlias`) no longer count: each the
// document of the latest other row setting it, as the stock count sets the
// marks from the rows (stock_rebuild.h) -- so a reversal gives back the
// mark an earlier document left (the purchase's, when a party's return is
// deleted; the first sale's, when a sale after that return is), and blank
// when no other row sets it. Rows flagged `bill`, rows of lines flagged
// `bill` or of a type that moves nothing, rows of a line moving by its own
// quantity and rows of service products set none. Reads the serial tables
// open in the session, each left where it stood.
void fallBack(Session& session, const std::vector<Reversed>& reversed, std::string_view leavingAlias,
              const std::set<std::uint32_t>& leaving) {
  if (reversed.empty()) return;
  std::set<std::string, std::less<>> codes;
  for (const Reversed& r : reversed) codes.insert(r.serial);
  std::map<std::pair<std::string, SerialMark>, LatestMark> latest;

  Table& prd = required(session, "prd");
  struct Facts {
    bool found = false, lotwise = false, ignoredOnPurchase = false, service = false;
  };
  std::map<std::string, Facts> facts;
  auto factsOf = [&](const std::string& code) -> const Facts& {
    auto it = facts.find(code);
    if (it != facts.end()) return it->second;
    Facts f;
    engine::TablePlace kept(prd);
    rows::orderBy(prd, "code");
    if (rows::find(prd, {{"code", code}}, "code")) {
      f.found = true;
      f.lotwise = prd.logical("lotwise");
      f.ignoredOnPurchase = prd.hasField("ig_lot_pur") && prd.logical("ig_lot_pur");
      f.service = prd.hasField("servprd") && prd.logical("servprd");
    }
    return facts.emplace(code, f).first->second;
  };
  auto offer = [&](const std::string& serial, const std::string& book, const std::string& date, int table,
                   std::uint32_t recno, const std::string& unq) {
    const SerialMark kind = serialMarkOf(book, true);
    if (kind != SerialMark::None) latest[{serial, kind}].offer(date, table, recno, unq);
  };

  // Production issues naming a batch, then the serial rows family by
  // family, as the count reads them (visible rows, in record order).
  const auto field = [](const engine::Record& r, std::string_view name) {
    return r.table().hasField(name) ? r.trimmed(name) : std::string();
  };
  const auto billed = [](const engine::Record& r) { return r.table().hasField("bill") && r.logical("bill"); };
  const auto typeMovesNothing = [](const engine::Record& r) {
    return r.table().hasField("ttype") && passedOverType(r.trimmed("ttype"));
  };
  struct Found {
    std::uint32_t recno;
    std::string serial, product, book, date, unq, eunq;
  };
  // The rows naming one of the serials, found by the serial field's stored
  // text alone (most rows name another), in parts on threads of their own.
  auto gather = [&](Table& t, std::string_view alias, bool lineTable) {
    std::vector<Found> found;
    const int column = t.fieldIndex("f_mbatch");
    if (column < 0) return found;
    constexpr unsigned kParts = 4;
    std::vector<std::vector<std::uint32_t>> hits(kParts);
    engine::query::scanRecords(t, kParts, [&](unsigned part, const engine::Record& r) {
      std::string_view v = r.raw(column);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
      if (!v.empty() && codes.find(v) != codes.end()) hits[part].push_back(r.recno());
    });
    engine::TablePlace kept(t);
    for (const std::vector<std::uint32_t>& part : hits)
      for (std::uint32_t recno : part) {
        if (alias == leavingAlias && leaving.count(recno)) continue;
        t.go(recno);
        const engine::Record r = t.record();
        if (billed(r) || (lineTable && typeMovesNothing(r))) continue;
        found.push_back({recno, r.trimmed("f_mbatch"), field(r, "f_mprd"), field(r, "f_mbook"), field(r, "date"),
                         field(r, "unq"), field(r, "eunq")});
      }
    return found;
  };
  if (Table* t = session.workspace().byAlias("tsopl"))
    for (const Found& f : gather(*t, "tsopl", true))
      if (!factsOf(f.product).service) offer(f.serial, f.book, f.date, 0, f.recno, f.unq);
  const std::pair<const char*, const char*> families[] = {
      {"twsll", "twsld"}, {"topenl", "topnld"}, {"tjobl", "tjobld"}, {"tpurl", "tpurld"}};
  int order = 0;
  for (const auto& [lineAlias, detailAlias] : families) {
    ++order;
    Table* details = session.workspace().byAlias(detailAlias);
    if (details == nullptr) continue;
    Table* lines = session.workspace().byAlias(lineAlias);
    for (const Found& f : gather(*details, detailAlias, false)) {
      std::string unq = f.unq;
      bool hasLine = false;
      if (lines != nullptr) {
        engine::TablePlace kept(*lines);
        if (!f.eunq.empty() && rows::find(*lines, {{"eunq", f.eunq}}, "eunq")) {
          hasLine = true;
          const engine::Record line = lines->record();
          if (billed(line) || typeMovesNothing(line)) continue;
          const Facts& lf = factsOf(field(line, "f_mprd"));
          if (!movesBySerialRows(lf.lotwise, lf.ignoredOnPurchase, field(line, "f_mbook"))) continue;
          unq = field(line, "unq");
        }
      }
      const Facts& own = factsOf(f.product);
      if ((!hasLine && !own.lotwise) || own.service) continue;
      offer(f.serial, f.book, f.date, order, f.recno, unq);
    }
  }

  for (const Reversed& r : reversed) {
    auto it = latest.find({r.serial, r.kind});
    const std::string value = it == latest.end() ? std::string() : it->second.unq;
    (r.kind == SerialMark::Purchase ? r.row->purunq : r.row->saleunq) = value;
  }
}

double signedBy(const std::string& book, double quantity) { return out(book) ? -quantity : quantity; }

// The branch whose stock a row moves: its own, as the stock count takes it;
// the working branch for a row that names none (yet).
std::string branchOf(const Line& line, const Globals& g) { return line.branch.empty() ? g.branchcode : line.branch; }

// The tables of one call, each locked (in the fixed order) for its scope.
struct Locked {
  std::vector<TableLock> locks;
  void take(Session& s, Table* t) {
    if (t != nullptr) locks.emplace_back(s, *t);
  }
};

}  // namespace

bool movesBySerialRows(bool lotwise, bool ignoredOnPurchase, std::string_view book) {
  const std::string p = prefix2(std::string(book));
  return lotwise && !(ignoredOnPurchase && oneOf(p, {"P0", "P1", "P2", "P3", "P4", "P5", "PO", "PC"}));
}

SerialMark serialMarkOf(std::string_view bookView, bool p6PurchaseLink) {
  const std::string book(bookView);
  const std::string p = prefix2(book);
  if (out(book)) {
    if (p == "SC") return SerialMark::Purchase;
    if (oneOf(p, {"S0", "S1", "S2", "S3", "S4", "S5", "S6"})) return SerialMark::Sale;
    return SerialMark::None;
  }
  if (oneOf(p, {"PU", "P0", "P1", "P2", "P3", "P4", "P5", "PO"}) || (p6PurchaseLink && p == "P6"))
    return SerialMark::Purchase;
  if (p == "PC") return SerialMark::Sale;
  return SerialMark::None;
}

std::string nextBranchStockCode(Table& tbrstk) {
  bool shown = tbrstk.showDeleted();
  std::string order = tbrstk.order();
  tbrstk.setShowDeleted(true);
  tbrstk.setOrder("");
  std::set<std::string> taken;
  for (tbrstk.goTop(); !tbrstk.eof(); tbrstk.skip()) taken.insert(tbrstk.trimmed("code"));
  long n = static_cast<long>(tbrstk.recordCount()) + 1;
  ZeroCode code(n, 6);
  while (taken.count(code.text())) code = code.next();
  tbrstk.setShowDeleted(shown);
  tbrstk.setOrder(order);
  return code.text();
}

bool movesByOwnQuantity(std::string_view book) { return upper(book) == "PRP"; }

bool returnMovesByLine(int busstype, std::string_view book, std::string_view ttype, std::string_view batch) {
  const std::string p = prefix2(std::string(book));
  return busstype == 3 && upper(ttype) == "R" && (p == "SC" || p == "PC") && !engine::trim(batch).empty();
}

void estkeff(Session& session, std::string_view lineKey, double factor, EffectBasis basis) {
  Globals& g = session.globals();
  Table& lines = required(session, g.invfll);
  std::optional<Line> line = findLine(lines, lineKey);
  if (!line || line->bill) return;

  Table& prd = required(session, "prd");
  rows::orderBy(prd, "code");
  Table* batch = optionalTable(session, "BATCH");
  if (batch != nullptr) rows::orderBy(*batch, "code");

  bool lotwise = false, ignoreLots = false;
  if (rows::find(prd, {{"code", line->product}}, "code")) {
    lotwise = prd.logical("lotwise");
    ignoreLots = prd.hasField("ig_lot_pur") && prd.logical("ig_lot_pur");
  }
  const bool serialWise = basis == EffectBasis::AsKept && movesBySerialRows(lotwise, ignoreLots, line->book);

  struct Serial {
    std::string product, batch;
    double qty;
  };
  std::vector<Serial> serials;
  std::set<std::uint32_t> serialRecnos;  // the line's rows: reversed with it
  if (serialWise) {
    Table& details = required(session, g.invflld);
    rows::orderBy(details, "eunq");
    for (std::uint32_t recno : rows::findAll(details, {{"eunq", line->eunq}}, "eunq")) {
      details.go(recno);
      serialRecnos.insert(recno);
      if (details.hasField("bill") && details.logical("bill")) continue;
      serials.push_back({details.trimmed("f_mprd"), details.trimmed("f_mbatch"), details.number("qty")});
    }
  }

  Table* tbrstk = optionalTable(session, "tbrstk");
  Table* mprdp = optionalTable(session, "mprdp");
  Table* tpkstk = optionalTable(session, "tpkstk");
  Locked locked;
  locked.take(session, &prd);
  if (serialWise) locked.take(session, batch);
  locked.take(session, tbrstk);
  locked.take(session, mprdp);
  locked.take(session, tpkstk);

  // Every figure from its row as read now, under the locks.
  const double quantity = (line->qty + line->qtyf) * factor;
  auto convert = [&](double stock) {
    return stkConvCalc(session, quantity, Value(line->product), Value(line->pack), Value(line->unit),
                       true, Value(stock), Value(line->book));
  };
  Figures products{&prd, {}};
  Figures batches{batch, {}};
  // A line kept per serial moves what its serial rows move, each row its
  // quantity as it stands, as the rows' own effects (erstkeff) do: the line
  // and its rows never disagree, whatever the line's quantity says.
  double rowsMoved = 0;
  std::vector<Reversed> reversed;
  if (serialWise) {
    for (const Serial& s : serials) {
      const double moved = signedBy(line->book, s.qty * factor);
      rowsMoved += moved;
      if (Figures::Row* r = productRow(products, s.product)) r->qty += moved;
      if (batch == nullptr) continue;
      if (Figures::Row* r = batchRow(batches, {{"code", s.batch}}, s.batch)) {
        r->qty += moved;
        setLinks(*r, s.batch, line->book, line->unq, factor, false, reversed);
      }
    }
    fallBack(session, reversed, g.invflld, serialRecnos);
  } else if (Figures::Row* r = productRow(products, line->product)) {
    r->qty = convert(r->qty);
  }
  auto move = [&](double stock) { return serialWise ? stock + rowsMoved : convert(stock); };

  const double weight = serialWise ? 0 : signedBy(line->book, line->weight * factor);
  Figures branch{tbrstk, {}}, pack{mprdp, {}}, packBranch{tpkstk, {}};
  int appended = 0;
  const std::string lineBranch = branchOf(*line, g);
  if (tbrstk != nullptr) {
    Figures::Row& r = branchRow(branch, line->product, lineBranch, appended);
    r.weight += weight;
    r.qty = move(r.qty);
  }
  if (mprdp != nullptr)
    if (Figures::Row* r = packRow(pack, line->product, line->pack)) r->qty = move(r->qty);
  if (tpkstk != nullptr) {
    Figures::Row& r = packBranchRow(packBranch, line->product, line->pack, lineBranch);
    r.weight += weight;
    r.qty = move(r.qty);
  }

  std::vector<Write> plan;
  for (const Figures* f : {&products, &batches, &branch, &pack, &packBranch}) f->write(plan);
  execute(plan);

  session.workspace().select(session.workspace().areaOf(g.invfll));
  lines.go(line->recno);
}

void erstkeff(Session& session, std::string_view rowKey, double factor) {
  Globals& g = session.globals();
  Table& details = required(session, g.invflld);
  rows::orderBy(details, "erunq");
  if (!rows::find(details, {{"erunq", rowKey}}, "erunq")) return;
  if (details.hasField("bill") && details.logical("bill")) return;
  const std::set<std::uint32_t> rowRecno{details.recno()};
  const std::string book = details.trimmed("f_mbook");
  const std::string rowProduct = details.trimmed("f_mprd");
  const std::string serialCode = details.trimmed("f_mbatch");
  const std::string lineKey = details.trimmed("eunq");
  const double quantity = details.number("qty");
  Table& lines = required(session, g.invfll);
  std::optional<Line> line = findLine(lines, lineKey);
  rows::orderBy(details, "eunq");

  Table& prd = required(session, "prd");
  rows::orderBy(prd, "code");
  Table* batch = optionalTable(session, "BATCH");
  if (batch != nullptr) rows::orderBy(*batch, "code");
  Table* tbrstk = optionalTable(session, "tbrstk");
  Table* mprdp = line ? optionalTable(session, "mprdp") : nullptr;
  Table* tpkstk = line ? optionalTable(session, "tpkstk") : nullptr;
  Locked locked;
  locked.take(session, &prd);
  locked.take(session, batch);
  locked.take(session, tbrstk);
  locked.take(session, mprdp);
  locked.take(session, tpkstk);

  const double moved = signedBy(book, quantity * factor);
  // The branch and pack figures belong to the line's product and pack.
  const std::string product = line ? line->product : rowProduct;
  Figures products{&prd, {}}, batches{batch, {}};
  Figures branch{tbrstk, {}}, pack{mprdp, {}}, packBranch{tpkstk, {}};
  if (Figures::Row* r = productRow(products, rowProduct)) r->qty += moved;
  if (batch != nullptr)
    if (Figures::Row* r = batchRow(batches, {{"code", serialCode}}, serialCode)) {
      r->qty += moved;
      std::vector<Reversed> reversed;
      setLinks(*r, serialCode, book, line ? line->unq : std::string(), factor, true, reversed);
      fallBack(session, reversed, g.invflld, rowRecno);
    }
  int appended = 0;
  if (tbrstk != nullptr) branchRow(branch, product, g.branchcode, appended).qty += moved;
  if (mprdp != nullptr)
    if (Figures::Row* r = packRow(pack, product, line->pack)) r->qty += moved;
  if (tpkstk != nullptr) packBranchRow(packBranch, product, line->pack, g.branchcode).qty += moved;

  std::vector<Write> plan;
  for (const Figures* f : {&products, &batches, &branch, &pack, &packBranch}) f->write(plan);
  execute(plan);
}

void estkeffBch(Session& session, std::string_view lineKey, double factor) {
  Globals& g = session.globals();
  Table& batch = required(session, "BATCH");
  rows::orderBy(batch, "code");
  Table& lines = required(session, g.invfll);
  std::optional<Line> line = findLine(lines, lineKey);
  if (!line || line->bill) return;

  TableLock lock(session, batch);
  Figures batches{&batch, {}};
  Figures::Row* r = batchRow(
      batches, {{"code", line->batch}, {"f_mprd", line->product}, {"f_mpack", line->pack}}, line->batch);
  if (r == nullptr) return;
  r->qty = stkConvCalc(session, (line->qty + line->qtyf) * factor, Value(line->product),
                       Value(line->pack), Value(line->unit), true, Value(r->qty), Value(line->book));
  std::vector<Write> plan;
  batches.write(plan);
  execute(plan);
}

void estkeffPrp(Session& session, std::string_view rawKey, double factor) {
  Globals& g = session.globals();
  Table& prd = required(session, "prd");
  rows::orderBy(prd, "code");
  Table& batch = required(session, "BATCH");
  rows::orderBy(batch, "code");
  Table& outputs = required(session, g.invfllr);
  rows::orderBy(outputs, "eunq");
  Table& raw = required(session, g.invflli);
  rows::orderBy(raw, "seunq");
  if (!rows::find(raw, {{"seunq", rawKey}}, "seunq")) return;
  const Line row = readLine(raw.record());
  if (row.bill) return;

  // The raw row's own output rows: those of its receipt under its key. The
  // output table also holds the cash memos' lines, whose keys are drawn in
  // another sequence, so the key alone is not enough.
  struct Move {
    std::string product, batch;
    double qty;
  };
  std::vector<Move> outputsMoved;
  std::vector<std::uint32_t> outputRows = rows::findAll(outputs, {{"unq", row.unq}, {"eunq", rawKey}}, "eunq");
  for (std::uint32_t recno : outputRows) {
    outputs.go(recno);
    if (outputs.hasField("bill") && outputs.logical("bill")) continue;
    outputsMoved.push_back({outputs.trimmed("f_mprd"), outputs.trimmed("f_mbatch"),
                            signedBy(outputs.trimmed("f_mbook"), outputs.number("qty") * factor)});
  }

  Table* tbrstk = optionalTable(session, "tbrstk");
  Table* mprdp = optionalTable(session, "mprdp");
  Table* tpkstk = optionalTable(session, "tpkstk");
  Locked locked;
  locked.take(session, &prd);
  locked.take(session, &batch);
  locked.take(session, tbrstk);
  locked.take(session, mprdp);
  locked.take(session, tpkstk);

  // The raw row moves as the stock count takes it: its (qty + qtyf)
  // converted from its pack and unit on product, branch, pack and pack in
  // its branch, and the batch it names by its quantity as it stands.
  const double quantity = (row.qty + row.qtyf) * factor;
  auto convert = [&](double stock) {
    return stkConvCalc(session, quantity, Value(row.product), Value(row.pack), Value(row.unit), true,
                       Value(stock), Value(row.book));
  };
  Figures products{&prd, {}}, batches{&batch, {}};
  Figures branch{tbrstk, {}}, pack{mprdp, {}}, packBranch{tpkstk, {}};
  if (Figures::Row* r = productRow(products, row.product)) r->qty = convert(r->qty);
  if (!row.batch.empty())
    if (Figures::Row* r = batchRow(batches, {{"code", row.batch}}, row.batch))
      r->qty += signedBy(row.book, row.qty * factor);
  const std::string rowBranch = branchOf(row, g);
  int appended = 0;
  if (tbrstk != nullptr) {
    Figures::Row& r = branchRow(branch, row.product, rowBranch, appended);
    r.qty = convert(r.qty);
  }
  if (mprdp != nullptr)
    if (Figures::Row* r = packRow(pack, row.product, row.pack)) r->qty = convert(r->qty);
  if (tpkstk != nullptr) {
    Figures::Row& r = packBranchRow(packBranch, row.product, row.pack, rowBranch);
    r.qty = convert(r.qty);
  }
  for (const Move& m : outputsMoved) {
    if (Figures::Row* r = productRow(products, m.product)) r->qty += m.qty;
    if (Figures::Row* r = batchRow(batches, {{"code", m.batch}}, m.batch)) r->qty += m.qty;
  }
  std::vector<Write> plan;
  for (const Figures* f : {&products, &batches, &branch, &pack, &packBranch}) f->write(plan);
  execute(plan);
  if (!outputRows.empty()) outputs.go(outputRows.front());
}

bool UpdateGodownIssueStock(Session& session, const Value& issueKey, const Value& receiveKey,
                            double factor) {
  auto valid = [](const Value& v) { return v.isText() && engine::trim(v.asText()).size() == 9; };
  if (!valid(issueKey) || !valid(receiveKey)) return false;
  Table& receipts = required(session, session.globals().invfll);
  Table& issues = required(session, "tgdwnl");
  // One unit (joining the caller's): the receive lines, then the issue
  // lines, locked before either is read; the sum kept exact.
  engine::Unit unit(issues);
  TableLock receiptsLock(session, receipts);
  TableLock issuesLock(session, issues);
  std::optional<Line> receipt = findLine(receipts, engine::trim(receiveKey.asText()));
  Decimal quantity;
  if (receipt) {
    receipts.go(receipt->recno);
    quantity = Decimal::ofStored(receipts.text("qty"));
  }
  quantity = quantity * Decimal::ofNumber(factor);
  rows::orderBy(issues, "eunq");
  if (rows::find(issues, {{"eunq", engine::trim(issueKey.asText())}}, "eunq"))
    issues.replace("qtyr", Value((Decimal::ofStored(issues.text("qtyr")) + quantity).text()));
  unit.commit();
  return true;
}

void stkeff(Session& session, std::string_view documentKey, double factor) {
  Globals& g = session.globals();
  Table& lines = required(session, g.invfll);
  Table& details = required(session, g.invflld);
  Table& prd = required(session, "prd");
  Table& batch = required(session, "BATCH");
  rows::orderBy(prd, "code");
  rows::orderBy(batch, "code");

  struct Serial {
    std::string product, batch;
    double qty;
  };
  std::vector<Serial> serials;
  rows::orderBy(lines, "eunq");
  rows::orderBy(details, "eunq");
  for (std::uint32_t recno : rows::findAll(lines, {{"unq", documentKey}}, "unq")) {
    lines.go(recno);
    Line line = readLine(lines.record());
    if (line.bill || !oneOf(prefix2(line.book), {"S0", "S1", "S2", "S3", "S4", "S5"})) continue;
    for (std::uint32_t d : rows::findAll(details, {{"eunq", line.eunq}}, "eunq")) {
      details.go(d);
      if (details.hasField("bill") && details.logical("bill")) continue;
      serials.push_back({details.trimmed("f_mprd"), details.trimmed("f_mbatch"), details.number("qty")});
    }
  }
  if (serials.empty()) return;

  Locked locked;
  locked.take(session, &prd);
  locked.take(session, &batch);
  Figures products{&prd, {}}, batches{&batch, {}};
  const std::string key(engine::trim(documentKey));
  for (const Serial& s : serials) {
    const double moved = -s.qty * factor;
    if (Figures::Row* r = productRow(products, s.product)) r->qty += moved;
    if (Figures::Row* r = batchRow(batches, {{"code", s.batch}}, s.batch)) {
      r->qty += moved;
      r->saleunq = factor < 0 ? std::string() : key;
    }
  }
  std::vector<Write> plan;
  products.write(plan);
  batches.write(plan);
  execute(plan);
}

}  // namespace orv
