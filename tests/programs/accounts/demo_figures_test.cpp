// The demo's figures as `orv-admin demo` makes them through the system's
// own saves, report by report: one party's dues by due date, a bill's
// receipts, stock by last rate, the converted invoices' due dates and the
// challans the due list offers at each branch.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/day_book.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"
#include "programs/accounts/openings.h"
#include "programs/inv/due_challan.h"
#include "programs/stock/stock_last_rate.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

// Runs the installation tool; its exit code, its output in `out`.
int admin(const std::string& args, std::string& out) {
  out.clear();
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A figure of the demo, as text, against the one its documents give.
struct Case {
  const char* name;
  std::function<std::string(Session&, const data::CompanyGlobals&)> figure;
  std::string want;
};

void check(Session& session, const data::CompanyGlobals& g, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.figure(session, g), c.want);
  }
}

// The dues of one party, row by row: key and amount.
std::string duesOf(Session& session, const data::CompanyGlobals& g, const std::string& party, const char* monthDay,
                   bool bybndt, bool allParty) {
  DuesOptions o;
  o.maswise = true;
  o.parties = {party};
  o.date = g.dtbegfyr.substr(0, 4) + monthDay;
  o.bybndt = bybndt;
  o.allParty = allParty;
  std::string out;
  for (const DueRow& r : computeDues(session, o))
    out += (out.empty() ? "" : " ") + engine::trimmed(std::string(r.unq.view())) + " " + r.amt.text();
  return out;
}

// The receipts the bill receipts register lists under a bill.
std::string receiptsOf(Session& session, const data::CompanyGlobals& g, const std::string& book, const char* bn) {
  std::string out;
  for (const ReceiptBill& b : billReceipts(session, g.dtbegfyr, g.dtendfyr))
    if (b.book == book && engine::trimmed(b.bn) == bn)
      for (const BillReceipt& r : b.receipts) out += (out.empty() ? "" : " ") + r.date + " " + r.amt.text();
  return out;
}

// What stock by last rate leaves of a product on the year's last day:
// its layers' quantities and values.
std::string lastRateOf(Session& session, const data::CompanyGlobals& g, const std::string& product) {
  Decimal qty;
  Amount value;
  for (const stock::LastRateRow& r : stock::stockByLastRate(session, g.dtendfyr).rows)
    if (r.product == product) {
      qty = qty + r.qty;
      value += r.value;
    }
  return qty.text() + " " + value.text();
}

std::string layersOf(Session& session, const data::CompanyGlobals& g, const std::string& product) {
  std::string out;
  for (const stock::LastRateRow& r : stock::stockByLastRate(session, g.dtendfyr).rows)
    if (r.product == product)
      out += (out.empty() ? "" : " ") + r.date + " " + r.qty.text() + " at " + r.cost.text() + " = " + r.value.text();
  return out;
}

// The sales-side documents due before their own date.
std::string dueBeforeTheirDate(Session& session) {
  engine::Table& h = companyTable(session, "twslh");
  std::string out;
  for (h.goTop(); !h.eof(); h.skip()) {
    const std::string due = h.trimmed("duedate");
    if (!due.empty() && due < h.trimmed("date")) out += (out.empty() ? "" : " ") + h.trimmed("bn");
  }
  return out;
}

// The due challan list of a product and salesman at a working branch.
std::string dueChallansAt(Session& session, const char* branch, const char* product, const char* salesman) {
  const std::string working = session.globals().branchcode;
  session.globals().branchcode = branch;
  std::string out;
  for (const inv::DueChallanRow& r : inv::dueChallans(session, product, salesman).rows)
    out += (out.empty() ? "" : " ") + r.eunq + " " + r.pending.text();
  session.globals().branchcode = working;
  return out;
}

