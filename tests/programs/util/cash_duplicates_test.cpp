// The cash and bank duplicate entries: which lines share a voucher number,
// the list's workbook, and the repair: a copy of an earlier line goes with
// the ledger rows its save posted, genuine vouchers sharing a number move to
// numbers of their own, and the listed lines are kept in the backup folder.
#include "programs/util/cash_duplicates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "../posting/posting_fixture.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "programs/vouchers/voucher_save.h"
#include "support/processes.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
namespace pt = posting::testing;
using engine::Value;

// Base for the duplicate tests: a posting company with one cash book and one bank book. Vouchers
// come in through the real save, and the helpers then damage the tables directly, so a test
// controls which rows share a number. In these tests a book's own account is its code followed by
// BBB, as C01BBB for C01.
class CashDuplicatesCompany : public pt::PostingCompany {
 public:
  // The base SetUp runs first, since the rows below are added to the company it prepares. Branch
  // 000000 is the same one the vouchers, the bare lines and the bank row carry.
  void SetUp() override {
    PostingCompany::SetUp();
    session.globals().branchcode = "000000";
    add("mas", {{"code", "C01BBB"}, {"name", "CASH HEAD OFFICE"}});
    add("mas", {{"code", "B01BBB"}, {"name", "STATE BANK"}});
    add("bk", {{"code", "B01"}, {"name", "STATE BANK"}, {"f_mbrnch", "000000"}});
  }

  // A voucher saved as the book screen saves it; its key.
  std::string voucher(const std::string& book, bool receipt, std::int64_t rupees, const std::string& account,
                      const std::string& narration = "BY CASH") {
    // Goes through saveVoucher rather than adding rows, so the cash line and its ledger rows are
    // the ones a real save leaves for the repair to find.
    vouchers::VoucherInput in;
    in.book = book;
    in.receipt = receipt;
    in.date = "20240615";
    in.branch = "000000";
    in.account.code = account;
    in.amount = Amount::rupees(rupees);
    in.narration[0] = narration;
    const vouchers::VoucherSave s = vouchers::saveVoucher(session, in, vouchers::voucherMenuId(in.book));
    EXPECT_EQ(s.refusal, "");
    // The saved key is the book code and the number joined; dropping three characters turns
    // C01000001 into 000001, the form tcbl holds in unq.
    return s.key.substr(3);
  }
  // Gives the cash line and ledger rows of `book` + `from` the key `to`, as
  // two seats drawing one number left them.
  void rekey(const std::string& book, const std::string& from, const std::string& to) {
    // The cash table keeps book and number in two fields, while both ledger tables keep them
    // joined in unq, hence the two comparisons. With book B01, from 000002 and to 000001, the cash
    // line's unq becomes 000001 and the ledger rows' B01000002 becomes B01000001.
    for (const char* alias : {"tcbl", "lgr", "olgr"}) {
      engine::Table& t = table(alias);
      const bool cash = std::string(alias) == "tcbl";
      for (t.goTop(); !t.eof(); t.skip()) {
        const engine::Record r = t.record();
        if (cash && r.trimmed("f_mbook") == book && r.trimmed("unq") == from) t.replace("unq", Value(to));
        if (!cash && r.trimmed("unq") == book + from) t.replace("unq", Value(book + to));
      }
    }
  }
  // Copies every row of a voucher's line and ledger rows, as a second save
  // of the same voucher under its number leaves them.
  void copyVoucher(const std::string& book, const std::string& key) {
    // Only the cash line and the lgr rows are doubled; olgr keeps what the save wrote.
    for (const char* alias : {"tcbl", "lgr"}) {
      engine::Table& t = table(alias);
      const bool cash = std::string(alias) == "tcbl";
      // The matching rows are gathered first and appended after the walk. Appending inside the
      // loop would lengthen the table being walked, and the walk could meet its own copies and
      // copy them again.
      std::vector<std::vector<std::pair<std::string, Value>>> rows;
      for (t.goTop(); !t.eof(); t.skip()) {
        const engine::Record r = t.record();
        if (cash ? (r.trimmed("f_mbook") == book && r.trimmed("unq") == key) : r.trimmed("unq") == book + key) {
          std::vector<std::pair<std::string, Value>> row;
          // Every field goes over by name, so the new row equals the old one in whatever field the
          // repair compares.
          for (const engine::Field& f : t.fields()) row.emplace_back(f.name, r.value(f.name));
          rows.push_back(row);
        }
      }
      for (const auto& row : rows) t.appendRecord(row);
    }
  }
  int count(const char* alias, const char* field, const std::string& value) {
    int n = 0;
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) ++n;
    return n;
  }
  // Sums the ledger per account from the stored text of amt. An account whose rows cancel stays in
  // the map with zero, so comparing two maps also shows an account that gained its first row or
  // lost its last one.
  std::map<std::string, Amount> balances() {
    std::map<std::string, Amount> out;
    engine::Table& t = table("lgr");
    for (t.goTop(); !t.eof(); t.skip()) out[t.trimmed("f_mas")] += Amount::ofStored(t.text("amt"));
    return out;
  }
  // A bare line of `tcbl`.
  void line(const std::string& unq, const std::string& book, const std::string& account, double amt,
            const std::string& date = "20240610") {
    // Writes the cash line alone, with no ledger rows, which is enough for finding and listing.
    // The narration carries the account, so lines of different parties differ there as well.
    add("tcbl", {{"unq", unq}, {"f_mbook", book}, {"f_mas", account}, {"amt", amt}, {"date", date},
                 {"f_mbrnch", "000000"}, {"desa", "LINE " + account}});
  }
};

