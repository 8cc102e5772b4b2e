#include "programs/vat/vat_demo.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <filesystem>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/lines/line_save.h"

namespace orv::programs::vat {
namespace {

namespace fs = std::filesystem;
using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

constexpr const char* kYearStart = "20160401";
constexpr const char* kYearEnd = "20170331";
constexpr const char* kVatAccount = "V00001";

struct Category {
  const char* code;
  const char* name;
  const char* rate;
  const char* shortName;  // the TAX RATE column of the registers
};
// The VAT categories: the code's first letter gives the kind.
const Category kCategories[] = {
    {"T11", "VAT 1%", "1.00", "1%"},         {"T14", "VAT 4%", "4.00", "4%"},
    {"T15", "VAT 5%", "5.00", "5%"},         {"T16", "VAT 12.5%", "12.50", "12.5%"},
    {"T17", "VAT 14%", "14.00", "14%"},      {"T18", "VAT 14.5%", "14.50", "14.5%"},
    {"T10", "VAT 0%", "0.00", "0%"},         {"F10", "VAT FREE", "0.00", "FREE"},
    {"P10", "VAT PAID", "0.00", "PAID"},
};

struct Dealer {
  const char* code;
  const char* name;
  const char* schedule;
  const char* city;
  const char* tin;
  bool outOfState;
};
const Dealer kDealers[] = {
    {"V10001", "SHREE GANESH TRADERS", "B02", "PUNE", "27110000011", false},
    {"V10002", "OM SAI STORES", "B02", "PUNE", "", false},
    {"V10003", "LAXMI AGENCIES", "B02", "NASIK", "27110000033", false},
    {"V20001", "PATIL WHOLESALE", "A03", "PUNE", "27220000011", false},
    {"V20002", "DELHI IMPEX", "A03", "DELHI", "07220000022", true},
};
constexpr const char* kCustomers[] = {"V10001", "V10002", "V10003"};

// The demo's products, each sold under the VAT categories in turn.
constexpr const char* kProducts[] = {"M00001", "S00001", "C00001", "E00001", "B00001"};
constexpr double kRates[] = {1450, 12500, 240, 180, 620};

std::string rightAligned(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, n);
  return buf;
}
std::string zeroFilled(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, n);
  return buf;
}

// The data folder of the installation's one company-year, moved to
// 2016-17.
std::string moveYear(const std::string& dir) {
  auto years = engine::Table::open((fs::path(dir) / "controls" / "actyears.dbf").string());
  years->goTop();
  years->replace("datestrt", Value::date(kYearStart));
  years->replace("dateend", Value::date(kYearEnd));
  const std::string data = (fs::path(dir) / years->trimmed("datapath")).lexically_normal().string();
  years->flush();
  return data;
}

// The VAT account, dealers, categories and VAT books of the open company.
void addVatMasters(Session& session) {
  auto table = [&](const char* alias) -> engine::Table& { return accounts::companyTable(session, alias); };
  // The masters are one unit of work: all of them or none.
  engine::Unit unit(table("mas"));
  table("mas").appendRecord(
      {{"code", Value(kVatAccount)}, {"name", Value("VAT PAYABLE A/C")}, {"f_msch", Value("A04")}, {"atype", Value(5)}});
  for (const Dealer& d : kDealers)
    table("mas").appendRecord({{"code", Value(d.code)}, {"name", Value(d.name)}, {"f_msch", Value(d.schedule)},
                               {"atype", Value(1)}, {"city", Value(d.city)}, {"rstno", Value(d.tin)},
                               {"outofstat", Value(d.outOfState)},
                               {"shrtnm", Value(std::string(d.name).substr(0, std::string(d.name).find(' ')))}});
  for (const Category& c : kCategories)
    table("stc").appendRecord({{"code", Value(c.code)}, {"name", Value(c.name)}, {"shrtname", Value(c.shortName)},
                               {"strate", Value(c.rate)},
                               {"f_mass", Value("S00001")}, {"f_masp", Value("P00001")}, {"f_masr", Value("S00001")},
                               {"f_maspr", Value("P00001")}, {"f_mast", Value(kVatAccount)}});
  // VAT books: not GST books, with the series their bill numbers print under.
  {
    engine::Table& bk = table("bk");
    engine::TablePlace keep(bk);
    for (bk.goTop(); !bk.eof(); bk.skip()) {
      const std::string code = bk.trimmed("code");
      if (code == "S01" || code == "P01") {
        bk.replace("gstbook", Value(0));
        bk.replace("series", Value(code == "S01" ? "SV" : "PV"));
      }
    }
  }
  // The products under VAT categories of their own (a return line takes
  // its product's): product i under the i-th category.
  {
    engine::Table& prd = table("prd");
    engine::TablePlace keep(prd);
    for (prd.goTop(); !prd.eof(); prd.skip())
      for (std::size_t i = 0; i < std::size(kProducts); ++i)
        if (prd.trimmed("code") == kProducts[i]) prd.replace("f_mstcat", Value(kCategories[i].code));
  }
  for (const char* alias : {"mas", "stc", "bk", "prd"}) table(alias).flush();
  unit.commit();
}

