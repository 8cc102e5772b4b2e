// The instalment view of a saved receipt: the instalments unpaid before it,
// what it paid of each, the totals and the bills.
#include "programs/vouchers/instalment_view.h"

#include "../posting/posting_fixture.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

Amount rs(double rupees) { return Amount::ofNumber(rupees); }

class InstalmentViewOfAVoucher : public PostingCompany {
 public:
  VoucherSave receive(double amount) {
    VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    in.date = "20240620";
    in.branch = "000000";
    in.account.code = pt::kShyam;
    in.amount = rs(amount);
    return saveVoucher(session, in, voucherMenuId(in.book));
  }
};

TEST_F(InstalmentViewOfAVoucher, ListsTheInstalmentsUnpaidBeforeTheReceiptWithWhatItPaid) {
  if (session.workspace().byAlias("twslhr") == nullptr || session.workspace().byAlias("twshil") == nullptr)
    GTEST_SKIP() << "the test company has no instalment tables";
  engine::Table& mas = table("mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == pt::kShyam) mas.replace("instac", engine::Value(true));
  add("twslhi", {{"eunq", "000000001"}, {"unq", "S01000001"}, {"f_mas", pt::kShyam}, {"netamt", 6000},
                 {"dueamt", 6000}, {"bn", "12"}, {"bndt", "20240401"}, {"desa", "SCOOTER ZX"}});
  const std::vector<std::tuple<std::string, std::string, double>> instalments = {
      {"000000001", "20240410", 2000}, {"000000002", "20240510", 2000}, {"000000003", "20240610", 2000}};
  for (const auto& [eiunq, date, recamt] : instalments)
    add("twshil", {{"unq", "S01000001"}, {"eunq", "000000001"}, {"eiunq", eiunq}, {"f_mas", pt::kShyam},
                   {"instamt", 2000}, {"instdate", date}, {"bn", "12"}, {"bndt", "20240401"}, {"cd", "D"}});
  // April paid by an earlier receipt of 2,500, which also paid 500 of May.
  const VoucherSave first = receive(2500);
  ASSERT_TRUE(first.saved()) << first.refusal;
  const VoucherSave second = receive(3000);
  ASSERT_TRUE(second.saved()) << second.refusal;
  const InstalmentView v = instalmentView(session, pt::kShyam, second.key);
  ASSERT_EQ(v.lines.size(), 2u) << "April was paid before";
  EXPECT_EQ(v.lines[0].date, "20240510");
  EXPECT_EQ(v.lines[0].paid, rs(500));
  EXPECT_EQ(v.lines[0].due, rs(1500));
  EXPECT_EQ(v.lines[0].received, rs(1500));
  EXPECT_EQ(v.lines[0].lpdays, 41);
  EXPECT_EQ(v.lines[1].date, "20240610");
  EXPECT_EQ(v.lines[1].paid, rs(0));
  EXPECT_EQ(v.lines[1].received, rs(1500));
  EXPECT_EQ(v.totalReceived, rs(3000));
  EXPECT_EQ(v.receipt, rs(3000)) << "the voucher's own amount";
  EXPECT_EQ(v.totalDue, rs(3500));
  ASSERT_EQ(v.bills.size(), 1u);
  EXPECT_EQ(v.bills[0].bn, "12");
  EXPECT_EQ(v.bills[0].product, "SCOOTER ZX");
  EXPECT_EQ(v.bills[0].received, rs(5500));
  // The first receipt's view: all three were unpaid before it.
  const InstalmentView before = instalmentView(session, pt::kShyam, first.key);
  ASSERT_EQ(before.lines.size(), 3u);
  EXPECT_EQ(before.totalReceived, rs(2500));
}

}  // namespace
}  // namespace orv::programs::vouchers