TEST(DemoFigures, TheFullDemosReportsGiveTheFiguresItsDocumentsMake) {
  orv::testing::TempDir tmp("orv_demo_figures");
  const std::string dir = (tmp.dir / "demo").string();
  std::string out;
  ASSERT_EQ(admin("demo " + dir, out), 0) << out;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = openDemoCompany(session, dir);
  const std::vector<Case> cases = {
      // A00001 settles bill by bill; its bills of April fall due in May. Its
      // payments of them follow their bills, and so do a 24/05 invoice's
      // insurance and R.T.O. charges; what is left is its opening bill of
      // the year before and the credit note of 21/04, neither with a due date.
      {"dues by due date as on 30/04: the opening bill and the credit note of 21/04, no bill of April",
       [](Session& s, const data::CompanyGlobals& g) { return duesOf(s, g, "A00001", "0430", false, true); },
       "OPB000000 25000.00 SCR000032 -566.00"},
      // The bank receipt paid the bills of 01/04 and 03/04, the journal
      // settled 05/04's with a rate difference and a discount.
      {"dues by due date as on 05/05: the bills due by then are settled",
       [](Session& s, const data::CompanyGlobals& g) { return duesOf(s, g, "A00001", "0505", false, true); },
       "OPB000000 25000.00 SCR000032 -566.00"},
      {"dues by due date as on 07/05: the bill of 07/04 falls due",
       [](Session& s, const data::CompanyGlobals& g) { return duesOf(s, g, "A00001", "0507", false, true); },
       "OPB000000 25000.00 S01000007 1864.40 SCR000032 -566.00"},
      {"A00001's dues as on the year's last day equal its ledger",
       [](Session& s, const data::CompanyGlobals& g) {
         DuesOptions o;
         o.maswise = true;
         o.parties = {"A00001"};
         o.date = g.dtendfyr;
         o.allParty = true;
         Amount dues;
         for (const DueRow& r : computeDues(s, o)) dues += r.amt;
         const AccountLedger ledger = accountLedger(s, {"A00001", g.dtbegfyr, g.dtendfyr, ""});
         return (dues + ledger.closing).text();
       },
       "0.00"},
      {"bill 9004 shows no receipts: its insurance and R.T.O. rows are its own",
       [](Session& s, const data::CompanyGlobals& g) { return receiptsOf(s, g, "S01", "9004"); }, ""},
      {"bill 1 of 01/04 keeps its bank receipt",
       [](Session& s, const data::CompanyGlobals& g) {
         std::string all = receiptsOf(s, g, "S01", "1");
         return all.substr(0, all.find(' ', all.find(' ') + 1));
       },
       g.dtbegfyr.substr(0, 4) + "0421 28637.20"},
      // 160 strips bought, 20 sold, a challan of 12 to the salesman of which
      // an invoice billed 5: 7 still out on the challan, 5 on the invoice.
      {"stock by last rate counts a challan billed in part by its due quantity",
       [](Session& s, const data::CompanyGlobals& g) { return lastRateOf(s, g, "P10009"); }, "128.00000 3651.20"},
      {"no converted invoice is due before its own date",
       [](Session& s, const data::CompanyGlobals&) { return dueBeforeTheirDate(s); }, ""},
      {"the salesman's due challans of the head office are offered there",
       [](Session& s, const data::CompanyGlobals&) { return dueChallansAt(s, "000000", "S00001", "000003"); },
       "000000015 1.00000 000000016 1.00000 000000017 1.00000"},
      {"accopbal shows no difference: the books' openings reach the branch",
       [](Session& s, const data::CompanyGlobals&) {
         const OpeningList list = openingList(s, s.globals().branchcode);
         return std::string(openingDifference(list.debit, list.credit).shown ? "company differs " : "") +
                (openingDifference(list.branchDebit, list.branchCredit).shown ? "branch differs" : "");
       },
       ""},
      {"every purchase from the supplier of another state is taxed IGST",
       [](Session& s, const data::CompanyGlobals&) {
         engine::Table& h = companyTable(s, "tpurh");
         std::vector<std::string> keys;
         for (h.goTop(); !h.eof(); h.skip())
           if (h.trimmed("f_mas") == "K00001") keys.push_back(h.trimmed("unq"));
         engine::Table& rows = companyTable(s, "tpurh2");
         std::string out;
         for (rows.goTop(); !rows.eof(); rows.skip())
           if (std::find(keys.begin(), keys.end(), rows.trimmed("unq")) != keys.end() &&
               (!Amount::ofStored(rows.text("sgstamt")).isZero() || !Amount::ofStored(rows.text("cgstamt")).isZero()))
             out += (out.empty() ? "" : " ") + rows.trimmed("unq");
         return (keys.empty() ? std::string("no purchase ") : std::string()) + out;
       },
       ""},
      {"the head office's due challans are not offered at another branch",
       [](Session& s, const data::CompanyGlobals&) { return dueChallansAt(s, "000001", "S00001", "000003"); }, ""},
  };
  check(session, g, cases);
  session.workspace().closeAll();
}

TEST(DemoFigures, TheVehicleDemosReturnedBikeIsValuedAtItsCost) {
  orv::testing::TempDir tmp("orv_demo_figures_bike");
  const std::string dir = (tmp.dir / "demo").string();
  std::string out;
  ASSERT_EQ(admin("demo --trade vehicles " + dir, out), 0) << out;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = openDemoCompany(session, dir);
  const std::vector<Case> cases = {
      {"the bike taken back on a party note is a layer at its own cost, 61,500.00 and 7,380.00 of tax",
       [](Session& s, const data::CompanyGlobals& g) {
         std::string all = layersOf(s, g, "C10008");
         const std::size_t at = all.find(g.dtbegfyr.substr(0, 4) + "0520");
         return at == std::string::npos ? all : all.substr(at);
       },
       g.dtbegfyr.substr(0, 4) + "0520 1.00000 at 68880.00 = 68880.00"},
  };
  check(session, g, cases);
  session.workspace().closeAll();
}

// The service centre's demo adds its parts books after the trades' books:
// every book keeps a code of its own.
TEST(DemoFigures, TheServiceCentresPartsBooksTakeCodesOfTheirOwn) {
  orv::testing::TempDir tmp("orv_demo_figures_parts");
  const std::string dir = (tmp.dir / "demo").string();
  std::string out;
  ASSERT_EQ(admin("demo --busstype 5 " + dir, out), 0) << out;
  ScriptedUi ui;
  Session session(ui);
  openDemoCompany(session, dir);
  engine::Table& books = companyTable(session, "bk");
  std::map<std::string, int> codes;
  for (books.goTop(); !books.eof(); books.skip()) ++codes[books.trimmed("code")];
  for (const auto& [code, count] : codes) EXPECT_EQ(count, 1) << "books with code " << code;
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing
