#include "programs/stock/demo_additions.h"

#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_save.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/packs.h"
#include "programs/masters/prices.h"
#include "programs/masters/products.h"
#include "programs/masters/units.h"

namespace orv::programs::stock {

namespace {

using engine::Value;

// The demo's one unit of pieces (data::buildDemo).
constexpr const char* kPieces = "000001";

struct Refused {
  std::string what;
};

template <typename T>
T need(const std::optional<T>& saved, const std::string& what) {
  if (!saved) throw Refused{what};
  return *saved;
}

// The product master's pack codes of a product, in stored order.
std::vector<std::string> packsOf(Session& session, const std::string& product) {
  std::vector<std::string> out;
  engine::Table& packs = accounts::companyTable(session, "mprdp");
  accounts::KeepPlace keep(packs);
  packs.setOrder("");
  packs.setFilter({});
  for (packs.goTop(); !packs.eof(); packs.skip())
    if (packs.trimmed("code") == product) out.push_back(packs.trimmed("f_mpack"));
  return out;
}

// A product's own fields as the product entry shows them.
struct ProductShown {
  std::string name, icode, category, make;
};
ProductShown productShown(Session& session, const std::string& code) {
  engine::Table& products = accounts::companyTable(session, "prd");
  accounts::KeepPlace keep(products);
  products.setOrder("");
  products.setFilter({});
  for (products.goTop(); !products.eof(); products.skip())
    if (products.trimmed("code") == code)
      return {products.trimmed("name"), products.trimmed("icode"), products.trimmed("f_mstcat"),
              products.trimmed("f_mcmpny")};
  throw Refused{"product " + code + " is not in the product master"};
}

// One line of a document.
struct Line {
  std::string product, pack, unit;
  double qty, rate;
};

// One document: its header through the document save, its lines through
// the line save (which moves the stock), then totalled and posted as the
// entry screen's Exit leaves it.
struct Document {
  inv::DocumentKind kind;
  std::string branch;
  int day;
  long number;  // invoices: the bill number typed
  std::vector<Line> lines;
};

void saveDocument(Session& session, data::CompanyGlobals& g, const Date& start, const Document& d) {
  const bool purchase = d.kind == inv::DocumentKind::PUR;
  const char* book = purchase ? "P01" : "S01";
  const char* menu = purchase ? "incombill" : "salinv";
  session.globals().branchcode = d.branch;
  const inv::DocumentContext context = inv::routeDocument(session, d.kind, book, menu);
  const std::string party = purchase ? "K00001" : "A00001";
  inv::HeaderEntry header;
  header.date = start.addDays(d.day).stored();
  header.party = party;
  header.dueDate = start.addDays(d.day + 30).stored();
  header.agent = "000001";
  {
    engine::Table& accounts = accounts::companyTable(session, "mas");
    accounts::KeepPlace keep(accounts);
    accounts.setOrder("code");
    if (accounts.seek(party, engine::CompareMode::Exact)) {
      header.partyName = header.name = accounts.trimmed("name");
      header.address = accounts.trimmed("add1");
      header.address2 = accounts.trimmed("add2");
      header.city = accounts.trimmed("city");
      header.gstin = accounts.trimmed("gstin");
    }
  }
  if (purchase) {
    header.supplierBill = "KD/" + std::to_string(d.day) + "/" + d.branch.substr(4);
    header.billDate = header.date;
  } else {
    header.number = d.number;
  }
  const inv::SaveResult saved = inv::cmdsave(session, context, inv::entryLayout(context, g), "", header,
                                             {menu, g.usercd});
  if (!saved.saved()) throw Refused{std::string(book) + " document of day " + std::to_string(d.day)};
  for (const Line& l : d.lines) {
    lines::LineEntry line;
    line.product = l.product;
    const ProductShown shown = productShown(session, l.product);
    line.make = shown.make;
    line.category = shown.category;
    line.pack = l.pack;
    line.unit = l.unit;
    line.qty = l.qty;
    line.rate = l.rate;
    line.amt = l.qty * l.rate;
    if (!lines::saveLine(session, context, saved.unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                         lines::documentTotalsOnly())
             .saved)
      throw Refused{"a line of " + l.product + " on the " + book + " document of day " + std::to_string(d.day)};
  }
  const inv::DocumentContext totals = inv::routeDocument(session, d.kind, book);
  const inv::DocumentFooter footer = inv::loadDocument(session, totals, saved.unq).footer;
  if (purchase) {
    // The supplier billed what the lines come to; the bill amount is typed
    // from the bill.
    const inv::DocumentFigures figures = inv::cmdcalc(session, totals, saved.unq, footer, {});
    engine::Table& headers = accounts::companyTable(session, context.invflh);
    accounts::KeepPlace keep(headers);
    headers.setOrder("unq");
    if (headers.seek(saved.unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
  }
  inv::cmdcalc(session, totals, saved.unq, footer, inv::accountsPosting());
}

}  // namespace

DemoAdditions postDemoAdditions(const std::string& dir) {
  DemoAdditions made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);
  const std::string homeBranch = session.globals().branchcode;
  namespace pm = masters;
  try {
    // The masters, as their entry screens save them.
    made.make = need(pm::saveCodeMasterRow(session, pm::kMakes, "", {{"name", Value("CELLTECH")}}), "the make");
    made.handsetGroup =
        need(pm::saveCodeMasterRow(session, pm::kProductGroups, "", {{"name", Value("HANDSETS")}}), "a group");
    made.accessoryGroup =
        need(pm::saveCodeMasterRow(session, pm::kProductGroups, "", {{"name", Value("ACCESSORIES")}}), "a group");
    made.branch = need(pm::saveCodeMasterRow(session, pm::kBranches, "", {{"name", Value("CAMP OFFICE")}}),
                       "the branch");

    pm::Unit box;
    box.name = "BOX";
    box.kind = 7;
    box.minorKind = 5;
    box.factor[5] = 12;
    box.mode[5] = 2;
    const std::string boxUnit = need(pm::saveUnit(session, box), "the box unit");
    made.boxPack = need(pm::savePack(session, "", "BOX OF 12", 0), "the box pack");
    made.piecePack = need(pm::savePack(session, "", "LOOSE PIECE", 0), "the piece pack");

    // The groups of the first products: phones and accessories.
    const char* handsets[] = {"M00001", "S00001", "H00001"};
    const char* accessories[] = {"C00001", "E00001", "B00001"};
    auto regroup = [&](const char* code, const std::string& group) {
      const ProductShown shown = productShown(session, code);
      pm::ProductEntry entry;
      entry.code = code;
      entry.name = shown.name;
      entry.icode = shown.icode;
      entry.fields = {{"f_mgrp", Value(group)}};
      entry.packs = packsOf(session, code);
      need(pm::saveProduct(session, entry, static_cast<int>(g.BUSSTYPE)), std::string("the group of ") + code);
    };
    for (const char* p : handsets) regroup(p, made.handsetGroup);
    for (const char* p : accessories) regroup(p, made.accessoryGroup);

    // The screen guard of the second make: a box of 12 pieces, its stock
    // kept to two decimals (boxes . pieces), and a pack of loose pieces.
    {
      pm::ProductEntry entry;
      entry.name = kDemoScreenGuard;
      entry.icode = "SG-12";
      entry.fields = {{"f_mstcat", Value("T01")}, {"f_ucmas", Value(boxUnit)}, {"hsncode", Value("39199090")},
                      {"f_mcmpny", Value(made.make)}, {"f_mgrp", Value(made.accessoryGroup)}};
      entry.packs = {made.boxPack, made.piecePack};
      made.screenGuard = need(pm::saveProduct(session, entry, static_cast<int>(g.BUSSTYPE)), "the screen guard");
      pm::PackUnits boxes{made.screenGuard, made.boxPack, boxUnit, 2, {boxUnit, kPieces}};
      // The loose pieces are counted in the same boxes . pieces: the
      // product's own stock adds its packs' figures, which only a common
      // notation keeps whole.
      pm::PackUnits pieces{made.screenGuard, made.piecePack, boxUnit, 2, {kPieces}};
      if (!pm::savePackUnits(session, boxes) || !pm::savePackUnits(session, pieces))
        throw Refused{"the screen guard's units"};
    }

    // A price row for every pack of every product, dated today, after the
    // rows the line saves made for unpriced lines: MRP, purchase price,
    // sales prices and the costing discounts.
    struct Price {
      const char* product;
      double mrp, pvr, sprice, trddisc, schdisc;
    };
    const Price prices[] = {{"M00001", 1699, 1160, 1450, 2, 0},   {"S00001", 14999, 10000, 12500, 0, 1},
                            {"C00001", 299, 192, 240, 5, 0},      {"E00001", 249, 144, 180, 0, 0},
                            {"B00001", 799, 496, 620, 2, 1},      {"H00001", 9999, 7200, 9000, 0, 0}};
    const std::string today = lines::todayStored();
    for (const Price& p : prices)
      for (const std::string& pack : packsOf(session, p.product)) {
        need(pm::saveSimplePriceRow(session, {"", p.product, pack, p.mrp, p.pvr, p.sprice, p.sprice, p.trddisc,
                                              p.schdisc, today}),
             std::string("the price of ") + p.product);
        ++made.priceRows;
      }
    // The screen guard: a box of 12 at 1,200.00, loose pieces at 110.00
    // (1,320.00 the box of them).
    need(pm::saveSimplePriceRow(session, {"", made.screenGuard, made.boxPack, 2400, 1200, 1800, 1800, 5, 0, today}),
         "the box price");
    need(pm::saveSimplePriceRow(session, {"", made.screenGuard, made.piecePack, 2400, 1320, 1800, 1800, 0, 0, today}),
         "the piece price");
    made.priceRows += 2;

    // The second month: the screen guard bought and sold at the head office
    // (boxes sold by the piece), and the second branch's own bill and
    // invoice.
    const std::string sg = made.screenGuard;
    const Document documents[] = {
        {inv::DocumentKind::PUR, homeBranch, 35, 0,
         {{sg, made.boxPack, boxUnit, 10, 1200}, {sg, made.piecePack, kPieces, 24, 110}}},
        {inv::DocumentKind::SLI, homeBranch, 37, 101,
         {{sg, made.boxPack, kPieces, 29, 150}, {sg, made.piecePack, kPieces, 6, 150}}},
        {inv::DocumentKind::PUR, made.branch, 40, 0,
         {{sg, made.boxPack, boxUnit, 4, 1200}, {"E00001", "000000", kPieces, 10, 144}}},
        {inv::DocumentKind::SLI, made.branch, 42, 1,
         {{sg, made.boxPack, kPieces, 15, 150}, {"E00001", "000000", kPieces, 3, 180}}},
    };
    for (const Document& d : documents) {
      saveDocument(session, g, start, d);
      ++made.documents;
    }
  } catch (const Refused& r) {
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  session.globals().branchcode = homeBranch;
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::stock
