#include "programs/accounts/demo_documents.h"

#include <cstdio>
#include <vector>
#include <filesystem>

#include "data/company_globals.h"
#include "data/company_opening.h"
#include "data/fileload.h"
#include "engine/error.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_cash_documents.h"
#include "programs/accounts/demo_dues.h"
#include "programs/accounts/demo_final_accounts.h"
#include "programs/accounts/demo_notes.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/lines/serial_capture.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

struct Item {
  const char* product;
  const char* category;
  double rate;
};
// The demo's products with their tax categories.
const Item kItems[] = {{"M00001", "T02", 1450},
                       {"S00001", "T02", 12500},
                       {"C00001", "T01", 240},
                       {"E00001", "T01", 180},
                       {"B00001", "T01", 620}};

// What the opening-stock document holds of each product: enough for the
// month's documents and a new user's first sales.
constexpr double kOpeningQty = 100;

// The one product kept per serial: bought on the month's first purchase
// bill with a serial row for each handset, and sold one serial an invoice
// on the invoices of the following days.
constexpr const char* kHandset = "H00001";
constexpr int kHandsets = 6;
constexpr int kHandsetsSold = 4;
std::string handsetSerial(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%09d", 900 + n);
  return buf;
}

// The handset in the product master with its pack and unit, and its
// serials in the serial master, not yet bought in, as the serial master
// entry leaves them.
void addHandset(Session& session) {
  engine::Table& products = companyTable(session, "prd");
  for (products.goTop(); !products.eof(); products.skip())
    if (products.trimmed("code") == kHandset) return;
  products.appendRecord({{"code", Value(kHandset)}, {"name", Value("DEMO HANDSET")}, {"f_mstcat", Value("T02")},
                         {"f_ucmas", Value("000001")}, {"hsncode", Value("85171290")}, {"f_mcmpny", Value("001")},
                         {"lotwise", Value(true)}});
  companyTable(session, "mprdp").appendRecord(
      {{"code", Value(kHandset)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")}});
  companyTable(session, "mprdu").appendRecord({{"code", Value(kHandset)}, {"f_mpack", Value("000000")},
                                               {"f_ucmas", Value("000001")}, {"baseunit", Value("000001")},
                                               {"stkround", Value(0)}});
  engine::Table& serials = companyTable(session, "BATCH");
  for (int n = 1; n <= kHandsets; ++n)
    serials.appendRecord({{"code", Value(handsetSerial(n))}, {"batch", Value("HS" + handsetSerial(n).substr(5))},
                          {"f_mprd", Value(kHandset)}, {"f_mpack", Value("000000")}});
}

// The opening stock, entered as the opening-stock screen enters it: the
// header through the document save, each line through the line save (which
// moves the stock), then the totals. Dated the year's first day, before
// every other document. Returns false when a save was refused.
bool saveOpeningStock(Session& session, data::CompanyGlobals& g, const Date& start) {
  // The opening-stock screen offers the accounts the tax categories name
  // as their opening-stock account.
  const std::string account = kDemoOpeningStockAccount;
  engine::Table& accounts = companyTable(session, "mas");
  bool have = false;
  for (accounts.goTop(); !accounts.eof() && !have; accounts.skip()) have = accounts.trimmed("code") == account;
  if (!have)
    accounts.appendRecord({{"code", Value(account)}, {"name", Value("OPENING STOCK A/C")}, {"f_msch", Value("C06")},
                           {"atype", Value(1)}});
  engine::Table& categories = companyTable(session, "stc");
  for (categories.goTop(); !categories.eof(); categories.skip())
    if (categories.trimmed("f_maso").empty()) categories.replace("f_maso", Value(account));
  categories.flush();

  const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::POB, "POB", "opstk");
  inv::HeaderEntry header;
  header.date = start.stored();
  header.party = account;
  header.partyName = "OPENING STOCK A/C";
  header.dueDate = header.date;
  const inv::SaveResult saved =
      inv::cmdsave(session, context, inv::entryLayout(context, g), "", header, {"opstk", g.usercd});
  if (!saved.saved()) return false;
  for (const Item& item : kItems) {
    lines::LineEntry line;
    line.product = item.product;
    line.make = "001";
    line.pack = "000000";
    line.unit = "000001";
    line.category = item.category;
    line.qty = kOpeningQty;
    line.rate = item.rate * 0.8;  // valued at the purchase rate
    line.amt = line.qty * line.rate;
    const lines::LineSaveResult l = lines::saveLine(session, context, saved.unq, line, lines::LineMode::Add, "",
                                                    lines::generalLineRules(), lines::documentTotalsOnly());
    if (!l.saved) return false;
  }
  return true;
}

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

}  // namespace

data::CompanyGlobals& openDemoCompany(Session& session, const std::string& dir) {
  session.globals().installFolder = dir;
  data::CompanyGlobals& g = data::companyGlobals(session);
  const std::vector<data::CompanyYearRow> years = data::companyYears(dir);
  if (years.empty()) throw engine::FileError(dir + " lists no company-year");
  const data::YearOpening opening = data::openCompanyYear(session, g, years.front());
  if (!opening.opened) throw engine::FileError("the demo company in " + dir + " is not opened: " + opening.refusal);
  return g;
}

DemoDocuments postDemoDocuments(const std::string& dir) {
  DemoDocuments made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = openDemoCompany(session, dir);
  // Purchase posting sends a bill's labour and courier to the account of
  // additional charges (type 16), which the demo's chart lacks.
  if (g.cdadd.empty()) {
    companyTable(session, "mas").appendRecord({{"code", Value("L00001")}, {"name", Value("LABOUR AND COURIER A/C")},
                                                {"f_msch", Value("C03")}, {"atype", Value(16)}});
    g.cdadd = "L00001";
  }
  // The sales footer's "Freight" goes to the account of labour charged
  // (type 7): without it an invoice with freight is not posted.
  if (g.cdlbr.empty()) {
    companyTable(session, "mas").appendRecord({{"code", Value("L00002")}, {"name", Value("FREIGHT AND LABOUR CHARGED A/C")},
                                                {"f_msch", Value("C04")}, {"atype", Value(7)}});
    g.cdlbr = "L00002";
  }
  prepareDemoCustomers(session);
  const Date start = Date::fromStored(g.dtbegfyr);
  made.openingStock = saveOpeningStock(session, g, start);
  addHandset(session);
  auto add = [&](const char* alias, const Row& row) { companyTable(session, alias).appendRecord(row); };

  struct Kind {
    inv::DocumentKind kind;
    const char* book;
    const char* header;
    const char* lines;
    int every;  // a document every so many days
    const char* menu;
  };
  const Kind kinds[] = {{inv::DocumentKind::SLI, "S01", "twslh", "twsll", 1, "salinv"},
                        {inv::DocumentKind::PUR, "P01", "tpurh", "tpurl", 3, "incombill"},
                        {inv::DocumentKind::SIP, "S01", "topenh", "topenl", 5, "challan"}};
  const char* customers[] = {"A00001", "M00001"};
  long key = 0;
  // The invoices that sell a handset each, once the bill has bought them.
  std::vector<std::string> handsetInvoices;
  for (const Kind& k : kinds) {
    long number = 0;
    for (int day = 0; day < 30; day += k.every) {
      const std::string unq = zeroFilled(++key, 6);
      const std::string date = start.addDays(day).stored();
      const bool purchase = k.kind == inv::DocumentKind::PUR;
      const std::string party = purchase ? "K00001" : customers[number % 2];
      ++number;
      Row header = {{"unq", Value(unq)},       {"f_mbook", Value(k.book)},  {"date", Value(date)},
                    {"f_mbrnch", Value("000000")}, {"f_mas", Value(party)}, {"cscr", Value(1)},
                    {"duedate", Value::date(start.addDays(day + 30).stored())}};
      if (k.kind == inv::DocumentKind::SIP)
        header.push_back({"psno", Value(rightAligned(number, 10))});
      else
        header.push_back({"bn", Value(rightAligned(number, 10))});
      if (purchase) header.push_back({"bdate", Value::date(date)});
      // Cash received with every third invoice: the posting credits the
      // party and writes the cash-book row.
      if (k.kind == inv::DocumentKind::SLI && number % 3 == 0) header.push_back({"cashrec", Value(100.0)});
      // The party's particulars, as the entry screen copies them into the
      // document when the party is chosen.
      {
        engine::Table& accounts = companyTable(session, "mas");
        KeepPlace keep(accounts);
        accounts.setOrder("code");
        if (accounts.seek(party, engine::CompareMode::Exact)) {
          for (const auto& [to, from] : {std::pair<const char*, const char*>{"name", "name"}, {"add", "add1"},
                                         {"add1", "add2"}, {"city", "city"}, {"tin", "gstin"}}) {
            header.push_back({to, Value(accounts.trimmed(from))});
          }
        }
      }
      // OUT OF STATE as the entry screen sets it: by the party's GSTIN.
      {
        inv::HeaderEntry placed;
        placed.party = party;
        header.push_back({"outofst", Value(inv::gstinOutOfState(session, placed).value_or(false))});
      }
      add(k.header, header);
      // The lines through the line save, as the line screen saves them: it
      // checks the stock, writes the line and moves the running stock.
      const inv::DocumentContext lineContext = inv::routeDocument(session, k.kind, k.book, k.menu);
      auto saveLine = [&](const char* product, const char* category, double qty, double rate) {
        lines::LineEntry line;
        line.product = product;
        line.make = "001";
        line.pack = "000000";
        line.unit = "000001";  // PCS, the products' one unit
        line.category = category;
        line.qty = qty;
        line.rate = rate;
        line.amt = qty * rate;
        const lines::LineSaveResult saved = lines::saveLine(session, lineContext, unq, line, lines::LineMode::Add, "",
                                                            lines::generalLineRules(), lines::documentTotalsOnly());
        if (!saved.saved) ++made.refusedLines;
        return saved.saved ? saved.eunq : std::string();
      };
      for (int l = 0; l < 2; ++l) {
        const Item& item = kItems[(number + l * 2) % 5];
        const double qty = 1 + (number + l) % 4;
        saveLine(item.product, item.category, qty, purchase ? item.rate * 0.8 : item.rate);
      }
      // The handsets: all bought on the first bill, each with its serial row.
      if (purchase && number == 1) {
        const std::string eunq = saveLine(kHandset, "T02", kHandsets, 7200);
        for (int n = 1; n <= kHandsets && !eunq.empty(); ++n) {
          if (!lines::addSerialRow(session, lineContext, unq, eunq, handsetSerial(n), 1)) ++made.refusedLines;
          else ++made.serialRows;
        }
      }
      if (k.kind == inv::DocumentKind::SLI && number >= 2 && number <= kHandsetsSold + 1)
        handsetInvoices.push_back(unq);
      const inv::DocumentContext context = inv::routeDocument(session, k.kind, k.book);
      const inv::DocumentFooter footer = inv::loadDocument(session, context, unq).footer;
      if (purchase) {
        // The supplier's bill amount is typed from the bill: the demo's
        // supplier billed what the lines come to.
        const inv::DocumentFigures figures = inv::cmdcalc(session, context, unq, footer, {});
        engine::Table& headers = companyTable(session, k.header);
        KeepPlace keep(headers);
        headers.setOrder("unq");
        if (headers.seek(unq, engine::CompareMode::Exact)) headers.replace("billamt", Value(figures.netamt.text()));
      }
      inv::cmdcalc(session, context, unq, footer, inv::accountsPosting());
      (k.kind == inv::DocumentKind::SLI ? made.invoices : purchase ? made.bills : made.challans)++;
    }
  }
  // One handset on each of those invoices, dated after the bill: the line
  // and its serial row through the line save, which totals and posts the
  // invoice again.
  {
    const inv::DocumentContext sales = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "salinv");
    int serial = 0;
    for (const std::string& unq : handsetInvoices) {
      lines::LineEntry line;
      line.product = kHandset;
      line.make = "001";
      line.pack = "000000";
      line.unit = "000001";
      line.category = "T02";
      line.qty = 1;
      line.rate = 9000;
      line.amt = 9000;
      const lines::LineSaveResult saved = lines::saveLine(session, sales, unq, line, lines::LineMode::Add, "",
                                                          lines::generalLineRules(), lines::documentTotalsOnly());
      if (!saved.saved || !lines::addSerialRow(session, sales, unq, saved.eunq, handsetSerial(++serial), 1))
        ++made.refusedLines;
      else
        ++made.serialRows;
    }
  }
  // The month's second challan billed through the conversion, as "Challan
  // to Invoice Generate" bills it: one more invoice of the book, the
  // challan's rows marked billed, no stock moved. The other challans stay
  // pending for a user to convert.
  {
    engine::Table& challans = companyTable(session, "topenh");
    std::string unq, party;
    {
      KeepPlace keep(challans);
      challans.setOrder("");
      for (challans.goTop(); !challans.eof() && unq.empty(); challans.skip())
        if (engine::trimmed(challans.text("psno")) == "2" && challans.trimmed("bunq").empty()) {
          unq = challans.trimmed("unq");
          party = challans.trimmed("f_mas");
        }
    }
    if (!unq.empty()) {
      const inv::InvoiceProposal next = inv::proposeInvoice(session, "S01");
      inv::ConversionRequest rq;
      rq.book = "S01";
      rq.party = party;
      rq.challans = {unq};
      rq.number = std::to_string(next.number);
      rq.date = next.date;
      if (inv::smchallan2inv(session, rq).converted()) ++made.conversions;
    }
  }
  // Notes of the month's third week, after the documents they refer to.
  const DemoNotes notes = postDemoNotes(session, g, start, 20);
  made.notes = notes.party + notes.supplier;
  made.noteRefusal = notes.refusal;
  // Cash sales and cash purchases, so that the cash book has them day by day.
  {
    const DemoCashDocuments cash = postDemoCashDocuments(session, g, start);
    made.cashSales = cash.sales;
    made.cashPurchases = cash.purchases;
    made.refusedLines += cash.refusedLines;
  }
  prepareDemoFinalAccounts(session, g);
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  made.messages = static_cast<int>(messages.size());
  if (!messages.empty()) made.firstMessage = messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::accounts
