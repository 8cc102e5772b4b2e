// The two repairs of the voucher and dues tables: keys used twice made
// unique again with everything filed under them, and bill rows whose
// voucher or document is gone removed.
#include "programs/vouchers/ledger_repair.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>
#include <set>
#include <filesystem>

#include "../posting/posting_fixture.h"
#include "engine/test_hooks.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/posting/cash_book.h"
#include "programs/vouchers/voucher_save.h"
#include "support/figures.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

class Repairs : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    add("mas", {{"code", "C01BBB"}, {"name", "CASH HEAD OFFICE"}});
    add("mas", {{"code", "B01BBB"}, {"name", "STATE BANK"}});
    add("bk", {{"code", "B01"}, {"name", "STATE BANK"}, {"f_mbrnch", "000000"}});
    add("bk", {{"code", "J01"}, {"name", "JOURNAL"}});
  }

  std::string voucher(const std::string& book, bool receipt, std::int64_t rupees, const std::string& account,
                      Amount discount = {}) {
    VoucherInput in;
    in.book = book;
    in.receipt = receipt;
    in.date = "20240615";
    in.branch = "000000";
    in.account.code = account;
    in.amount = Amount::rupees(rupees);
    in.discount = discount;
    in.narration[0] = "BY CASH";
    const VoucherSave s = saveVoucher(session, in, voucherMenuId(in.book));
    EXPECT_EQ(s.refusal, "");
    return s.key.substr(3);
  }

  // Gives every row filed under `book` + `from` the key `to`, as a fault of
  // an older version left them.
  void rekey(const std::string& book, const std::string& from, const std::string& to) {
    for (const char* alias : {"tcbl", "lgr", "olgr"}) {
      engine::Table& t = table(alias);
      const bool cash = std::string(alias) == "tcbl";
      for (t.goTop(); !t.eof(); t.skip()) {
        const engine::Record r = t.record();
        if (cash && r.trimmed("f_mbook") == book && r.trimmed("unq") == from) t.replace("unq", engine::Value(to));
        if (!cash && r.trimmed("unq") == book + from) t.replace("unq", engine::Value(book + to));
      }
    }
  }

  // Σ amt of `alias` by the key function's value.
  std::map<std::string, Amount> sums(const char* alias, const std::function<std::string(const engine::Record&)>& by) {
    std::map<std::string, Amount> out;
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) out[by(t.record())] += Amount::ofStored(t.record().text("amt"));
    return out;
  }
  std::map<std::string, Amount> balances() {
    return sums("lgr", [](const engine::Record& r) { return r.trimmed("f_mas"); });
  }
  std::map<std::string, Amount> books() {
    return sums("tcbl", [](const engine::Record& r) { return r.trimmed("f_mbook"); });
  }
  std::map<std::string, Amount> byLedgerKey() {
    return sums("lgr", [](const engine::Record& r) { return r.trimmed("unq"); });
  }
  std::vector<std::string> keysOf(const std::string& book) {
    std::vector<std::string> out;
    engine::Table& t = table("tcbl");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.record().trimmed("f_mbook") == book) out.push_back(t.record().trimmed("unq"));
    return out;
  }
  int rowsOf(const char* alias, const char* field, const std::string& value) {
    int n = 0;
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.record().trimmed(field) == value) ++n;
    return n;
  }
};