// Which keys count, from bare lines.
struct CashDuplicatesKeyCase {
  const char* name;
  // Each inner list must hold exactly these three values, since the test reads positions 0 to 2
  // without a check.
  std::vector<std::vector<const char*>> lines;  // unq, book, account
  std::vector<std::string> keys;
  // Counts every line on the reported keys, a book's own lines included, so it can be larger than
  // the number of party lines.
  std::size_t listed;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const CashDuplicatesKeyCase& c, std::ostream* os) { *os << c.name; }

// A key counts once two party lines carry it. A line on the book's own account does not help it to
// count, but is listed when the key does. So 000001 with Shyam, C01BBB and Ram has two party lines
// and lists three, while Shyam with C01BBB has one party line and lists none.
const std::vector<CashDuplicatesKeyCase> kCashDuplicatesKeys = {
    {"NoSharedKey", {{"000001", "C01", pt::kShyam}, {"000002", "C01", pt::kRam}}, {}, 0},
    {"TwoReceiptsInTwoBooks", {{"000001", "C01", pt::kShyam}, {"000001", "B01", pt::kRam}}, {"000001"}, 2},
    {"APartyLineAndABooksOwnLineAreNoDuplicate", {{"000001", "C01", pt::kShyam}, {"000001", "C01", "C01BBB"}}, {}, 0},
    {"TwoPartyLinesAndABooksOwnLineAreAllListed",
     {{"000001", "C01", pt::kShyam}, {"000001", "C01", "C01BBB"}, {"000001", "B01", pt::kRam}},
     {"000001"},
     3},
    {"TwoBookLinesAloneAreNoDuplicate", {{"000003", "C01", "C01BBB"}, {"000003", "B01", "B01BBB"}}, {}, 0},
};

class CashDuplicatesKeysTest : public CashDuplicatesCompany,
                               public ::testing::WithParamInterface<CashDuplicatesKeyCase> {};

TEST_P(CashDuplicatesKeysTest, AKeyCountsOnlyByItsPartyLines) {
  const CashDuplicatesKeyCase& c = GetParam();
  // The amount and the default date are the same throughout, so only number, book and account can
  // decide the outcome.
  for (const auto& l : c.lines) line(l[0], l[1], l[2], 100);
  const CashDuplicates found = findCashDuplicates(session);
  EXPECT_EQ(found.keys, c.keys);
  EXPECT_EQ(found.lines.size(), c.listed);
}

INSTANTIATE_TEST_SUITE_P(CashDuplicates, CashDuplicatesKeysTest, ::testing::ValuesIn(kCashDuplicatesKeys),
                         [](const auto& info) { return std::string(info.param.name); });

class CashDuplicatesRepair : public CashDuplicatesCompany {};

