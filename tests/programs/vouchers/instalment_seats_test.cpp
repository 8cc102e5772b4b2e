// The rebuild of instalment allocations killed at any step of its units,
// and run on one seat while another saves a receipt: the tables always end
// as one uninterrupted rebuild leaves them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "../posting/posting_fixture.h"
#include "engine/test_hooks.h"
#include "programs/vouchers/instalment_post.h"
#include "programs/vouchers/voucher_save.h"
#include "support/processes.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;
namespace fs = std::filesystem;

Amount rs(double rupees) { return Amount::ofNumber(rupees); }

// What the tables hold, by what the rows mean rather than by their keys
// (a killed run draws keys a second run does not reuse).
struct State {
  std::multiset<std::tuple<std::string, std::string, std::string, std::string>> allocations;  // plan, due date, receipt, amount
  std::map<std::string, std::string> received;  // plan + due date -> recamt
  std::map<std::string, std::string> heads;     // plan -> recamt/netdue
  bool operator==(const State&) const = default;
};

class InstalmentSeats : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    if (session.workspace().byAlias("twslhr") == nullptr) GTEST_SKIP() << "no instalment tables";
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("code") == pt::kShyam || mas.trimmed("code") == pt::kRam) mas.replace("instac", engine::Value(true));
    add("mas", {{"code", "C01BBB"}, {"name", "CASH HEAD OFFICE"}});
    plan(pt::kShyam, "000001", "000000001", {{"000000001", "20240115", 300}, {"000000002", "20240215", 300},
                                            {"000000003", "20240315", 300}});
    plan(pt::kRam, "000002", "000000002", {{"000000004", "20240120", 500}, {"000000005", "20240220", 500}});
    // A plan whose bill is gone, for the clean-up.
    add("twslhi", {{"eunq", "000000003"}, {"unq", "S01000099"}, {"f_mas", pt::kRam}, {"netamt", "80"}});
    add("twshil", {{"unq", "S01000099"}, {"eunq", "000000003"}, {"eiunq", "000000006"}, {"f_mas", pt::kRam},
                   {"instamt", "80"}, {"instdate", "20240101"}});
    ledger(pt::kShyam, "C01900001", "20240110", 450);
    ledger(pt::kShyam, "C01900002", "20240210", 200);
    ledger(pt::kRam, "B01900002", "20240125", 700);
    ledger(pt::kRam, "J01900003", "20240105", -120);
    session.workspace().closeAll();
  }
  struct Row {
    std::string eiunq, date;
    double amount;
  };
  void plan(const char* account, const char* bill, const char* eunq, const std::vector<Row>& rows) {
    add("twslh", {{"unq", bill}, {"f_mbook", "S01"}, {"bn", "1"}, {"date", "20240101"}, {"f_mas", account}});
    double due = 0;
    for (const Row& r : rows) due += r.amount;
    const std::string source = std::string("S01") + bill;
    add("twslhi", {{"eunq", eunq}, {"unq", source}, {"f_mbook", "S01"}, {"f_mas", account}, {"bndt", "20240101"},
                   {"netamt", rs(due).text()}, {"dueamt", rs(due).text()}, {"netdue", rs(due).text()}});
    for (const Row& r : rows)
      add("twshil", {{"unq", source}, {"f_mbook", "S01"}, {"eunq", eunq}, {"eiunq", r.eiunq}, {"f_mas", account},
                     {"bndt", "20240101"}, {"instamt", rs(r.amount).text()}, {"instdate", r.date}});
  }
  void ledger(const char* account, const char* key, const char* date, double amt) {
    add("lgr", {{"unq", key}, {"f_mbook", std::string(key).substr(0, 3)}, {"f_mas", account}, {"date", date},
                {"amt", rs(amt).text()}, {"cd", amt < 0 ? "D" : "C"}, {"desa", "BY CASH"}});
  }
  State state(Session& s) {
    State out;
    engine::Table& heads = *s.workspace().byAlias("twslhi");
    engine::Table& lines = *s.workspace().byAlias("twshil");
    engine::Table& allocs = *s.workspace().byAlias("twslhr");
    std::map<std::string, std::string> rowOf;  // eiunq -> plan + due date
    for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip()) {
      const std::string at = lines.trimmed("unq") + "/" + lines.trimmed("instdate");
      rowOf[lines.trimmed("eiunq")] = at;
      out.received[at] = Amount::ofStored(lines.text("recamt")).text();
    }
    for (allocs.setOrder(""), allocs.goTop(); !allocs.eof(); allocs.skip())
      out.allocations.insert({rowOf.count(allocs.trimmed("eiunq")) ? rowOf[allocs.trimmed("eiunq")] : "gone",
                              allocs.trimmed("recdate"), allocs.trimmed("cbjunq"),
                              Amount::ofStored(allocs.text("recamt")).text()});
    for (heads.setOrder(""), heads.goTop(); !heads.eof(); heads.skip())
      out.heads[heads.trimmed("unq")] =
          Amount::ofStored(heads.text("recamt")).text() + "/" + Amount::ofStored(heads.text("netdue")).text();
    return out;
  }
  // Every row holds what its allocations hold, every header its rows.
  void expectInAgreement(Session& s) {
    engine::Table& heads = *s.workspace().byAlias("twslhi");
    engine::Table& lines = *s.workspace().byAlias("twshil");
    engine::Table& allocs = *s.workspace().byAlias("twslhr");
    std::map<std::string, Amount> byRow, byHead;
    for (allocs.setOrder(""), allocs.goTop(); !allocs.eof(); allocs.skip())
      byRow[allocs.trimmed("eiunq")] += Amount::ofStored(allocs.text("recamt"));
    for (lines.setOrder(""), lines.goTop(); !lines.eof(); lines.skip()) {
      EXPECT_EQ(Amount::ofStored(lines.text("recamt")), byRow[lines.trimmed("eiunq")]) << lines.trimmed("eiunq");
      byHead[lines.trimmed("eunq")] += Amount::ofStored(lines.text("recamt"));
    }
    for (heads.setOrder(""), heads.goTop(); !heads.eof(); heads.skip())
      EXPECT_EQ(Amount::ofStored(heads.text("recamt")), byHead[heads.trimmed("eunq")]) << heads.trimmed("unq");
  }
  void run(Session& s) { instpost(s, {pt::kShyam, pt::kRam}, "20241231"); }
};