TEST_F(Repairs, VouchersOfTwoBooksSharingAKeyGetTwoKeysAndTheirRowsMoveWithThem) {
  const std::string a = voucher("C01", true, 500, pt::kShyam, Amount::rupees(5));
  const std::string b = voucher("B01", false, 700, pt::kFreight);
  ASSERT_EQ(a, "000001");
  rekey("B01", b, a);  // both vouchers now numbered 000001
  add("olgr", {{"unq", "B01000001"}, {"f_mas", pt::kFreight}, {"bn", "INV55"}, {"idxkey", "1"},
               {"amt", -700}, {"date", "20240615"}, {"f_mbrnch", "000000"}});
  add("twslhr", {{"cbjunq", "B01000001"}, {"f_mas", pt::kFreight}, {"recamt", -700}});
  const auto balancesBefore = balances();
  const auto booksBefore = books();
  const int c01Rows = rowsOf("lgr", "unq", "C01000001");

  const RenumberResult r = updtcblunq(session);
  EXPECT_FALSE(r.refused);
  EXPECT_EQ(r.renumbered, 1);
  EXPECT_EQ(r.unmatchedLedgerRows, 0);
  EXPECT_EQ(keysOf("C01"), (std::vector<std::string>{"000001"}));
  const std::vector<std::string> bank = keysOf("B01");
  ASSERT_EQ(bank.size(), 1u);
  EXPECT_EQ(bank[0], "000002");
  EXPECT_EQ(rowsOf("lgr", "unq", "C01000001"), c01Rows);
  EXPECT_EQ(rowsOf("lgr", "unq", "B01000001"), 0);
  EXPECT_GT(rowsOf("lgr", "unq", "B01000002"), 0);
  EXPECT_EQ(rowsOf("olgr", "unq", "B01000002"), 1);
  EXPECT_EQ(rowsOf("twslhr", "cbjunq", "B01000002"), 1);
  EXPECT_EQ(balances(), balancesBefore);
  EXPECT_EQ(books(), booksBefore);

  // A second run finds nothing to do.
  const RenumberResult again = updtcblunq(session);
  EXPECT_EQ(again.renumbered, 0);
  EXPECT_EQ(balances(), balancesBefore);
}

TEST_F(Repairs, TwoVouchersOfOneBookSharingAKeyAreToldApartByTheirPlannedRows) {
  const std::string a = voucher("C01", true, 500, pt::kShyam);
  const std::string b = voucher("C01", true, 300, pt::kFreight);
  rekey("C01", b, a);
  const auto balancesBefore = balances();
  ASSERT_EQ(byLedgerKey()["C01000001"], Amount::rupees(800));

  const RenumberResult r = updtcblunq(session);
  EXPECT_EQ(r.renumbered, 1);
  EXPECT_EQ(r.unmatchedLedgerRows, 0);
  EXPECT_EQ(keysOf("C01"), (std::vector<std::string>{"000001", "000002"}));
  const auto keyed = byLedgerKey();
  EXPECT_FIGURE(keyed.at("C01000001"), 500);
  EXPECT_FIGURE(keyed.at("C01000002"), 300);
  EXPECT_EQ(balances(), balancesBefore);
}

TEST_F(Repairs, AContraPairIsOneVoucherWhereverItsRowsStandAndOpeningRowsStay) {
  // A contra of C01 into B01, with a voucher of another book between its
  // two rows, all under one key; and the books' opening rows.
  add("tcbl", {{"unq", "000005"}, {"f_mbook", "C01"}, {"f_mas", "C01BBB"}, {"amt", 1000}, {"date", "20240401"}});
  add("tcbl", {{"unq", "000007"}, {"f_mbook", "C01"}, {"f_mas", "B01BBB"}, {"amt", -200}, {"date", "20240615"}});
  add("tcbl", {{"unq", "000009"}, {"f_mbook", "B01"}, {"f_mas", pt::kShyam}, {"amt", 50}, {"date", "20240615"}});
  add("tcbl", {{"unq", "000007"}, {"f_mbook", "B01"}, {"f_mas", "C01BBB"}, {"amt", 200}, {"date", "20240615"}});
  // Rows posted from a document keep their key, even a shared one.
  add("tcbl", {{"unq", "000009"}, {"f_mbook", "C01"}, {"f_mas", pt::kCashSales}, {"amt", 10},
               {"pstunq", "S01000001"}, {"date", "20240615"}});
  const auto before = books();

  const RenumberResult r = updtcblunq(session);
  EXPECT_EQ(r.renumbered, 0);
  EXPECT_EQ(keysOf("C01"), (std::vector<std::string>{"000005", "000007", "000009"}));
  EXPECT_EQ(keysOf("B01"), (std::vector<std::string>{"000009", "000007"}));
  EXPECT_EQ(books(), before);
}

