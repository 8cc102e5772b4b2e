// The balance transfer on a copy of the demo: after the year end a voucher
// is added to the old year and its trial balance built again; the transfer
// in the new year then moves that party's opening and the cash book's by
// the voucher's amount, leaves every other opening as the year end made it,
// and the new year's openings still balance.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "data/company_globals.h"
#include "data/company_opening.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/accounts/year_end.h"
#include "programs/journal/demo_journal.h"
#include "programs/util/balance_transfer.h"
#include "programs/vouchers/demo_vouchers.h"
#include "programs/vouchers/voucher_save.h"
#include "support/temp_dir.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
using engine::Table;

// Runs a year end on the demo, changes the closed year afterwards and carries the change forward,
// using a separate session for each stage. This helper opens one year's folder for a session,
// taking company name, code and user from `like`; the install folder is set before the year is
// opened, and a refusal throws. The other helpers read openings and trial balance sums, so the
// test can compare the new year before and after the transfer. Each of the first two sessions
// closes its tables before the next one opens a year.
data::CompanyGlobals& balanceTransferOpen(Session& s, const std::string& install, const std::string& folder,
                                          const data::CompanyGlobals& like, const std::string& start,
                                          const std::string& end) {
  s.globals().installFolder = install;
  data::CompanyGlobals& g = data::companyGlobals(s);
  const data::YearOpening opening = data::openCompanyYear(
      s, g, {like.compname, like.compcode, start, end, folder, like.usercd, s.globals().branchcode});
  if (!opening.opened) throw std::runtime_error(folder + " not opened: " + opening.refusal);
  return g;
}

// Books' own accounts are left out because a book's opening is checked through its cash rows, by
// balanceTransferBookOpening.
std::map<std::string, Amount> balanceTransferOpenings(Session& s) {
  std::map<std::string, Amount> out;
  Table& mas = accounts::companyTable(s, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (!accounts::isBookAccount(mas.trimmed("code")))
      out[mas.trimmed("code")] = Amount::ofStored(mas.text("opbal"));
  return out;
}

// The opening rows are those posted to the book's own account, its code followed by BBB: C01BBB
// for C01. Money in hand is positive here, the reverse of the sign in `mas`.
Amount balanceTransferBookOpening(Session& s, const std::string& book) {
  Amount sum;
  Table& cash = accounts::companyTable(s, "tcbl");
  for (cash.goTop(); !cash.eof(); cash.skip())
    if (cash.trimmed("f_mbook") == book && cash.trimmed("f_mas") == book + "BBB")
      sum += Amount::ofStored(cash.text("amt"));
  return sum;
}

// This does more than read: building the trial balance also stores the closings that a later
// transfer compares with the ledger.
Amount balanceTransferTrialSum(Session& s, const std::string& asOn) {
  Amount sum;
  for (const accounts::TrialAccount& a : accounts::trialbld(s, false, asOn).accounts) sum += a.balance;
  return sum;
}

TEST(BalanceTransferDemo, AVoucherAddedToTheOldYearMovesThePartysOpeningAndTheOpeningsBalance) {
  orv::testing::TempDir tmp("orv_balance_transfer_demo");
  const std::string dir = tmp.str();
  data::buildDemo(dir);
  (void)accounts::postDemoDocuments(dir);
  (void)accounts::postDemoOpenings(dir);
  (void)vouchers::postDemoVouchers(dir);
  (void)journal::postDemoJournal(dir);

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // `g` refers to the session's own globals, so a copy keeps the old year's dates whatever the
  // year end does to them.
  const data::CompanyGlobals like = g;
  // Drops the trailing separator. With it left on, parent_path below would strip only the
  // separator, and NEXT would land inside the old year's folder instead of beside it.
  const std::string oldFolder = g.path.substr(0, g.path.size() - 1);
  const std::string relative = (fs::path(oldFolder).lexically_relative(dir).parent_path() / "NEXT").string();
  ui.questionAnswers = {true, true};
  const accounts::YearEndResult r = accounts::fbsepyr(session, {g.dtendfyr, relative});
  ASSERT_TRUE(r.done) << r.refusal;
  session.workspace().closeAll();

  // The old year: a cash receipt from a party on its last day, and its
  // trial balance built again.
  const std::string party = "M00001";
  const Amount received = Amount::rupees(1234);
  Amount oldSum;
  {
    ScriptedUi oldUi;
    Session old(oldUi);
    balanceTransferOpen(old, dir, oldFolder, like, like.dtbegfyr, like.dtendfyr);
    vouchers::VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    // The last day still belongs to the old year, so the receipt changes that year's closings and
    // the new year's openings no longer match them.
    in.date = like.dtendfyr;
    in.branch = "000000";
    in.account.code = party;
    in.amount = received;
    in.narration[0] = "LATE RECEIPT";
    const vouchers::VoucherSave saved = vouchers::saveVoucher(old, in, vouchers::voucherMenuId(in.book));
    ASSERT_EQ(saved.refusal, "");
    // Must follow the voucher and precede the plan: it refreshes the stored closings, without
    // which the party and the cash account would count as stale.
    oldSum = balanceTransferTrialSum(old, like.dtendfyr);
    old.workspace().closeAll();
  }

  ScriptedUi newUi;
  Session fresh(newUi);
  balanceTransferOpen(fresh, dir, r.newFolder, like, r.newStart, r.newEnd);
  const auto before = balanceTransferOpenings(fresh);
  const Amount cashBefore = balanceTransferBookOpening(fresh, "C01");
  // The comparisons below use before.at(party), which would throw if the party were absent.
  ASSERT_TRUE(before.count(party));

  const std::vector<ListedYear> years = earlierYears(fresh);
  ASSERT_EQ(years.size(), 1u) << "the old year, from the company-year list";
  const TransferPlan plan = planBalanceTransfer(fresh, &years[0]);
  ASSERT_EQ(plan.refusal, "");
  EXPECT_EQ(plan.added, 0);
  EXPECT_EQ(plan.conflicts, 0);
  EXPECT_EQ(plan.stale, 0) << "the old year's trial balance was built after the voucher";
  ASSERT_TRUE(applyBalanceTransfer(fresh, plan).done);

  const auto after = balanceTransferOpenings(fresh);
  EXPECT_EQ(after.at(party), before.at(party) + received) << "a receipt credits the party";
  // Both figures rise by 1234 though they are opposite sides of one voucher: `mas` holds credits
  // as positive, while the book's opening row holds cash in hand as positive.
  EXPECT_EQ(balanceTransferBookOpening(fresh, "C01"), cashBefore + received) << "and the cash book opens higher";
  for (const auto& [code, opening] : after)
    if (code != party) {
      // An account that was not there before may appear only with a nil opening.
      EXPECT_EQ(opening, before.count(code) ? before.at(code) : Amount()) << code;
    }
  // Compared with the old year's sum and not with zero, so the check holds whatever the demo's own
  // balances add up to.
  EXPECT_EQ(balanceTransferTrialSum(fresh, r.newStart), oldSum) << "the openings balance as the old year did";
}

}  // namespace
}  // namespace orv::programs::util