// What the dealer-wise annexures read besides: the cash sales and cash
// purchase accounts (their bills carry the other party's name and TIN), a
// capital-goods purchase book, the dealer flag on the registered dealers
// and product groups with their schedule name and number.
constexpr const char* kCashSales = "V30001";
constexpr const char* kCashPurchases = "V30002";
void addAnnexureMasters(Session& session) {
  auto table = [&](const char* alias) -> engine::Table& { return accounts::companyTable(session, alias); };
  engine::Unit unit(table("mas"));
  table("mas").appendRecord({{"code", Value(kCashSales)}, {"name", Value("CASH SALES A/C")}, {"f_msch", Value("B02")},
                             {"atype", Value(11)}, {"city", Value("PUNE")}});
  table("mas").appendRecord({{"code", Value(kCashPurchases)}, {"name", Value("CASH PURCHASE A/C")},
                             {"f_msch", Value("A03")}, {"atype", Value(12)}, {"city", Value("PUNE")}});
  {
    engine::Table& mas = table("mas");
    engine::TablePlace keep(mas);
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      const std::string code = mas.trimmed("code");
      if (code == "V10001" || code == "V10003" || code == "V20001") mas.replace("vatdealer", Value(true));
    }
  }
  {
    engine::Table& bk = table("bk");
    engine::TablePlace keep(bk);
    Row capital;
    for (bk.goTop(); !bk.eof(); bk.skip())
      if (bk.trimmed("code") == "P01")
        for (const char* f : {"f_msch", "f_mbrnch", "bktype", "cmnl", "city"}) capital.emplace_back(f, bk.value(f));
    capital.insert(capital.end(), {{"code", Value("P02")}, {"name", Value("CAPITAL GOODS PURCHASE")},
                                   {"series", Value("PK")}, {"gstbook", Value(0)}, {"prdmfg", Value(true)}});
    bk.appendRecord(capital);
  }
  table("grp").appendRecord({{"code", Value("G01")}, {"name", Value("MOBILES")}, {"schname", Value("SCH C")},
                             {"schno", Value("8517")}});
  table("grp").appendRecord({{"code", Value("G02")}, {"name", Value("ACCESSORIES")}, {"schname", Value("SCH E")},
                             {"schno", Value("8518")}});
  {
    engine::Table& prd = table("prd");
    engine::TablePlace keep(prd);
    for (prd.goTop(); !prd.eof(); prd.skip())
      prd.replace("f_mgrp", Value(prd.trimmed("code") == "M00001" || prd.trimmed("code") == "S00001" ? "G01" : "G02"));
  }
  unit.commit();
}

// The demo's installation moved to the VAT era; returns its data folder.
std::string vatInstallation(const std::string& dir) {
  data::buildDemo(dir);
  const std::string data = moveYear(dir);
  data::setCompanySetting(data, "DT", "GSTAPPLY", "N");
  data::setCompanySetting(data, "DT", "CGSTIN", "");
  return data;
}

}  // namespace