TEST_F(Repairs, ABooksOpeningRowThatMovesTakesTheBookMastersKeyWithIt) {
  add("tcbl", {{"unq", "000003"}, {"f_mbook", "B01"}, {"f_mas", pt::kShyam}, {"amt", 75}, {"date", "20240410"}});
  add("tcbl", {{"unq", "000003"}, {"f_mbook", "C01"}, {"f_mas", "C01BBB"}, {"amt", 1000}, {"date", "20240401"}});
  engine::Table& bk = table("bk");
  for (bk.goTop(); !bk.eof(); bk.skip())
    if (bk.record().trimmed("code") == "C01") bk.replace("unq", engine::Value("000003"));

  const RenumberResult r = updtcblunq(session);
  EXPECT_EQ(r.renumbered, 1);
  EXPECT_EQ(keysOf("C01"), (std::vector<std::string>{"000004"}));
  std::string bookKey;
  engine::Table& books = table("bk");  // reopened by the repair
  for (books.goTop(); !books.eof(); books.skip())
    if (books.record().trimmed("code") == "C01") bookKey = books.record().trimmed("unq");
  EXPECT_EQ(bookKey, "000004");
}

TEST_F(Repairs, RenumberingIsRefusedWhileAnotherSeatHasTheBookOpen) {
  const std::string a = voucher("C01", true, 500, pt::kShyam);
  const std::string b = voucher("B01", true, 100, pt::kShyam);
  rekey("B01", b, a);
  ScriptedUi otherUi;
  Session other{otherUi};
  company_->open(other);
  const RenumberResult r = updtcblunq(session);
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(r.message, kProgramInUse);
  EXPECT_EQ(keysOf("B01"), (std::vector<std::string>{"000001"}));
  other.workspace().closeAll();
  // The seat keeps working on its tables, shared as before.
  EXPECT_EQ(updtcblunq(session).renumbered, 1);
  EXPECT_EQ(keysOf("B01"), (std::vector<std::string>{"000002"}));
}

