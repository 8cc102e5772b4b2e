#include "programs/vouchers/demo_vouchers.h"

#include "programs/vouchers/bulk_entries.h"

#include <filesystem>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/openings.h"
#include "programs/inv/document_context.h"
#include "programs/posting/cash_book.h"
#include "programs/posting/farepl.h"
#include "programs/vouchers/bill_settlement.h"
#include "programs/vouchers/bulk_entries.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

using engine::Table;
using engine::Value;

Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("demo: table ") + alias + " is not open");
  return *t;
}

// Sets fields of the master row `code` of `alias`.
void change(Session& session, const char* alias, const std::string& code,
            const std::vector<std::pair<std::string, Value>>& fields) {
  Table& t = tableOf(session, alias);
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.record().trimmed("code") == code) {
      t.replace(fields);
      return;
    }
}

constexpr const char* kBillWise = "A00001";  // ANAND MOBILE CENTRE
constexpr const char* kCashParty = "M00001";  // MEHTA TELECOM
constexpr const char* kSupplier = "K00001";

}  // namespace

DemoVouchers postDemoVouchers(const std::string& dir) {
  DemoVouchers made;
  made.billWiseParty = kBillWise;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);

  // The accounts the vouchers post to, as the special accounts of their types.
  Table& mas = tableOf(session, "mas");
  mas.appendRecord({{"code", Value("I00001")}, {"name", Value("INTEREST A/C")}, {"f_msch", Value("D01")},
                    {"atype", Value(2)}});
  mas.appendRecord({{"code", Value("T00001")}, {"name", Value("TDS PAYABLE A/C")}, {"f_msch", Value("A04")},
                    {"atype", Value(8)}});
  mas.appendRecord({{"code", Value("B00001")}, {"name", Value("BANK COMMISSION A/C")}, {"f_msch", Value("D01")},
                    {"atype", Value(9)}});
  g.cdintr = "I00001";
  g.tdsac1 = "T00001";
  g.cdcomm = "B00001";

  // The books' openings: cash in hand and money in the bank, brought in
  // by the capital. Each book keeps its opening row's key.
  struct Opening {
    const char* book;
    Amount amount;
  };
  Amount capital;
  for (const Opening& o : {Opening{"C01", Amount::rupees(25000)}, Opening{"B01", Amount::rupees(200000)}}) {
    posting::VoucherRow row;
    row.f_mbook = o.book;
    row.f_mas = std::string(o.book) + "BBB";
    row.date = start.stored();
    row.amt = o.amount;
    const std::string key = posting::appendVoucher(session, {row});
    change(session, "bk", o.book, {{"unq", Value(key)}, {"opbal", Value((-o.amount).text())}});
    change(session, "mas", std::string(o.book) + "BBB", {{"opbal", Value((-o.amount).text())}});
    // The book's account opens so in the working branch too, so the
    // company's and the branch's openings agree.
    {
      const std::string account = std::string(o.book) + "BBB", branch = session.globals().branchcode;
      (void)accounts::netOpening(session, account, branch);  // opens the branch openings' table
      Table& openings = tableOf(session, "masot");
      engine::TablePlace keep(openings);
      openings.setOrder("");
      bool found = false;
      for (openings.goTop(); !openings.eof(); openings.skip())
        if (openings.record().trimmed("code") == account && openings.record().trimmed("f_mbrnch") == branch) {
          openings.replace("opbal", Value((-o.amount).text()));
          found = true;
        }
      if (!found)
        openings.appendRecord({{"code", Value(account)}, {"f_msch", Value("B03")}, {"f_mbrnch", Value(branch)},
                               {"opbal", Value((-o.amount).text())}});
    }
    capital += o.amount;
  }
  // The capital brings them in, on top of whatever opening it has.
  {
    const std::string branch = session.globals().branchcode;
    const accounts::NetOpening before = accounts::netOpening(session, "C00001", branch);
    const Amount brought = capital;
    if (accounts::saveNetOpening(session, "C00001", branch, before.company + brought, before.branch + brought) !=
        accounts::OpeningFault::None)
      made.refusal = "the capital's opening was not saved";
  }

  // One customer followed bill by bill: its invoices are posted again, so
  // that each has its bill row.
  change(session, "mas", kBillWise, {{"outvw", Value(true)}});
  // Its opening of 25,000.00 is a bill of the year before, as the opening
  // bills screen enters it: its dues then agree with its ledger.
  {
    const std::string branch = session.globals().branchcode;
    const accounts::BillEntry opening{"AM/88", start.addDays(-25).stored(), "25000.00", "D"};
    if (accounts::addOpeningBill(session, kBillWise, branch, opening) != accounts::BillFault::None ||
        !accounts::closeOpeningBills(session, kBillWise, branch))
      if (made.refusal.empty()) made.refusal = std::string("the opening bill of ") + kBillWise + " was not saved";
  }
  {
    const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::SLI, "S01");
    std::vector<std::string> keys;
    Table& headers = tableOf(session, "twslh");
    {
      engine::TablePlace keep(headers);
      headers.setOrder("");
      for (headers.goTop(); !headers.eof(); headers.skip())
        // Its invoices only: the party's credit note (book SCR) in the
        // same table is not an invoice, and posting it as one debits the
        // party with what the note credits it.
        if (headers.record().trimmed("f_mas") == kBillWise && headers.record().trimmed("f_mbook") != "SCR")
          keys.push_back(headers.record().trimmed("unq"));
    }
    for (const std::string& unq : keys)
      if (!posting::farepl(session, context, unq, "SLI", posting::RefusalShown::Caller).posted() &&
          made.refusal.empty())
        made.refusal = "invoice " + unq + " of " + kBillWise + " not posted again";
  }

  auto voucher = [&](const char* book, bool receipt, const std::string& account, int day, double amount) {
    VoucherInput in;
    in.book = book;
    in.receipt = receipt;
    in.date = start.addDays(day).stored();
    in.branch = "000000";
    in.account.code = account;
    in.amount = Amount::ofNumber(amount);
    in.tdsAccount.code = g.tdsac1;
    return in;
  };
  auto save = [&](const VoucherInput& in) {
    const VoucherSave s = saveVoucher(session, in, voucherMenuId(in.book));
    if (s.saved()) ++made.vouchers;
    else if (made.refusal.empty()) made.refusal = s.refusal;
    return s;
  };

  // A cash receipt with a discount.
  {
    VoucherInput in = voucher("C01", true, kCashParty, 12, 15000);
    in.number = 1;
    in.discount = Amount::ofNumber(150);
    in.narration[0] = "Rec.1 ";
    in.narration[1] = "PART PAYMENT, DISCOUNT ALLOWED";
    save(in);
  }
  // A bank receipt against the customer's first two open invoices.
  {
    BillWorkRequest request;
    request.receipt = true;
    request.account = kBillWise;
    request.branch = "000000";
    BillWork work = BillWork::read(session, request);
    Amount amount;
    std::vector<std::size_t> bills;
    // Invoices of this year: the opening bill stays open.
    for (std::size_t i = 0; i < work.rows().size() && bills.size() < 2; ++i)
      if (!work.rows()[i].onAccount() && work.rows()[i].open.negative() &&
          engine::trimmed(work.rows()[i].unq) != accounts::kOpeningBillKey) {
        bills.push_back(i);
        amount += work.rows()[i].open.magnitude();
      }
    request.amount = amount;
    work = BillWork::read(session, request);
    for (std::size_t i : bills) work.adjust(i, work.rows()[i].open.magnitude(), 'C', {}, {}, {});
    if (bills.size() == 2 && work.exitRefusal().empty()) {
      VoucherInput in = voucher("B01", true, kBillWise, 20, amount.toNumber());
      in.number = 204518;
      in.chequeDate = start.addDays(19).stored();
      in.bankName = "HDFC BANK";
      in.narration[0] = firstNarrationLine("", true, in.number, in.bankName, in.chequeDate, "");
      in.narration[1] = "AGAINST TWO INVOICES";
      in.adjustedAmount = amount;
      in.settlements = work.settlements();
      const VoucherSave s = save(in);
      made.bankReceiptKey = s.key;
    } else if (made.refusal.empty()) {
      made.refusal = "the bill-wise customer has no two open invoices";
    }
  }
  // A bank payment to the supplier with bank commission and TDS.
  {
    VoucherInput in = voucher("B01", false, kSupplier, 24, 40000);
    in.number = 310077;
    in.commission = Amount::ofNumber(35);
    in.tds = Amount::ofNumber(400);
    in.bankName = "STATE BANK OF INDIA";
    in.narration[0] = firstNarrationLine("", true, in.number, "SBI", "", "");
    in.narration[1] = "ON ACCOUNT OF PURCHASES";
    save(in);
  }
  // Cash deposited into the bank.
  {
    VoucherInput in = voucher("C01", false, "B01BBB", 27, 10000);
    in.narration[0] = "CASH DEPOSITED IN BANK";
    save(in);
  }
  // The shop's rent, paid from the cash book on the 5th of every month:
  // a series of the bulk entries.
  {
    mas.appendRecord({{"code", Value("E00001")}, {"name", Value("SHOP RENT A/C")}, {"f_msch", Value("D01")}});
    BulkEntryInput rent;
    rent.account = "E00001";
    rent.from = g.dtbegfyr;
    rent.to = g.dtendfyr;
    rent.postingType = 'M';
    rent.firstMonthFrom = start.addDays(4).stored();
    rent.firstMonthTo = start.addDays(4).stored();
    rent.amount = Amount::rupees(1500);
    rent.kind = 'P';
    rent.book = "C01";
    rent.narration1 = "SHOP RENT";
    rent.narration2 = "PAID IN CASH";
    rent.branch = "000000";
    BulkDraws draws(1);
    const BulkEntryResult r = smexprep(session, rent, draws, "blkentry");
    made.vouchers += r.written;
    made.rentVouchers = r.written;
    if (!r.refusal.empty() && made.refusal.empty()) made.refusal = r.refusal;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  if (made.refusal.empty() && !messages.empty()) made.refusal = messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::vouchers
