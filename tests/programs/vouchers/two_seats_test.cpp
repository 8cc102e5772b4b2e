// The writers of the cash book and ledger on two seats at once: every pair
// of them (the same writer twice included) started together on one
// company, round after round, and both must finish, with every voucher's
// rows whole. A writer that took the ledger's locks in another order than
// the others would leave both seats waiting on each other.
//
// The rounds: ORV_TWO_SEAT_ROUNDS per pair (2 by default; 7 make about a
// hundred runs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../posting/posting_fixture.h"
#include "programs/inv/posting_check.h"
#include "programs/journal/journal_save.h"
#include "programs/vouchers/bulk_entries.h"
#include "programs/vouchers/ledger_repair.h"
#include "programs/vouchers/voucher_save.h"
#include "support/processes.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

struct Writer {
  const char* name;
  std::function<bool(Session&, int)> run;  // true when it wrote what it should
};

bool saveOne(Session& s, int seat) {
  VoucherInput in;
  in.book = "C01";
  in.receipt = seat % 2 == 0;
  in.date = "20240615";
  in.branch = "000000";
  in.account.code = pt::kShyam;
  in.amount = Amount::rupees(100 + seat);
  in.narration[0] = "BY CASH";
  return saveVoucher(s, in, voucherMenuId(in.book)).refusal.empty();
}

bool bulk(Session& s, int) {
  BulkEntryInput in;
  in.account = pt::kShyam;
  in.from = "20240601";
  in.to = "20240603";
  in.postingType = 'D';
  in.amount = Amount::rupees(500);
  in.kind = 'P';
  in.book = "C01";
  in.narration1 = "SHOP RENT";
  in.branch = "000000";
  BulkDraws draws(7);
  return smexprep(s, in, draws, "blkentry").written == 3;
}

bool repairBills(Session& s, int) { return !upd_repairolgr(s).refused; }

// A balanced journal voucher of two lines, one per seat (its own mark).
bool journalVoucher(Session& s, int seat) {
  journal::JournalLine debit, credit;
  debit.account = pt::kShyam;
  debit.amt = -Amount::rupees(250);
  debit.narration[0] = "TRANSFER";
  credit.account = pt::kRam;
  credit.amt = Amount::rupees(250);
  credit.narration[0] = "TRANSFER";
  return journal::replaceMarkedVoucher(s, seat == 0 ? "7" : "8", "20240615", "000000", {debit, credit}).saved();
}

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"voucher", saveOne}, {"bulk", bulk}, {"outstanding repair", repairBills}, {"journal", journalVoucher}};
  return all;
}

int rounds() {
  const char* text = std::getenv("ORV_TWO_SEAT_ROUNDS");
  const int n = text == nullptr ? 2 : std::atoi(text);
  return n > 0 ? n : 2;
}

class TwoSeats : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    add("mas", {{"code", "C01BBB"}, {"name", "CASH HEAD OFFICE"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "cashbk"}, {"lv", 1}});
    session.workspace().closeAll();
  }
};

TEST_F(TwoSeats, EveryPairOfLedgerWritersFinishesTogether) {
  const int n = rounds();
  int runs = 0;
  for (std::size_t a = 0; a < writers().size(); ++a)
    for (std::size_t b = a; b < writers().size(); ++b)
      for (int round = 0; round < n; ++round) {
        SCOPED_TRACE(std::string(writers()[a].name) + " with " + writers()[b].name + ", round " +
                     std::to_string(round));
        const std::vector<int> codes = orv::testing::runTogether(2, [&](int seat) {
          // A seat still waiting after a minute waits on the other for good.
          alarm(60);
          ScriptedUi seatUi;
          Session s{seatUi};
          company_->open(s);
          const Writer& w = writers()[seat == 0 ? a : b];
          const bool wrote = w.run(s, seat);
          s.workspace().closeAll();
          return wrote ? 0 : 1;
        });
        EXPECT_EQ(codes, (std::vector<int>{0, 0}));
        ++runs;
      }
  EXPECT_GT(runs, 0);
  // Whatever they did, every voucher's rows are those its save writes.
  company_->open(session);
  for (const inv::PostingMismatch& m : inv::checkPostings(session))
    ADD_FAILURE() << m.headerTable << " " << m.book << " " << m.unq << ": " << m.problem;
}

}  // namespace
}  // namespace orv::programs::vouchers