TEST_F(CashDuplicatesRepair, WithNoDuplicateNothingIsWrittenAndTheWorkbookHoldsTheHeadsOnly) {
  voucher("C01", true, 500, pt::kShyam);
  voucher("C01", true, 700, pt::kFreight);
  const CashDuplicates found = findCashDuplicates(session);
  EXPECT_TRUE(found.lines.empty());
  const CashRepairResult r = repairCashDuplicates(session, found);
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(fs::exists(globals().folder / "backup")) << "no file without a line to delete";
  EXPECT_EQ(count("tcbl", "f_mbook", "C01"), 2);

  report::xmlobj x(session, report::CompanyHeading{"TEST TRADERS", "MAIN ROAD", "", "PUNE"});
  printCashDuplicates(x, found);
  // The footer takes the last two rows, so with no lines between them the heads stand at
  // lastaddrow - 2. The texts are compared exactly, trailing blanks included.
  const std::vector<std::string> heading = accounts::testing::rowTexts(x, x.state().lastaddrow - 2);
  EXPECT_EQ(heading, (std::vector<std::string>{"DATE   ", "BOOK NAME", "PARTY", "PAYMENT", "RECEIPT", "CHQ/RECNO",
                                               "NARATION"}));
}

TEST_F(CashDuplicatesRepair, AnExactCopyIsDeletedAndTheLedgerHoldsOneVouchers) {
  const std::string key = voucher("C01", true, 500, pt::kShyam);
  const auto once = balances();
  // The number of ledger rows is measured rather than written down, so the test holds however many
  // rows one receipt posts.
  const int ledgerRows = count("lgr", "unq", "C01" + key);
  copyVoucher("C01", key);
  ASSERT_EQ(count("lgr", "unq", "C01" + key), 2 * ledgerRows);

  const CashDuplicates found = findCashDuplicates(session);
  ASSERT_EQ(found.lines.size(), 2u);
  // The earlier line is the one to keep and the later one is marked as the copy; the repair
  // deletes by this mark.
  EXPECT_FALSE(found.lines[0].copy);
  EXPECT_TRUE(found.lines[1].copy);
  EXPECT_EQ(found.copies, 1);
  EXPECT_EQ(found.differing, 0);
  const CashRepairResult r = repairCashDuplicates(session, found);
  ASSERT_TRUE(r.done) << r.message;
  // Counts cash lines only; the ledger rows that go with the line are checked separately below.
  EXPECT_EQ(r.deleted, 1);
  EXPECT_EQ(r.renumbered, 0);
  EXPECT_EQ(count("tcbl", "unq", key), 1);
  EXPECT_EQ(count("lgr", "unq", "C01" + key), ledgerRows) << "the ledger holds one voucher's rows";
  EXPECT_EQ(balances(), once);
  // The listed lines are kept, both of them, before the deletion.
  ASSERT_TRUE(fs::exists(r.backupTable));
  EXPECT_TRUE(fs::exists(r.backupWorkbook));
  EXPECT_EQ(r.backupTable.parent_path().filename(), "backup");
  // The backup opens as a table of its own by path. Both lines must be in it, the kept one as well
  // as the deleted one.
  auto backup = engine::Table::open(r.backupTable.string());
  int kept = 0;
  for (backup->goTop(); !backup->eof(); backup->skip()) kept += backup->trimmed("unq") == key ? 1 : 0;
  EXPECT_EQ(kept, 2);
  // A second run finds nothing and keeps the first backup.
  EXPECT_TRUE(findCashDuplicates(session).lines.empty());
}

TEST_F(CashDuplicatesRepair, TwoGenuineReceiptsOnOneKeyInTwoBooksAreKeptAndRenumbered) {
  const std::string a = voucher("C01", true, 500, pt::kShyam);
  const std::string b = voucher("B01", true, 700, pt::kFreight);
  // Puts the bank receipt on the cash receipt's number. Party and amount still differ, so neither
  // line may be taken for a copy.
  rekey("B01", b, a);
  const auto before = balances();
  const CashDuplicates found = findCashDuplicates(session);
  ASSERT_EQ(found.lines.size(), 2u);
  EXPECT_EQ(found.copies, 0);
  EXPECT_EQ(found.differing, 1);
  const CashRepairResult r = repairCashDuplicates(session, found);
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.deleted, 0);
  // One of the two keeps the shared number, so a pair needs a single move.
  EXPECT_EQ(r.renumbered, 1);
  // Counted by book, because the number the moved voucher receives is not known here.
  EXPECT_EQ(count("tcbl", "f_mbook", "C01") + count("tcbl", "f_mbook", "B01"), 2) << "both kept";
  EXPECT_TRUE(findCashDuplicates(session).keys.empty()) << "each on a key of its own";
  // Balances go by account and not by number, so a renumbering that lost or doubled a ledger row
  // would show here.
  EXPECT_EQ(balances(), before);
}