VatDemo buildVatDemo(const std::string& given) {
  const std::string dir = data::demoFolder(given);
  // VAT on labour and freight is on: the sales summaries read it.
  data::setCompanySetting(vatInstallation(dir), "DT", "VATONLBR", "Y");

  VatDemo made;
  made.from = kYearStart;
  made.to = "20160430";
  ScriptedUi ui;
  Session session(ui);
  accounts::openDemoCompany(session, dir);

  addVatMasters(session);
  addAnnexureMasters(session);
  // The party's particulars, as the entry screen copies them in.
  auto dealer = [](const std::string& code) -> const Dealer& {
    for (const Dealer& d : kDealers)
      if (code == d.code) return d;
    return kDealers[0];
  };

  const Date start = Date::fromStored(kYearStart);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  long salesNo = 0, purchaseNo = 0;
  // A bill of the cash accounts carries the other party's particulars.
  struct Typed {
    const char* name = nullptr;
    const char* city = "";
    const char* tin = "";
  };
  struct Planned {
    bool purchase;
    int day;
    std::string party;
    int lines, offset;
    Typed typed = {};
    const char* bookCode = nullptr;
    double pcst = 0;
  };
  // A document as the entry screens make it: the header through the
  // document save, its lines through the line save, then the totals and
  // the posting; a purchase's bill amount typed into the header again.
  auto document = [&](const Planned& p) {
    const bool purchase = p.purchase;
    const std::string date = start.addDays(p.day).stored();
    const char* book = p.bookCode ? p.bookCode : purchase ? "P01" : "S01";
    Dealer d = dealer(p.party);
    const std::string accountName = d.name;
    if (p.typed.name) d = Dealer{p.party.c_str(), p.typed.name, "", p.typed.city, p.typed.tin, false};
    const inv::DocumentKind kind = purchase ? inv::DocumentKind::PUR : inv::DocumentKind::SLI;
    const char* menu = purchase ? "incombill" : "salinv";
    const inv::DocumentContext context = inv::routeDocument(session, kind, book, menu);
    const inv::EntryLayout layout = inv::entryLayout(context, g);
    inv::HeaderEntry e;
    e.date = date;
    e.party = p.party;
    e.partyName = accountName;
    if (!purchase) e.agent = "000001";
    e.cscr = 1;
    e.outOfState = d.outOfState;
    e.dueDate = start.addDays(p.day + 30).stored();
    e.name = d.name;
    e.city = d.city;
    e.gstin = d.tin;
    if (purchase) {
      e.supplierBill = std::string("VB/") + std::to_string(++purchaseNo);
      e.billDate = date;
    } else {
      e.number = ++salesNo;
    }
    const inv::SaveResult saved = inv::cmdsave(session, context, layout, "", e, {menu, g.usercd});
    if (!saved.saved()) {
      ++made.refusedDocuments;
      return;
    }
    const std::string& unq = saved.unq;
    for (int l = 0; l < p.lines; ++l) {
      const std::size_t i = static_cast<std::size_t>(p.offset + l) % std::size(kProducts);
      lines::LineEntry line;
      line.product = kProducts[i];
      line.make = "001";
      line.pack = "000000";
      line.unit = "000001";
      // The out-of-state supplier bills at 0 %; otherwise the categories in turn.
      const Category& category =
          d.outOfState ? kCategories[6] : kCategories[static_cast<std::size_t>(p.offset + l) % std::size(kCategories)];
      line.category = category.code;
      // A purchase line carries the VAT rate of the supplier's bill, the
      // category's rate as the line screen offers it.
      if (purchase) line.plst = std::stod(category.rate);
      line.pcst = p.pcst;
      line.qty = purchase ? 40 : 1 + (p.offset + l) % 3;
      line.rate = purchase ? kRates[i] * 0.8 : kRates[i];
      line.amt = line.qty * line.rate;
      const lines::LineSaveResult savedLine = lines::saveLine(session, context, unq, line, lines::LineMode::Add, "",
                                                              lines::generalLineRules(), lines::documentTotalsOnly());
      if (!savedLine.saved) ++made.refusedLines;
    }
    const inv::DocumentFooter footer = inv::loadDocument(session, context, unq).footer;
    if (purchase) {
      // The supplier's bill amount is typed from the bill: what the lines come to.
      const inv::DocumentFigures figures = inv::cmdcalc(session, context, unq, footer, {});
      e.billAmount = figures.netamt.toNumber();
      e.number = saved.number;
      if (!inv::cmdsave(session, context, layout, unq, e, {menu, g.usercd}).saved()) ++made.refusedDocuments;
    }
    inv::cmdcalc(session, context, unq, footer, inv::accountsPosting());
    ++(purchase ? made.purchases : made.sales);
  };
  // Stock first: a bill of every product from each supplier, then a sale a
  // day and a purchase every fifth day.
  std::vector<Planned> plan;
  plan.push_back({true, 0, "V20001", 5, 0});
  plan.push_back({true, 0, "V20002", 5, 2});
  for (int day = 1; day < 30; ++day) {
    plan.push_back({false, day, kCustomers[day % 3], 2 + day % 2, day});
    if (day % 5 == 0) plan.push_back({true, day, day % 10 == 0 ? "V20002" : "V20001", 3, day});
  }
  // The annexures' bills: cash sales with a typed buyer (twice the same
  // dealer, once a buyer without a TIN), a cash purchase with a typed
  // supplier, a capital-goods purchase and an out-of-state bill with CST.
  plan.push_back({false, 3, kCashSales, 2, 1, {"RAHUL MOBILES", "PUNE", "27550000055"}});
  plan.push_back({false, 9, kCashSales, 1, 4, {"RAHUL MOBILES", "PUNE", "27550000055"}});
  plan.push_back({false, 15, kCashSales, 2, 7, {"SUNITA JOSHI", "NASIK", ""}});
  plan.push_back({true, 12, kCashPurchases, 2, 3, {"MAHALAXMI ENTERPRISES", "SATARA", "27660000066"}});
  plan.push_back({true, 20, "V20001", 1, 1, {}, "P02"});
  plan.push_back({true, 25, "V20002", 2, 4, {}, nullptr, 2});
  // Entered day by day, as the bill numbers run with the dates (the save
  // refuses a higher number on an earlier day).
  std::stable_sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.day < b.day; });
  for (const Planned& p : plan) document(p);
  made.notes = postVatDemoNotes(session, start, 29);
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  made.messages = static_cast<int>(messages.size());
  if (!messages.empty()) made.firstMessage = messages.front().text;
  session.workspace().closeAll();
  return made;
}