TEST_F(InstalmentSeats, ARunKilledAtAnyStepEndsAsAnUninterruptedOne) {
  const fs::path data = company_->dataFolder;
  const fs::path copy = data.string() + ".before";
  fs::copy(data, copy, fs::copy_options::recursive);
  auto restore = [&] {
    session.workspace().closeAll();
    fs::remove_all(data);
    fs::copy(copy, data, fs::copy_options::recursive);
  };
  company_->open(session);
  run(session);
  const State expected = state(session);
  ASSERT_EQ(expected.heads.count("S01000099"), 0u);
  ASSERT_EQ(expected.heads.count("J01900003"), 1u);
  int kills = 0;
  for (long nth = 1; nth < 400; ++nth) {
    SCOPED_TRACE("killed at step " + std::to_string(nth));
    restore();
    const int status = orv::testing::runChild([&] {
      ScriptedUi childUi;
      Session child{childUi};
      company_->open(child);
      engine::setCrashAtAnyStep(nth);
      run(child);
      engine::setCrashAtAnyStep(0);
    });
    if (!orv::testing::killedBySigkill(status)) break;  // the run ends before that step
    ++kills;
    company_->open(session);
    expectInAgreement(session);
    run(session);
    EXPECT_TRUE(state(session) == expected);
    if (HasFailure()) break;
  }
  EXPECT_GT(kills, 3) << "each account's unit was killed somewhere";
  fs::remove_all(copy);
}

TEST_F(InstalmentSeats, AReceiptSavedWhileTheRebuildRunsEndsAsOneRebuild) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<int> codes = orv::testing::runTogether(2, [&](int seat) {
      alarm(60);
      ScriptedUi seatUi;
      Session s{seatUi};
      company_->open(s);
      bool ok = true;
      if (seat == 0) {
        VoucherInput in;
        in.book = "C01";
        in.receipt = true;
        in.date = "20240620";
        in.branch = "000000";
        in.account.code = pt::kShyam;
        in.amount = rs(100 + round);
        in.narration[0] = "BY CASH";
        ok = saveVoucher(s, in, voucherMenuId(in.book)).saved();
      } else {
        run(s);
      }
      s.workspace().closeAll();
      return ok ? 0 : 1;
    });
    ASSERT_EQ(codes, (std::vector<int>{0, 0}));
    company_->open(session);
    expectInAgreement(session);
    // Whichever went first, a rebuild now finds nothing to change.
    EXPECT_EQ(ipost(session, pt::kShyam).written, 0u);
    EXPECT_EQ(ipost(session, pt::kRam).written, 0u);
    session.workspace().closeAll();
  }
}

}  // namespace
}  // namespace orv::programs::vouchers
