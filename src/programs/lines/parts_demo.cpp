/*
 * Adds a small parts trade to the demo company: two books, four parts with price rows, one
 * purchase bill and three sales invoices. The business type is set before the company is opened,
 * and books, parts and prices are stored before the documents that refer to them. The `line`
 * lambda fills an entry from a part, and `document` stores a header, saves its lines under the
 * header's key, then totals and posts it. Business type 4 takes the automobile parts, rules and
 * rate working, type 5 those of a service centre. Refused lines and messages are counted in the
 * result and do not stop the run.
 */
#include "programs/lines/parts_demo.h"

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/lines/demo_trade.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_parts.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {
namespace {

using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

// The parts books take the next free codes of their kinds (S05 and P05 on
// the plain demo), so that another demo book made before keeps its own.
std::string freeBookCode(engine::Table& books, char kind) {
  engine::TablePlace keep(books);
  books.setOrder("");
  // Deleted books are read too, so that the code of a deleted book is not given out again.
  books.setShowDeleted(true);
  int high = 0;
  for (books.goTop(); !books.eof(); books.skip()) {
    const std::string code = books.trimmed("code");
    // Only a letter followed by two digits counts, so a code such as S1A has no effect. The cast
    // is needed because isdigit is undefined for a negative char.
    if (code.size() == 3 && code[0] == kind && std::isdigit(static_cast<unsigned char>(code[1])) &&
        std::isdigit(static_cast<unsigned char>(code[2])))
      high = std::max(high, std::atoi(code.c_str() + 1));
  }
  books.setShowDeleted(false);
  char text[16];
  // A highest code of S04 or lower gives S05; S07 gives S08.
  std::snprintf(text, sizeof text, "%c%02d", kind, std::max(high + 1, 5));
  return text;
}
constexpr const char* kSupplier = "K00001";
constexpr const char* kCustomers[] = {"A00001", "M00001", "H00001"};

// Prices are held as text, so that they are read as exact decimals.
struct Part {
  const char* code;
  const char* icode;
  const char* name;
  const char* hsn;
  const char* category;  // the demo's GST categories: T01 18 %, T02 12 %, T03 5 %
  const char* net;       // the sale price before tax
  bool service;
};
// A service centre's parts and its labour.
const Part kServiceParts[] = {
    {"Q00001", "DSP-650", "DISPLAY PANEL 6.5 INCH", "85177090", "T01", "1800.00", false},
    {"Q00002", "CHG-PORT", "CHARGING PORT FLEX", "85177090", "T01", "250.00", false},
    {"Q00003", "BAT-CON", "BATTERY CONNECTOR", "85369090", "T01", "120.00", false},
    {"Q00004", "SV-LAB", "SERVICE LABOUR", "998729", "T01", "300.00", true},
};
// An automobile dealer's parts and its labour.
const Part kAutoParts[] = {
    {"Q00001", "BP-1001", "BRAKE PAD SET", "87083000", "T01", "950.00", false},
    {"Q00002", "AF-2001", "AIR FILTER", "84213100", "T01", "320.00", false},
    {"Q00003", "SP-3001", "SPARK PLUG", "85111000", "T01", "180.00", false},
    {"Q00004", "SV-LAB", "WORKSHOP LABOUR", "998714", "T01", "450.00", true},
};

// 12 in a width of 9 gives 000000012; a longer number is not cut.
std::string zeroFilled(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, n);
  return buf;
}
std::string rightAligned(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, n);
  return buf;
}

// The 18 % inclusive figure of a net price, to the paisa.
Decimal inclusiveOf(const Decimal& net) { return Amount::of(net).percent(Decimal::whole(118)).toDecimal(); }

}  // namespace

