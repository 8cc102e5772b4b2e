// The rebuild of instalment allocations from the ledger: which receipt paid
// which instalment, the plans of voucher debits, the orphan clean-up, and
// the voucher save's own allocation agreeing with a rebuild.
#include "programs/vouchers/instalment_post.h"

#include <map>
#include <tuple>

#include "../posting/posting_fixture.h"
#include "programs/vouchers/instalment_plan.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

Amount rs(double rupees) { return Amount::ofNumber(rupees); }

// A ledger row of the party: key, date, signed amount (credit positive).
struct LedgerLine {
  std::string key, date;
  double amt;
  std::string pstunq{};
};

struct Instalment {
  std::string eiunq, date;
  double amount;
};

// What an instalment row holds after the rebuild, and the allocations.
struct Alloc {
  std::string eiunq, cbjunq;
  Amount amount;
  bool operator==(const Alloc&) const = default;
};

class InstalmentRebuild : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    if (session.workspace().byAlias("twslhr") == nullptr) GTEST_SKIP() << "no instalment tables";
    engine::Table& mas = table("mas");
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("code") == pt::kShyam) mas.replace("instac", engine::Value(true));
    add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"bn", "7"}, {"date", "20240101"}, {"f_mas", pt::kShyam}});
  }
  // A bill plan of the party (source S01000001) with these instalments,
  // appended in the order given; the bill number right-aligned as sales
  // bills store it.
  void plan(const std::vector<Instalment>& rows, const std::string& eunq = "000000001",
            const std::string& source = "S01000001") {
    Amount due;
    for (const Instalment& r : rows) due += rs(r.amount);
    add("twslhi", {{"eunq", eunq}, {"unq", source}, {"f_mbook", "S01"}, {"f_mas", pt::kShyam}, {"bn", "         7"},
                   {"bndt", "20240101"}, {"netamt", due.text()}, {"dueamt", due.text()}, {"netdue", due.text()}});
    for (const Instalment& r : rows)
      add("twshil", {{"unq", source}, {"f_mbook", "S01"}, {"eunq", eunq}, {"eiunq", r.eiunq}, {"f_mas", pt::kShyam},
                     {"bn", "         7"}, {"bndt", "20240101"}, {"instamt", rs(r.amount).text()}, {"instdate", r.date}});
  }
  void ledger(const std::vector<LedgerLine>& rows) {
    for (const LedgerLine& l : rows)
      add("lgr", {{"unq", l.key}, {"f_mbook", l.key.substr(0, 3)}, {"f_mas", pt::kShyam}, {"date", l.date},
                  {"amt", rs(l.amt).text()}, {"cd", l.amt < 0 ? "D" : "C"}, {"desa", "BY CASH"}, {"pstunq", l.pstunq}});
  }
  std::vector<Alloc> allocations() {
    std::vector<Alloc> out;
    engine::Table& t = table("twslhr");
    for (t.goTop(); !t.eof(); t.skip())
      out.push_back({t.trimmed("eiunq"), t.trimmed("cbjunq"), Amount::ofStored(t.text("recamt"))});
    std::sort(out.begin(), out.end(), [](const Alloc& a, const Alloc& b) {
      return std::tie(a.cbjunq, a.eiunq) < std::tie(b.cbjunq, b.eiunq);
    });
    return out;
  }
  Amount field(const char* alias, const char* key, const std::string& value, const char* f) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(key) == value) return Amount::ofStored(t.text(f));
    ADD_FAILURE() << "no " << alias << " row " << value;
    return {};
  }
  std::size_t rows(const char* alias) {
    engine::Table& t = table(alias);
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
};

// The receipts of one plan, each case a ledger and the allocations and
// received figures it must end with.
struct ReceiptCase {
  const char* name;
  std::vector<Instalment> instalments;
  std::vector<LedgerLine> ledger;
  std::vector<Alloc> allocations;
  double received;  // the header's recamt afterwards
};
void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Instalment> kThreeMonths = {
    {"000000001", "20240115", 300}, {"000000002", "20240215", 300}, {"000000003", "20240315", 300}};