std::string buildVatBills(const std::string& given, long bills) {
  const std::string dir = data::demoFolder(given);
  const std::string data = vatInstallation(dir);
  {
    ScriptedUi ui;
    Session session(ui);
    accounts::openDemoCompany(session, dir);
    addVatMasters(session);
    session.workspace().closeAll();
  }
  auto open = [&](const char* stem) {
    auto t = engine::Table::open(data::tableFile(data, "DT", stem), engine::OpenMode::Exclusive);
    t->defineTags(data::engineTags(*data::findTable(stem)));
    return t;
  };
  auto headers = open("twslh");
  auto summaries = open("twslh2");
  const Date start = Date::fromStored(kYearStart);
  for (long i = 0; i < bills; ++i) {
    const std::string unq = zeroFilled(i + 1, 6);
    const std::string date = start.addDays(i * 365 / std::max(1L, bills)).stored();
    const bool out = i % 10 == 9;
    const char* book = i % 20 == 7 ? "S40" : "S01";
    const int parts = 2 + static_cast<int>(i % 2);
    Amount amt, vat;
    std::vector<std::pair<const Category*, Amount>> rows;
    for (int p = 0; p < parts; ++p) {
      const Category& c = kCategories[static_cast<std::size_t>(i + p * 4) % std::size(kCategories)];
      const Amount value = Amount::fromPaise(10000 + (i * 37 + p * 1301) % 900000);
      rows.emplace_back(&c, value);
      amt += value;
      vat += value.percent(Decimal::ofStored(c.rate));
    }
    headers->appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(book)}, {"date", Value(date)},
                           {"f_mbrnch", Value("000000")}, {"f_mas", Value(kCustomers[i % 3])},
                           {"bn", Value(rightAligned(i + 1, 10))}, {"outofst", Value(out)},
                           {"amt", Value(amt.text())}, {"lstamt", Value(vat.text())},
                           {"netamt", Value((amt + vat).text())}});
    for (const auto& [c, value] : rows)
      summaries->appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(book)}, {"date", Value(date)},
                               {"f_mstcat", Value(c->code)}, {"tsale", Value(value.text())},
                               {"lstamt", Value(value.percent(Decimal::ofStored(c->rate)).text())}});
  }
  headers->flush();
  summaries->flush();
  return data;
}

}  // namespace orv::programs::vat