PartsDemo addPartsDemo(const std::string& given, int busstype) {
  // Tested before anything is opened or changed, so a wrong type leaves the installation as it
  // was.
  if (busstype != 5 && busstype != 4) throw std::invalid_argument("the parts demo is of business type 5 or 4");
  const std::string dir = std::filesystem::absolute(given).string();
  PartsDemo made;
  // The business type, before the company is opened for the parts.
  setDemoTrade(dir, busstype, 0);

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  auto table = [&](const char* alias) -> engine::Table& { return accounts::companyTable(session, alias); };
  const bool automobile = busstype == 4;
  // Both tables must have the same number of parts: only then does the choice stay an array that
  // the loop below can walk. The documents also pick parts by position, with the labour last.
  const auto& parts = automobile ? kAutoParts : kServiceParts;

  // The parts books, the parts and their price rows (two for the first part).
  const std::string salesBook = freeBookCode(table("bk"), 'S'), purchaseBook = freeBookCode(table("bk"), 'P');
  made.salesBook = salesBook;
  made.purchaseBook = purchaseBook;
  table("bk").appendRecord({{"code", Value(salesBook)}, {"name", Value("PARTS SALES")}, {"f_msch", Value("C01")},
                            {"f_mbrnch", Value("000000")}, {"bktype", Value(5)}, {"cmnl", Value(1)},
                            {"gstbook", Value(1)}});
  table("bk").appendRecord({{"code", Value(purchaseBook)}, {"name", Value("PARTS PURCHASE")},
                            {"f_msch", Value("C02")}, {"f_mbrnch", Value("000000")}, {"bktype", Value(5)},
                            {"cmnl", Value(1)}, {"gstbook", Value(1)}});
  table("bk").flush();
  long priceKey = 0;
  {
    engine::Table& rate = table("rate");
    engine::TablePlace keep(rate);
    rate.setOrder("");
    // Finds the highest price key in use; the new rows count on from it, so they do not repeat an
    // existing key.
    for (rate.goTop(); !rate.eof(); rate.skip()) priceKey = std::max(priceKey, std::atol(rate.trimmed("code").c_str()));
  }
  const Date start = Date::fromStored(g.dtbegfyr);
  std::map<std::string, std::string> newestPrice;
  for (const Part& p : parts) {
    // Each part needs its product row, its pack row and its unit row, all under the same code; the
    // lines further down name the same pack and unit.
    table("prd").appendRecord({{"code", Value(p.code)}, {"name", Value(p.name)}, {"icode", Value(p.icode)},
                               {"hsncode", Value(p.hsn)}, {"f_mstcat", Value(p.category)},
                               {"f_ucmas", Value("000001")}, {"f_mcmpny", Value("001")}, {"servprd", Value(p.service)}});
    table("mprdp").appendRecord({{"code", Value(p.code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")}});
    table("mprdu").appendRecord({{"code", Value(p.code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")},
                                 {"baseunit", Value("000001")}, {"stkround", Value(0)}});
    // Compares the pointers, not the text. This works because `p` refers to an element of `parts`,
    // so only the first part matches and gets two rows.
    const int rows = p.code == parts[0].code ? 2 : 1;
    for (int r = 0; r < rows; ++r) {
      // An older, lower price under the newest one.
      const Decimal net = r == 0 ? Decimal::ofStored(p.net) : Decimal::quotient(Decimal::ofStored(p.net) * Decimal::whole(9), Decimal::whole(10), 2);
      // The purchase price is 70 % of the sale price: 1800.00 gives 1260.00, and the older row's
      // 1620.00 gives 1134.00.
      const Decimal purchase = Decimal::quotient(net * Decimal::whole(7), Decimal::whole(10), 2);
      const std::string code = zeroFilled(++priceKey, 9);
      // Only the newest row's key is kept; `line` puts it on the entry as the price row the rate
      // came from.
      if (r == 0) newestPrice[p.code] = code;
      // The newest row takes effect 30 days into the year and the older one on the first day. The
      // documents start on day 31, so the newest price is in force for all of them.
      table("rate").appendRecord({{"code", Value(code)},
                                  {"effdate", Value(start.addDays(r == 0 ? 30 : 0).stored())},
                                  {"f_mprd", Value(p.code)},
                                  {"f_mcmpny", Value("001")},
                                  {"f_mpack", Value("000000")},
                                  {"f_mstcat", Value(p.category)},
                                  {"sprice", Value(net.text())},
                                  {"netprice", Value(net.text())},
                                  {"svatpaid", Value(inclusiveOf(net).text())},
                                  {"pvr", Value(purchase.text())},
                                  {"pvatpaid", Value(inclusiveOf(purchase).text())}});
    }
  }
  for (const char* alias : {"prd", "mprdp", "mprdu", "rate"}) table(alias).flush();

  // The rules must match the business type set above, and the same set serves purchases and sales.
  const LineVariantRules rules = automobile ? autoPartsLineRules() : serviceLineRules();
  auto document = [&](bool purchase, int day, const std::string& party, long number,
                      const std::vector<LineEntry>& lines) {
    const char* alias = purchase ? "tpurh" : "twslh";
    engine::Table& headers = table(alias);
    const std::string unq = *drawKey(headers, "unq", 6);
    const std::string date = start.addDays(day).stored();
    // The purchase number is text such as PB/1, while a sales number is right-aligned in ten
    // places.
    Row header = {{"unq", Value(unq)},
                  {"f_mbook", Value(purchase ? purchaseBook : salesBook)},
                  {"date", Value(date)},
                  {"f_mbrnch", Value("000000")},
                  {"f_mas", Value(party)},
                  {"cscr", Value(1)},
                  {"duedate", Value::date(start.addDays(day + 30).stored())},
                  {"bn", Value(purchase ? "PB/" + std::to_string(number) : rightAligned(number, 10))}};
    // Only a purchase carries a bill date of its own; here it is the same day as the document.
    if (purchase) header.push_back({"bdate", Value::date(date)});
    {
      engine::Table& accounts = table("mas");
      engine::TablePlace keep(accounts);
      accounts.setOrder("code");
      // The party's name and address are copied into the header. The names are shifted: the
      // header's `add` takes `add1`, and its `add1` takes `add2`. A party that is not found leaves
      // these fields out.
      if (accounts.seek(party, engine::CompareMode::Exact))
        for (const auto& [to, from] : {std::pair<const char*, const char*>{"name", "name"}, {"add", "add1"},
                                       {"add1", "add2"}, {"city", "city"}, {"tin", "gstin"}})
          header.push_back({to, Value(accounts.trimmed(from))});
    }
    // The header has to be stored before the lines, because saveLine and loadDocument are given
    // only its key.
    headers.appendRecord(header);
    headers.flush();
    const inv::DocumentKind kind = purchase ? inv::DocumentKind::PUR : inv::DocumentKind::SLI;
    const inv::DocumentContext context =
        inv::routeDocument(session, kind, purchase ? purchaseBook : salesBook, purchase ? "incombill" : "salinv");
    for (const LineEntry& line : lines) {
      // A refused line is counted and the document goes on with the others, so the totals below
      // cover the lines that were saved.
      const LineSaveResult saved = saveLine(session, context, unq, line, LineMode::Add, "", rules, documentTotalsOnly());
      if (saved.saved) ++made.lines;
      else ++made.refusedLines;
    }
    // Loaded only after the last line, so that the footer is read with all saved lines in place.
    const inv::DocumentFooter footer = inv::loadDocument(session, context, unq).footer;
    // The purchase bill's amount comes from its own lines: a run without posting gives the net
    // amount, which is written to the header before the posting run below.
    if (purchase) {
      const inv::DocumentFigures figures = inv::cmdcalc(session, context, unq, footer, {});
      engine::TablePlace keep(headers);
      headers.setOrder("unq");
      // The place in the headers is sought again by key, since the line saves and the totals have
      // run since the header was added.
      if (headers.seek(unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
      headers.flush();
    }
    inv::cmdcalc(session, context, unq, footer, inv::accountsPosting());
    // The choice yields the counter itself, so the one increment reaches either `bills` or
    // `invoices`.
    ++(purchase ? made.bills : made.invoices);
  };
  // A line of a part as the parts screen fills it from the part's newest
  // price row: the rate is the price, or `rate` when typed over.
  auto line = [&](const Part& p, int qty, bool purchase, const char* typedRate = nullptr) {
    LineEntry e;
    e.product = p.code;
    e.make = "001";
    e.pack = "000000";
    e.unit = "000001";
    e.category = p.category;
    const Decimal net = Decimal::ofStored(p.net);
    // The same 70 % as in the price rows above; the two must change together, or the purchase
    // lines no longer agree with the price row they name.
    const Decimal price = purchase ? Decimal::quotient(net * Decimal::whole(7), Decimal::whole(10), 2) : net;
    e.priceRow = newestPrice[p.code];
    e.qty = qty;
    // Worked from the listed price even when a rate is typed over: at 1800.00 it is 2124.00, also
    // on the line sold at 1750.00.
    e.netrate = inclusiveOf(price).toNumber();
    if (automobile) {
      // Gross rate less the dealer's discount: 5 % on a sale of the second part.
      e.lrate = price;
      // The discount applies to sales only, so the purchase of the same part keeps its full rate.
      e.cdrate = !purchase && p.code == parts[1].code ? Decimal::whole(5) : Decimal();
      const AutoFigures f = autoFigures(Decimal(), p.category, Decimal(), e.lrate, e.cdrate, Decimal::whole(qty));
      e.rate = f.rate.toNumber();
    } else {
      e.rate = price.toNumber();
      // The call number follows the quantity: 1 gives CALL-101 and 4 gives CALL-104, so lines of
      // equal quantity share one.
      e.callno = "CALL-" + std::to_string(100 + qty);
      e.callDate = start.addDays(33).display();
    }
    // Comes after both ways of working the rate, so a typed rate replaces either; the amount below
    // has to follow it to use the final figure.
    if (typedRate != nullptr) e.rate = Decimal::ofStored(typedRate).toNumber();
    e.amt = Amount::product(Decimal::whole(qty), Decimal::ofNumber(e.rate)).toNumber();
    // A labour line carries its name and code as a remark, such as SERVICE LABOUR,998729.
    if (p.service) e.remark = std::string(p.name) + "," + p.hsn;
    return e;
  };

  // The parts bought in, then sold on three invoices.
  document(true, 31, kSupplier, 1, {line(parts[0], 5, true), line(parts[1], 20, true), line(parts[2], 40, true)});
  // The sales fall after the purchase and stay within it: 2 of the 5 first parts, 2 of the 20
  // second and 4 of the 40 third are sold. The labour is sold without having been bought.
  document(false, 33, kCustomers[0], 1, {line(parts[0], 1, false), line(parts[3], 1, false)});
  document(false, 34, kCustomers[1], 2, {line(parts[1], 2, false), line(parts[2], 4, false)});
  // Sold below its price: the rate change log keeps the change.
  document(false, 35, kCustomers[2], 3, {line(parts[0], 1, false, automobile ? "900.00" : "1750.00")});

  {
    // Counts the rows the log holds once the documents are saved, whichever line wrote them. When
    // the table is not open under that alias, the count stays as it was.
    PieceTableOpen open(session, "trtlog");
    if (engine::Table* log = session.workspace().byAlias("trtlog"))
      for (log->goTop(); !log->eof(); log->skip()) ++made.rateLogRows;
  }
  // Collected last, so that messages from every step above are included; the first is kept as the
  // likeliest clue to where trouble began.
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  made.messages += static_cast<int>(messages.size());
  if (made.firstMessage.empty() && !messages.empty()) made.firstMessage = messages.front().text;
  // Closes the tables only after the log and the messages have been read.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::lines