const ReceiptCase kReceiptCases[] = {
    {"TwoReceiptsOfHalfAMonthAndAMonth",
     kThreeMonths,
     {{"C01000001", "20240110", 450}, {"C01000002", "20240210", 450}},
     {{"000000001", "C01000001", rs(300)},
      {"000000002", "C01000001", rs(150)},
      {"000000002", "C01000002", rs(150)},
      {"000000003", "C01000002", rs(300)}},
     900},
    {"AReceiptBeyondEveryInstalmentLeavesItsRestUnapplied",
     kThreeMonths,
     {{"C01000001", "20240110", 950}},
     {{"000000001", "C01000001", rs(300)}, {"000000002", "C01000001", rs(300)}, {"000000003", "C01000001", rs(300)}},
     900},
    {"ADownPaymentPostedWithTheBillIsNotAReceipt",
     kThreeMonths,
     {{"C01000009", "20240101", 500, "S01000001"}, {"B01000001", "20240120", 100}},
     {{"000000001", "B01000001", rs(100)}},
     100},
    {"ACreditNoteIsAReceipt", kThreeMonths, {{"SCR000004", "20240105", 200}}, {{"000000001", "SCR000004", rs(200)}},
     200},
    {"OfOneDueDateTheLowerKeyIsPaidFirstWhateverTheRecordOrder",
     {{"000000002", "20240115", 300}, {"000000001", "20240115", 300}},
     {{"C01000001", "20240110", 400}},
     {{"000000001", "C01000001", rs(300)}, {"000000002", "C01000001", rs(100)}},
     400},
    {"ANegativeInstalmentTakesItsWholeDueAndTheReceiptGrows",
     {{"000000001", "20240115", -100}, {"000000002", "20240215", 300}},
     {{"C01000001", "20240110", 200}},
     {{"000000001", "C01000001", rs(-100)}, {"000000002", "C01000001", rs(300)}},
     200},
    {"AVoucherOfSeveralRowsIsOneReceipt",
     kThreeMonths,
     {{"C01000001", "20240110", 350}, {"C01000001", "20240110", -50}},
     {{"000000001", "C01000001", rs(300)}},
     300},
};

class InstalmentReceipts : public InstalmentRebuild, public ::testing::WithParamInterface<ReceiptCase> {};

