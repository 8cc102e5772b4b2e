/*
 * Builds sample journal vouchers in the company opened from a directory, running the ordinary save
 * path without a screen. Control runs straight down: open the company, append an account, then
 * three blocks that each save a debit line and, if it was accepted, a credit line of the same
 * amount. The first line is saved under kNewVoucher, and the key and number it returns are handed
 * to the second, which is what ties the pair together. The blocks share the session, the account
 * master and one result whose refusal keeps the earliest failure, so a later block still runs
 * after an earlier one was refused.
 */
#include "programs/journal/demo_journal.h"

#include <optional>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/openings.h"
#include "programs/journal/journal_save.h"
#include "programs/vouchers/bill_settlement.h"

namespace orv::programs::journal {
namespace {

using engine::Value;

constexpr const char* kBillWise = "A00001";  // ANAND MOBILE CENTRE, followed bill by bill
constexpr const char* kSupplier = "K00001";  // KAPOOR DISTRIBUTORS
constexpr const char* kFreight = "F00001";
constexpr const char* kRateDifference = "R00002";
constexpr const char* kFurniture = "F00002";     // a fixed asset
constexpr const char* kDepreciation = "D00002";  // the depreciation account (type 14)
constexpr const char* kCapital = "C00001";

}  // namespace

DemoJournal postDemoJournal(const std::string& dir) {
  DemoJournal made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // All the vouchers bear this one date, 28 days into the financial year: a year beginning on 1
  // April gives 29 April.
  const std::string date = Date::fromStored(g.dtbegfyr).addDays(28).stored();

  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) {
    made.refusal = "the account master is not open";
    return made;
  }
  // Appended before the first block, whose debit line is booked to this account.
  mas->appendRecord({{"code", Value(kRateDifference)}, {"name", Value("RATE DIFFERENCE A/C")},
                     {"f_msch", Value("D01")}, {"atype", Value(1)}});

  // Stores a refusal only while none is held, so the first cause survives later failures. The
  // result is returned as well, because the callers need its key and number and must not go on to
  // the credit line after a refusal.
  auto save = [&](const JournalEntry& e) {
    const JournalSave s = saveJournalLine(session, e, "jrnbvc");
    if (!s.saved() && made.refusal.empty()) made.refusal = s.refusal;
    return s;
  };
  // The amount is passed as a positive figure for both sides; the credit flag alone tells them
  // apart.
  auto line = [&](const std::string& key, const std::string& account, const Amount& amount, bool credit,
                  std::int64_t dvn, const char* narration) {
    JournalEntry e;
    e.voucherKey = key;
    e.date = date;
    e.dvn = dvn;
    e.account = account;
    e.amount = amount;
    e.credit = credit;
    e.narration[0] = narration;
    return e;
  };