// A renumbering killed at any step of its writes leaves every voucher whole
// (on its old key or its new one), and a second run ends where an unbroken
// run ends.
TEST_F(Repairs, ARenumberingKilledAnywhereIsCompletedByASecondRun) {
  const std::string a = voucher("C01", true, 500, pt::kShyam);
  const std::string b = voucher("B01", true, 300, pt::kShyam);
  add("bk", {{"code", "B02"}, {"name", "CITY BANK"}, {"f_mbrnch", "000000"}});
  const std::string c = voucher("B02", false, 200, pt::kFreight);
  rekey("B01", b, a);
  rekey("B02", c, a);  // three vouchers of three books on one key
  const auto balancesBefore = balances();
  const auto booksBefore = books();
  session.workspace().closeAll();
  const std::filesystem::path dir = company_->dir, data = company_->dataFolder;

  for (long step = 1;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    // Each round starts from the same broken state.
    // Beside the company's own temporary folder, so that runs never meet.
    const std::filesystem::path copy = dir.string() + "_round" + std::to_string(step);
    std::filesystem::copy(dir, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path roundData = copy / std::filesystem::relative(data, dir);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        ScriptedUi seatUi;
        Session seat{seatUi};
        orv::testing::TestCompany::openYear(seat, copy, roundData);
        engine::setCrashAtAnyStep(step);
        if (updtcblunq(seat).refused) code = 2;
        engine::setCrashAtAnyStep(0);
        seat.workspace().closeAll();
      } catch (...) {
        code = 98;
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    if (!killed) { ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status; }
    orv::testing::TestCompany::openYear(session, copy, roundData);
    updtcblunq(session);
    EXPECT_EQ(balances(), balancesBefore);
    EXPECT_EQ(books(), booksBefore);
    std::set<std::string> keys;
    for (const char* book : {"C01", "B01", "B02"})
      for (const std::string& k : keysOf(book)) keys.insert(k);
    EXPECT_EQ(keys.size(), 3u) << "three vouchers, three keys";
    EXPECT_EQ(byLedgerKey().size(), 3u);
    session.workspace().closeAll();
    std::filesystem::remove_all(copy);
    if (!killed) break;  // the run got through every step
    ASSERT_LT(step, 400) << "the run never ends";
  }
  orv::testing::TestCompany::openYear(session, dir, data);
}

TEST_F(Repairs, TheOutstandingRepairRemovesOnlyRowsWhoseSourceIsGone) {
  add("tcbl", {{"unq", "000009"}, {"f_mbook", "C01"}, {"f_mas", pt::kShyam}, {"amt", 50}, {"date", "20240615"}});
  add("tjll", {{"unq", "000004"}, {"f_mbook", "J01"}, {"f_mas", pt::kRam}, {"amt", 10}});
  saleDocument("000001", "S01", {}, {});
  purchaseDocument("000002", "P01", {}, {});
  add("topenh", {{"unq", "000003"}, {"f_mbook", "S01"}, {"date", "20240601"}});
  add("twslh", {{"unq", "000008"}, {"f_mbook", "S02"}, {"date", "20240601"}});
  engine::Table& twslh = table("twslh");
  twslh.goBottom();
  twslh.deleteRecord();  // a deleted invoice does not count

  struct Row {
    const char* unq;
    bool stays;
  };
  const std::vector<Row> rows = {
      {"OPB000000", true},   // opening bill
      {"C01000009", true},   // its cash voucher is there
      {"B01000009", false},  // another book has the number, this one does not
      {"J01000004", true},  {"J01000005", false},
      {"S01000001", true},  {"S01000002", false},  // the number is a purchase's
      {"S02000008", false},                           // deleted
      {"P01000002", true},  {"P01000001", false},
      {"SCH000003", true},  {"SCH000004", false},  // challans, by their own numbers
      {"RTO000001", true},  {"CHP000077", true},    // charges: no book to look up
  };
  for (const Row& r : rows)
    add("olgr", {{"unq", r.unq}, {"f_mas", pt::kRam}, {"bn", "1"}, {"amt", 1}, {"date", "20240601"}});

  const OutstandingRepairResult first = upd_repairolgr(session);
  int gone = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.unq);
    EXPECT_EQ(rowsOf("olgr", "unq", r.unq), r.stays ? 1 : 0);
    if (!r.stays) ++gone;
  }
  EXPECT_EQ(first.removed, gone);
  EXPECT_EQ(upd_repairolgr(session).removed, 0);
}

// An invoice posted by another seat while the repair waits for the bill
// rows' lock: the repair reads the documents only once it holds the lock,
// so the new invoice's bill row is not taken for one whose source is gone.
TEST_F(Repairs, TheOutstandingRepairReadsTheDocumentsUnderTheBillRowsLock) {
  session.workspace().closeAll();
  const std::filesystem::path dir = company_->dir, data = company_->dataFolder;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    int code = 0;
    try {
      ScriptedUi seatUi;
      Session seat{seatUi};
      orv::testing::TestCompany::openYear(seat, dir, data);
      engine::Table& olgr = *seat.workspace().byAlias("olgr");
      engine::Table& twslh = *seat.workspace().byAlias("twslh");
      // The posting's order: the bill rows locked, then the invoice and its
      // bill row written, and the lock let go at the commit.
      engine::Unit unit(olgr);
      TableLock lock(seat, olgr);
      const char go = 'G';
      if (::write(ready[1], &go, 1) != 1) ::_exit(2);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      twslh.appendRecord({{"unq", "000007"}, {"f_mbook", "S01"}, {"date", "20240615"}});
      olgr.appendRecord({{"unq", "S01000007"}, {"f_mas", pt::kRam}, {"bn", "7"}, {"amt", 1}, {"date", "20240615"}});
      unit.commit();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  ::close(ready[1]);
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1) << "the other seat did not take the lock";
  ::close(ready[0]);
  company_->open(session);
  const OutstandingRepairResult r = upd_repairolgr(session);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(r.removed, 0);
  EXPECT_EQ(rowsOf("olgr", "unq", "S01000007"), 1) << "the invoice posted meanwhile lost its bill row";
}

}  // namespace
}  // namespace orv::programs::vouchers