TEST_P(InstalmentReceipts, AreAppliedOldestDueFirst) {
  const ReceiptCase& c = GetParam();
  plan(c.instalments);
  ledger(c.ledger);
  ipost(session, pt::kShyam);
  EXPECT_EQ(allocations(), c.allocations);
  EXPECT_EQ(field("twslhi", "eunq", "000000001", "recamt"), rs(c.received));
  Amount due;
  for (const Instalment& i : c.instalments) due += rs(i.amount);
  EXPECT_EQ(field("twslhi", "eunq", "000000001", "netdue"), due - rs(c.received));
  // Each row holds what its allocations hold.
  for (const Instalment& i : c.instalments) {
    Amount sum;
    for (const Alloc& a : c.allocations)
      if (a.eiunq == i.eiunq) sum += a.amount;
    EXPECT_EQ(field("twshil", "eiunq", i.eiunq, "recamt"), sum) << i.eiunq;
  }
  // Run again: the same allocations, nothing written.
  EXPECT_EQ(ipost(session, pt::kShyam).written, 0u);
  EXPECT_EQ(allocations(), c.allocations);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstalmentReceipts, ::testing::ValuesIn(kReceiptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstalmentRebuild, AJournalDebitBecomesAPlanOfItsExactAmount) {
  ledger({{"J01000003", "20240120", -250.50}});
  ipost(session, pt::kShyam);
  ASSERT_EQ(rows("twslhi"), 1u);
  EXPECT_EQ(field("twslhi", "unq", "J01000003", "netamt"), rs(250.50));
  EXPECT_EQ(field("twslhi", "unq", "J01000003", "instamt"), rs(250.50));
  ASSERT_EQ(rows("twshil"), 1u);
  EXPECT_EQ(field("twshil", "unq", "J01000003", "instamt"), rs(250.50)) << "not rounded to 251";
  // And a receipt of the same amount settles it.
  ledger({{"C01000001", "20240125", 250.50}});
  ipost(session, pt::kShyam);
  EXPECT_EQ(field("twslhi", "unq", "J01000003", "netdue"), Amount());
}

TEST_F(InstalmentRebuild, TwoDebitRowsOfOneVoucherMakeOnePlanOfTheirSum) {
  ledger({{"J01000003", "20240120", -100}, {"J01000003", "20240120", -40}});
  ipost(session, pt::kShyam);
  ASSERT_EQ(rows("twslhi"), 1u);
  ASSERT_EQ(rows("twshil"), 1u);
  EXPECT_EQ(field("twshil", "unq", "J01000003", "instamt"), rs(140));
  // A second run keeps the plan and its keys.
  const Amount before = field("twshil", "unq", "J01000003", "instamt");
  EXPECT_EQ(ipost(session, pt::kShyam).written, 0u);
  EXPECT_EQ(rows("twshil"), 1u);
  EXPECT_EQ(field("twshil", "unq", "J01000003", "instamt"), before);
}

TEST_F(InstalmentRebuild, AsOnADateBeforeAReceiptLeavesItUnappliedUntilALaterRun) {
  plan(kThreeMonths);
  ledger({{"C01000001", "20240210", 300}, {"J01000002", "20240301", -75}});
  instpost(session, {pt::kShyam}, "20240131");
  EXPECT_TRUE(allocations().empty());
  EXPECT_EQ(rows("twslhi"), 1u) << "the debit after the date makes no plan yet";
  instpost(session, {pt::kShyam}, "20240331");
  EXPECT_EQ(allocations(), (std::vector<Alloc>{{"000000001", "C01000001", rs(300)}}));
  EXPECT_EQ(rows("twslhi"), 2u);
  // Back to the earlier date: the later debit's plan goes again.
  instpost(session, {pt::kShyam}, "20240131");
  EXPECT_EQ(rows("twslhi"), 1u);
}

TEST_F(InstalmentRebuild, APlanWhoseBillIsGoneLosesItsRowsAndAllocations) {
  plan(kThreeMonths);
  plan({{"000000011", "20240120", 500}}, "000000002", "S01000077");  // no such bill
  ledger({{"C01000001", "20240110", 1200}});
  ipost(session, pt::kShyam);
  ASSERT_EQ(allocations().size(), 4u);
  // An orphan row whose header is gone, with an allocation of its own.
  add("twshil", {{"unq", "S01000055"}, {"eunq", "000000099"}, {"eiunq", "000000099"}, {"f_mas", pt::kRam},
                 {"instamt", "10"}, {"instdate", "20240101"}});
  add("twslhr", {{"erunq", "000000900"}, {"eunq", "000000099"}, {"eiunq", "000000099"}, {"f_mas", pt::kRam},
                 {"cbjunq", "C01000050"}, {"recamt", "10"}});
  instpost(session, {}, "20240331");  // no account ticked: the clean-up runs all the same
  EXPECT_EQ(rows("twslhi"), 1u);
  EXPECT_EQ(rows("twshil"), 3u);
  for (const Alloc& a : allocations()) {
    EXPECT_NE(a.eiunq, "000000011");
    EXPECT_NE(a.eiunq, "000000099");
  }
  EXPECT_EQ(allocations().size(), 3u);
}

// The voucher save applies a receipt as the rebuild does: the rebuild after
// it finds nothing to change.
TEST_F(InstalmentRebuild, AReceiptSavedLeavesNothingForTheRebuild) {
  plan(kThreeMonths);
  VoucherInput in;
  in.book = "C01";
  in.receipt = true;
  in.date = "20240620";
  in.branch = "000000";
  in.account.code = pt::kShyam;
  in.amount = rs(450);
  const VoucherSave saved = saveVoucher(session, in, voucherMenuId(in.book));
  ASSERT_TRUE(saved.saved()) << saved.refusal;
  EXPECT_EQ(allocations(), (std::vector<Alloc>{{"000000001", saved.key, rs(300)}, {"000000002", saved.key, rs(150)}}));
  EXPECT_EQ(ipost(session, pt::kShyam).written, 0u);
}

// An allocation the save planned over instalments that another seat paid
// meanwhile is made again under the locks from what is open then.
TEST_F(InstalmentRebuild, TheVoucherSaveAllocatesOverWhatIsOpenUnderTheLocks) {
  plan(kThreeMonths);
  VoucherInput in;
  in.book = "C01";
  in.receipt = true;
  in.date = "20240620";
  in.branch = "000000";
  in.account.code = pt::kShyam;
  in.amount = rs(300);
  fillFromCompany(session, in);
  ASSERT_TRUE(in.instalmentParty);
  PostingPlan p = planVoucher(in);
  ASSERT_EQ(p.voucher->instalments.size(), 1u);
  // Meanwhile the first instalment is paid by a rebuilt receipt.
  ledger({{"B01000001", "20240601", 300}});
  ipost(session, pt::kShyam);
  const std::string key = posting::applyPlan(session, p);
  const std::vector<Alloc> a = allocations();
  EXPECT_EQ(a, (std::vector<Alloc>{{"000000001", "B01000001", rs(300)}, {"000000002", key, rs(300)}}));
}

}  // namespace
}  // namespace orv::programs::vouchers