  // The customer's oldest open invoice: a rate difference is allowed on it
  // and what is left below the next hundred rupees is taken as discount.
  {
    vouchers::BillWorkRequest request;
    request.receipt = true;
    request.account = kBillWise;
    request.branch = session.globals().branchcode;
    vouchers::BillWork work = vouchers::BillWork::read(session, request);
    std::optional<std::size_t> bill;
    // An invoice of this year, not the opening bill.
    for (std::size_t i = 0; i < work.rows().size() && !bill; ++i)
      if (!work.rows()[i].onAccount() && work.rows()[i].open.negative() &&
          work.rows()[i].open.magnitude() > Amount::rupees(500) &&
          engine::trimmed(work.rows()[i].unq) != accounts::kOpeningBillKey)
        bill = i;
    if (!bill) {
      made.refusal = "the bill-wise customer has no open invoice left";
    } else {
      const Amount open = work.rows()[*bill].open.magnitude();
      // 10000 paise are 100 rupees, so the remainder is the part above a whole hundred. An open
      // amount of 12,345.67 gives 45.67 + 100.00 = 145.67 as discount and leaves a round credit of
      // 12,200.00.
      const Amount discount = Amount::fromPaise(open.paise() % 10000) + Amount::rupees(100);
      const Amount credit = open - discount;
      const JournalSave first =
          save(line(kNewVoucher, kRateDifference, credit, false, nextDailyNumber(session, date), "RATE DIFFERENCE"));
      if (first.saved()) {
        request.amount = credit;
        // Read again now that the amount is known. The index found in the first reading is used on
        // this one, so both readings must list the rows in the same order.
        work = vouchers::BillWork::read(session, request);
        const std::string refused = work.adjust(*bill, credit, 'C', discount, {}, {});
        if (!refused.empty() || !work.exitRefusal().empty()) {
          made.refusal = refused.empty() ? work.exitRefusal() : refused;
        } else {
          JournalEntry party = line(first.key, kBillWise, credit, true, first.dvn, "RATE DIFFERENCE ALLOWED");
          // The credit and this discount together make up the whole open amount, 12,200.00 +
          // 145.67 = 12,345.67 in the example above. The settlements must come from the same work
          // object that was adjusted.
          party.disc = work.discountTotal().magnitude();
          party.settlements = work.settlements();
          if (save(party).saved()) {
            ++made.vouchers;
            made.settlementKey = first.key;
          }
        }
      }
    }
  }
  // A supplier's freight bill.
  {
    const Amount freight = Amount::rupees(1250);
    const JournalSave first =
        save(line(kNewVoucher, kFreight, freight, false, nextDailyNumber(session, date), "FREIGHT ON PURCHASES"));
    // The voucher is counted once both lines are saved; when the first is refused, the supplier's
    // line is not tried.
    if (first.saved() && save(line(first.key, kSupplier, freight, true, first.dvn, "FREIGHT BILL 4471")).saved())
      ++made.vouchers;
  }
  // A fixed asset for the depreciation chart: furniture brought in by an
  // opening of 50,000.00 against the capital, more of it bought on credit in
  // the year, its rates, and the depreciation account.
  {
    // Both accounts are appended before the opening and the purchase that use the furniture's
    // code.
    mas->appendRecord({{"code", Value(kFurniture)}, {"name", Value("FURNITURE AND FIXTURES")}, {"f_msch", Value("B01")},
                       {"deprt", Value("10.00")}, {"deprt1", Value("5.00")}});
    mas->appendRecord({{"code", Value(kDepreciation)}, {"name", Value("DEPRECIATION A/C")}, {"f_msch", Value("D01")},
                       {"atype", Value(14)}});
    const std::string branch = session.globals().branchcode;
    const Amount opening = Amount::rupees(50000);
    const accounts::NetOpening capital = accounts::netOpening(session, kCapital, branch);
    // Openings are signed, debit negative, and are given for company and branch. The capital's
    // present opening is read first and raised by the same 50,000, so the two changes cancel out:
    // a capital of 200,000 becomes 250,000 against the furniture's -50,000. If the furniture's
    // opening fails, the capital is left alone.
    if (accounts::saveNetOpening(session, kFurniture, branch, -opening, -opening) != accounts::OpeningFault::None ||
        accounts::saveNetOpening(session, kCapital, branch, capital.company + opening, capital.branch + opening) !=
            accounts::OpeningFault::None) {
      if (made.refusal.empty()) made.refusal = "the furniture's opening was not saved";
    }
    const Amount bought = Amount::rupees(18000);
    const JournalSave first =
        save(line(kNewVoucher, kFurniture, bought, false, nextDailyNumber(session, date), "FURNITURE BOUGHT"));
    if (first.saved() && save(line(first.key, kSupplier, bought, true, first.dvn, "FURNITURE BILL 118")).saved()) {
      ++made.vouchers;
      made.assetKey = first.key;
    }
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A message shown during the run counts as a refusal too, but gives way to one already recorded
  // by a save.
  if (made.refusal.empty() && !messages.empty()) made.refusal = messages.front().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::journal
