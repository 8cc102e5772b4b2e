/*
 * Builds a sample of instalment selling by running the same save routines the entry screens use,
 * rather than writing finished figures. One account is added first, because the invoices,
 * schedules and receipt all refer to it by code. Each invoice is saved before its schedule, since
 * the schedule takes its due from the stored bill, and the receipt comes last so that there are
 * instalments to apply it to. A step that cannot be done throws Refused, which ends the run and is
 * reported in the result together with whatever was made before it.
 */
#include "programs/vouchers/instalment_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/posting/posting_keys.h"
#include "programs/vouchers/instalment_plan.h"
#include "programs/vouchers/instalment_post.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

using engine::Table;
using engine::Value;

// Thrown by the helpers and caught only in postDemoInstalments, where `what` becomes the refusal
// text. It should therefore read as the name of the thing that could not be made.
struct Refused {
  std::string what;
};

// A missing table ends the run through Refused, so callers can use the reference without a null
// check.
Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw Refused{std::string("the table ") + alias};
  return *t;
}

// The customer: kept as a loan account ("Is Loan A/c") under loans and
// advances, where the dealer's instalment sales stand.
void addCustomer(Session& session) {
  Table& mas = tableOf(session, "mas");
  engine::TablePlace keep(mas);
  mas.setOrder("");
  std::vector<std::pair<std::string, Value>> row;
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "A00001") {
      // City and state are copied from account A00001 when it exists and the table has those
      // fields; otherwise the new customer is stored without them. The values are collected first
      // and appended after the scan, so the loop never meets its own new record.
      for (const char* field : {"city", "f_mstate"})
        if (mas.hasField(field)) row.emplace_back(field, mas.value(field));
      break;
    }
  row.emplace_back("f_msch", Value("B04"));
  row.emplace_back("code", Value(kDemoInstalmentAccount));
  row.emplace_back("name", Value("RAVI KUMAR (INSTALMENTS)"));
  row.emplace_back("add1", Value("12 STATION ROAD"));
  row.emplace_back("instac", Value(true));
  row.emplace_back("instig", Value(true));
  mas.appendRecord(row);
}

// A credit invoice of the sales book to the customer, with its lines saved
// by the line save, totalled and posted as the entry's Exit leaves it, the
// down payment taken with the bill.
std::string saveInvoice(Session& session, data::CompanyGlobals& g, const Date& date,
                        const std::vector<std::pair<const char*, double>>& lines, double downPayment) {
  const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "salinv");
  inv::HeaderEntry header;
  header.date = date.stored();
  header.party = kDemoInstalmentAccount;
  header.dueDate = date.addDays(30).stored();
  header.agent = "000001";
  header.partyName = header.name = "RAVI KUMAR (INSTALMENTS)";
  // The number is asked for just before the save, so the second invoice gets its number after the
  // first one is already stored.
  header.number = inv::proposeInvoice(session, "S01").number;
  const inv::SaveResult saved = inv::cmdsave(session, c, inv::entryLayout(c, g), "", header, {c.menuid1, g.usercd});
  if (!saved.saved()) throw Refused{"the instalment invoice"};
  // The lines need saved.unq, so the header must exist before this loop. Quantity is 1 on each,
  // which is why the amount equals the rate.
  for (const auto& [product, rate] : lines) {
    lines::LineEntry line;
    line.product = product;
    line.make = "001";
    line.pack = "000000";
    line.unit = "000001";
    line.category = "T02";
    line.qty = 1;
    line.rate = rate;
    line.amt = rate;
    if (!lines::saveLine(session, c, saved.unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                         lines::documentTotalsOnly())
             .saved)
      throw Refused{"a line of the instalment invoice"};
  }
  const inv::DocumentContext posting = inv::routeDocument(session, inv::DocumentKind::SLI, "S01");
  // The footer is loaded only now, after the lines are in, and the down payment is set on it
  // before cmdcalc runs. Loading it earlier would miss what the line saves changed.
  inv::DocumentFooter footer = inv::loadDocument(session, posting, saved.unq).footer;
  footer.cashrec = downPayment;
  inv::cmdcalc(session, posting, saved.unq, footer, inv::accountsPosting());
  return saved.unq;
}

