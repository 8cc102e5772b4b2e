// Documents totalled by the entry screen's totals run and handed to posting:
// whatever footer amounts the user typed, the document's rows balance.
#include "programs/inv/cmdcalc.h"
#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

// Runs a document the way the entry screen does: header and lines go into the tables, the totals
// run reckons the footer and hands the document to posting, and the test then adds up the rows
// posted. The lines carry no tax figures, so those must come from the totals run.
class TotalsThenPosting : public PostingCompany {
 public:
  // The base fixture must be set up first, since the globals and the book table changed here are
  // its own.
  void SetUp() override {
    PostingCompany::SetUp();
    // Every document below is dated 2024, after this date, so GSTAPPLY alone decides in each case
    // whether GST rows are posted.
    globals().GSTDATE = "20170701";
    // S02 rounds its net amount to the rupee.
    engine::Table& bk = table("bk");
    for (bk.goTop(); !bk.eof(); bk.skip())
      if (bk.trimmed("code") == "S02") bk.replace("rof", engine::Value(true));
  }
  void line(const char* alias, const std::string& unq, int n, const char* category, double amt) {
    add(alias, {{"unq", unq}, {"eunq", unq + "00" + std::to_string(n)}, {"f_mstcat", category}, {"qty", 1},
                {"amt", amt}});
  }
  // The footer is loaded before typed changes it, so a case overrides only the fields it names and
  // the rest keep the stored values. Posting is passed to cmdcalc as its last argument, so one
  // call both totals and posts.
  inv::DocumentFigures total(inv::DocumentKind kind, const std::string& book, const std::string& unq,
                             const std::function<void(inv::DocumentFooter&)>& typed) {
    const inv::DocumentContext c = inv::routeDocument(session, kind, book, "test");
    inv::DocumentFooter footer = inv::loadDocument(session, c, unq).footer;
    typed(footer);
    return inv::cmdcalc(session, c, unq, footer, inv::accountsPosting());
  }
};

TEST_F(TotalsThenPosting, SalesInvoicesBalanceWhateverTheFooterHolds) {
  struct Case {
    const char* what;
    bool gst;
    const char* book;
    int cscr;
    std::function<void(inv::DocumentFooter&)> typed;
  };
  auto nothing = [](inv::DocumentFooter&) {};
  auto lessAndDiscount = [](inv::DocumentFooter& f) {
    f.less = 100;
    f.discount = 20;
  };
  // The odd 20.35 leaves paise in the net amount, which gives the rounded book S02 something to
  // round.
  auto everything = [](inv::DocumentFooter& f) {
    f.less = 100;
    f.discount = 20.35;
    f.addamt = 30;
    f.labour = 50;
    f.cramt1 = 10;
    f.dramt1 = 5;
    f.cashrec = 200;
    f.recno = 4;
  };
  const Case cases[] = {
      {"GST, lines only", true, "S01", 1, nothing},
      {"GST, less and discount", true, "S01", 1, lessAndDiscount},
      {"GST, every footer amount, rounded book", true, "S02", 1, everything},
      {"GST cash sale, every footer amount", true, "S02", 2, everything},
      {"before GST, lines only", false, "S01", 1, nothing},
      {"before GST, every footer amount, rounded book", false, "S02", 1, everything},
      {"before GST cash sale, every footer amount", false, "S02", 2, everything},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    globals().GSTAPPLY = c.gst;
    // One digit is added to five zeros, which keeps the key at six characters for up to nine
    // cases.
    const std::string unq = "00000" + std::to_string(++n);
    add("twslh", {{"unq", unq}, {"f_mbook", c.book}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                  {"f_mas", kRam}, {"bn", "        1" + std::to_string(n)}, {"cscr", c.cscr}});
    // Three categories with uneven paise, 1533.88 in all, so a paisa lost between the tax rows and
    // the net amount would show in the balance.
    line("twsll", unq, 1, "T05", 1000.55);
    line("twsll", unq, 2, "T12", 333.33);
    line("twsll", unq, 3, "F00", 200);
    const inv::DocumentFigures x = total(inv::DocumentKind::SLI, c.book, unq, c.typed);
    const std::string key = documentKey(c.book, unq);
    // Checked before the balance because a document without rows adds up to 0 as well and would
    // pass unnoticed.
    ASSERT_FALSE(rowsOf(key).ledger.empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(balanceOf(key), 0) << "net " << x.netamt;
  }
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(TotalsThenPosting, PurchaseBillsBalanceWhateverTheSupplierBilled) {
  struct Case {
    const char* what;
    bool gst;
    const char* book;
    double billamt;
    double freightPaid;
  };
  // The second bill differs from the first by one rupee only, so the rows have to take up a
  // difference that the lines do not explain. The reverse-charge bill is 1000 + 333.33, the lines
  // without tax.
  const Case cases[] = {
      {"GST bill as the lines give it", true, "P01", 1495.33, 0},
      {"GST bill a rupee more", true, "P01", 1496.33, 0},
      {"GST reverse-charge bill", true, "P03", 1333.33, 0},
      {"bill before GST with freight paid", false, "P01", 1500, 75},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    globals().GSTAPPLY = c.gst;
    const std::string unq = "00000" + std::to_string(++n);
    add("tpurh", {{"unq", unq}, {"f_mbook", c.book}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                  {"f_mas", kSupplier}, {"bn", "INV" + std::to_string(n)}, {"slno", n}, {"cscr", 1},
                  {"billamt", c.billamt}, {"bdate", engine::Value::date("20240605")}});
    line("tpurl", unq, 1, "T12", 1000);
    line("tpurl", unq, 2, "F00", 333.33);
    // The bill amount comes from the stored header; only the freight is typed. The receipt number
    // 8 goes with it and stays 0 when no freight is paid.
    total(inv::DocumentKind::PUR, c.book, unq, [&](inv::DocumentFooter& f) {
      f.frtpaid = c.freightPaid;
      f.recno = c.freightPaid == 0 ? 0 : 8;
    });
    const std::string key = documentKey(c.book, unq);
    ASSERT_FALSE(rowsOf(key).ledger.empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(balanceOf(key), 0);
  }
}

}  // namespace
}  // namespace orv::programs::posting::testing