TEST_F(CashDuplicatesRepair, TheWorkbookListsEveryLineOfAKeyInDateOrder) {
  add("mas", {{"code", "X00009"}, {"name", "ZERO PARTY"}});
  // Added out of date order, 12, 11 and 13 June, so the workbook's order must come from sorting. A
  // negative amount is a payment and a positive one a receipt.
  line("000004", "B01", pt::kRam, -250.5, "20240612");
  line("000004", "C01", pt::kShyam, 1200, "20240611");
  line("000004", "C01", "X00009", 0, "20240613");
  line("000005", "C01", pt::kShyam, 10, "20240601");  // used once
  const CashDuplicates found = findCashDuplicates(session);
  ASSERT_EQ(found.lines.size(), 3u);
  report::xmlobj x(session, report::CompanyHeading{"TEST TRADERS", "MAIN ROAD", "", "PUNE"});
  printCashDuplicates(x, found);
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "cash_bank_error_list.xml");
  // Five rows end the sheet: three lines and a footer of two. The first line is therefore at
  // lastaddrow - 4, and the 11 June receipt stands there.
  const long first = x.state().lastaddrow - 4;  // three lines, then the footer
  const std::vector<std::string> receipt = accounts::testing::rowTexts(x, first);
  const std::vector<std::string> payment = accounts::testing::rowTexts(x, first + 1);
  const std::vector<std::string> zero = accounts::testing::rowTexts(x, first + 2);
  ASSERT_EQ(receipt.size(), 7u);
  EXPECT_EQ(receipt[0], "11/06/2024");
  EXPECT_EQ(receipt[3], "") << "a receipt shows nothing under PAYMENT";
  EXPECT_EQ(receipt[4], "1200.0000");
  ASSERT_EQ(payment.size(), 7u);
  EXPECT_EQ(payment[1], "STATE BANK");
  // The column tells the direction, so the sign is dropped: -250.5 is printed as 250.5000.
  EXPECT_EQ(payment[3], "250.5000");
  EXPECT_EQ(payment[4], "");
  ASSERT_EQ(zero.size(), 7u);
  EXPECT_EQ(zero[2], "ZERO PARTY");
  EXPECT_EQ(zero[3], "") << "amount 0: nothing under PAYMENT";
  EXPECT_EQ(zero[4], "") << "amount 0: nothing under RECEIPT";
}

TEST_F(CashDuplicatesRepair, AKillBeforeTheCommitLeavesTheLinesAsTheyWere) {
  const std::string key = voucher("C01", true, 500, pt::kShyam);
  copyVoucher("C01", key);
  // Both tables are flushed before the child starts, because the counts after the kill are read
  // from reopened files and must not depend on rows still held in memory.
  table("tcbl").flush();
  table("lgr").flush();
  const int cash = count("tcbl", "unq", key), ledger = count("lgr", "unq", "C01" + key);
  const CashDuplicates found = findCashDuplicates(session);
  const int status = orv::testing::runChild([&] {
    // Set inside the child's function, so only the child dies at this step, after deleting and
    // before the commit. The repair at the end of the test runs in this process and passes it.
    engine::setCrashStep("cashduplicates:deleted");
    (void)repairCashDuplicates(session, found);
  });
  // Had the child ended normally, the step was never reached and the counts below would prove
  // nothing about an interrupted repair.
  ASSERT_TRUE(orv::testing::killedBySigkill(status));
  // Opening the company again resets the globals, so the fixture's settings are put aside here and
  // restored afterwards.
  const data::CompanyGlobals settings = globals();
  session.workspace().closeAll();
  company_->open(session);
  globals() = settings;  // the fixture's posting accounts
  EXPECT_EQ(count("tcbl", "unq", key), cash) << "the unit was undone";
  EXPECT_EQ(count("lgr", "unq", "C01" + key), ledger);
  // After the kill the repair runs to its end.
  const CashRepairResult r = repairCashDuplicates(session, findCashDuplicates(session));
  // The duplicates were looked up again for this run, since the earlier list was made before the
  // tables were closed and reopened.
  EXPECT_TRUE(r.done);
  EXPECT_EQ(count("tcbl", "unq", key), 1);
}

}  // namespace
}  // namespace orv::programs::util