// The schedule as a user makes it: Save with the number of instalments,
// then the last one edited so that they add up to the due.
int makeSchedule(Session& session, const std::string& bill, long count, const Date& start) {
  std::optional<Schedule> s = openSchedule(session, "twslh", "twsll", "S01", bill);
  if (!s) throw Refused{"the schedule of the instalment invoice"};
  // In add mode saveSchedule generates the rows without asking anything, so the scripted session
  // needs no answers here.
  bool addMode = true;
  ScheduleEntry e;
  e.count = count;
  e.lateFee = Amount::rupees(50);
  e.start = start.stored();
  // The rows are checked as well as the refusal, because saveSchedule also returns without a
  // refusal when the tables or the header are not there.
  if (saveSchedule(session, *s, e, addMode).refusal.refused() || s->rows.empty())
    throw Refused{"the instalments of the invoice"};
  // Equal instalments rounded to the rupee can miss the due. With 10,000.00 over 3, each is
  // 3,333.00 and the total 9,999.00, so the last is saved as 3,333.00 + 1.00 = 3,334.00. `last`
  // points into s->rows, which reread clears, so it must not be used after that call.
  const ScheduleRow& last = s->rows.back();
  if (s->total != s->due &&
      saveInstalment(session, last.eiunq, last.date, last.amount + (s->due - s->total)).refused())
    throw Refused{"the last instalment"};
  reread(session, *s);
  if (!exitRefusal(session, *s).empty()) throw Refused{"the schedule's Exit: " + exitRefusal(session, *s)};
  return static_cast<int>(s->rows.size());
}

}  // namespace

DemoInstalments postDemoInstalments(const std::string& dir) {
  DemoInstalments made;
  made.account = kDemoInstalmentAccount;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);
  try {
    // Checked before the customer is added, so a company without instalment tables is left
    // unchanged.
    if (session.workspace().byAlias("twslhi") == nullptr) throw Refused{"the instalment tables"};
    addCustomer(session);
    // A phone on 3 instalments, 2,000.00 paid down; then an accessory on 2.
    // After the last invoice of the book: its numbers run with the dates.
    std::string last = start.stored();
    {
      Table& bills = tableOf(session, "twslh");
      engine::TablePlace keep(bills);
      bills.setOrder("");
      // Stored dates are yyyymmdd, so comparing them as text also compares them in time. With no
      // later bill in the book, `last` stays at the start of the year and the first invoice falls
      // on the day after it.
      for (bills.goTop(); !bills.eof(); bills.skip())
        if (bills.trimmed("f_mbook") == "S01" && bills.trimmed("date") > last) last = bills.trimmed("date");
    }
    const Date firstDate = Date::fromStored(last).addDays(1);
    made.firstBill = saveInvoice(session, g, firstDate, {{"S00001", 12500}}, 2000);
    made.instalments += makeSchedule(session, made.firstBill, 3, firstDate.addDays(30));
    const Date secondDate = firstDate.addDays(4);
    made.secondBill = saveInvoice(session, g, secondDate, {{"M00001", 1450}, {"M00001", 1450}}, 0);
    made.instalments += makeSchedule(session, made.secondBill, 2, secondDate.addDays(30));

    // The first month's money and a little more, received in cash.
    VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    // The first schedule starts 30 days after firstDate and the second 34 days after it, so on day
    // 31 just one instalment has fallen due.
    in.date = firstDate.addDays(31).stored();
    in.branch = session.globals().branchcode;
    in.account.code = kDemoInstalmentAccount;
    in.amount = Amount::rupees(5000);
    in.narration[0] = "FIRST INSTALMENT";
    const VoucherSave receipt = saveVoucher(session, in, voucherMenuId(in.book));
    if (!receipt.saved()) throw Refused{"the instalment receipt: " + receipt.refusal};
    made.receiptKey = receipt.key;
    Table& allocations = tableOf(session, "twslhr");
    engine::TablePlace keep(allocations);
    allocations.setOrder("");
    for (allocations.goTop(); !allocations.eof(); allocations.skip())
      if (allocations.trimmed("cbjunq") == receipt.key) ++made.allocations;
    // The rebuild runs after the receipt has been applied, so a count of 0 means that saving the
    // voucher and rebuilding the account reach the same figures.
    made.rebuildWrites = ipost(session, kDemoInstalmentAccount).written;
  } catch (const Refused& r) {
    // Keys and counts set before the refusal stay in `made`. The last message shown to the
    // scripted user is added because it often says why the save was refused.
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::vouchers
