// The rules of the standard fill that depend on settings and layout
// variants: the number with the book's series, the extra taxable amount,
// serial sub-rows and piece-weight rows.
#include "programs/print/invoice_print.h"

#include "invoice_fixture.h"

namespace orv::programs::print::testing {
namespace {

class LineRows : public DemoInvoice {
 protected:
  std::unique_ptr<report::xlobj> print(int variant = 0) {
    InvoicePrintRequest r;
    r.bookCode = "S01";
    r.unq = "000001";
    r.layoutVariant = variant;
    PrintResult result = printInvoice(session, r, PrintMode::Show);
    auto x = std::make_unique<report::xlobj>(session, report::CompanyHeading{});
    EXPECT_TRUE(result.filled);
    EXPECT_TRUE(x->openfile(result.copy));
    EXPECT_TRUE(x->selectsheet("hdata"));
    return x;
  }
  // Line 1 (product M00001) made lot-wise with `serials` (batch, engine).
  void serials(const std::vector<std::pair<std::string, std::string>>& list) {
    change("prd", "code", "M00001", {{"lotwise", true}});
    int k = 0;
    for (const auto& [batch, rsn] : list) {
      const std::string code = "00000020" + std::to_string(++k);
      add("BATCH", {{"code", code}, {"batch", batch}, {"rsn", rsn}, {"f_mprd", "M00001"}});
      add("twsld", {{"unq", "000001"}, {"eunq", "000000001"}, {"f_mbatch", code}, {"f_mprd", "M00001"}});
    }
  }
  std::vector<std::string> column(report::xlobj& x, const char* col, long from, long to) {
    std::vector<std::string> out;
    for (long r = from; r <= to; ++r) out.push_back(x.celltext(std::string(col) + std::to_string(r)));
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST_F(LineRows, NumberWithTheBooksSeries) {
  struct Case {
    const char* series;
    bool noSeparator;
    const char* want;
  };
  for (const Case& c : {Case{"A", false, "A/15"}, Case{"A", true, "A15"}, Case{"", false, "15"}}) {
    change("bk", "code", "S01", {{"series", c.series}});
    data::companyGlobals(session).IGBNPFXSEP = c.noSeparator;
    EXPECT_EQ(print()->namedtext("BN"), c.want) << c.series << c.noSeparator;
  }
}

TEST_F(LineRows, ExtraTaxableAmountGoesToTheFirstTaxRowsCategoryOnly) {
  change("twslh", "unq", "000001", {{"addamt", 50.0}, {"less", 10.0}, {"discount", 5.0}, {"labour", 15.0}});
  data::companyGlobals(session).VATONLBR = true;
  auto x = print();
  // The first tax-category row is of T01 ("GST 18%", printed second by name).
  EXPECT_EQ(x->celltext("R65"), "GST 18%");
  EXPECT_EQ(x->celltext("S65"), "550");
  EXPECT_EQ(x->celltext("S64"), "3000");
  EXPECT_EQ(x->namedtext("ADD"), "65");
  EXPECT_EQ(x->namedtext("FREIGHT"), "15");
}

TEST_F(LineRows, SerialRowsByLayoutVariant) {
  serials({{"IMEI1", "E1"}, {"IMEI2", ""}, {"IMEI3", ""}, {"IMEI4", ""}});
  // Standard: one row per serial; then the line's description rows.
  auto x = print();
  EXPECT_EQ(column(*x, "B", 53, 57),
            (Strings{"S.No.:IMEI1", "S.No.:IMEI2", "S.No.:IMEI3", "S.No.:IMEI4", "MOBILE CHARGER"}));
  EXPECT_EQ(x->celltext("A53"), "");
  // Variant 4: three entries a row (an engine number counts as one).
  x = print(4);
  EXPECT_EQ(column(*x, "B", 53, 55), (Strings{"IMEI1, E1, IMEI2, ", "IMEI3, IMEI4, ", "MOBILE CHARGER"}));
  // Variant 5: two a row, so a serial and its engine number share one; no
  // description rows.
  x = print(5);
  EXPECT_EQ(column(*x, "B", 53, 57),
            (Strings{"IMEI1, E1, ", "IMEI2, IMEI3, ", "IMEI4, ", "MOBILE CHARGER", "EARPHONES WIRED"}));
}

TEST_F(LineRows, PieceWeightsOfAWeightTradeInvoice) {
  change("bk", "code", "S01", {{"bktype", 2.0}});
  auto pieces = engine::Table::open(data::companyGlobals(session).file("twsl1"));
  for (auto [w, pcs] : {std::pair{10.0, 1.0}, {12.5, 1.0}, {7.0, 3.0}}) {
    pieces->appendRecord({{"unq", Value("000001")}, {"eunq", Value("000000001")}, {"weight", Value(w)},
                          {"pcs", Value(pcs)}});
  }
  // Line 2: texts broken after passing 25 characters, four at most.
  for (int k = 0; k < 30; ++k) {
    pieces->appendRecord({{"unq", Value("000001")}, {"eunq", Value("000000002")},
                          {"weight", Value(1000.25 + k)}, {"pcs", Value(1.0)}});
  }
  pieces->flush();
  pieces.reset();
  auto x = print();
  EXPECT_EQ(x->celltext("B53"), "10+12.500+7(3)");
  EXPECT_EQ(x->celltext("A54"), "2");
  // Description rows come first, then the weights.
  EXPECT_EQ(column(*x, "B", 55, 59),
            (Strings{"FAST CHARGER 20W", "1000.250+1001.250+1002.250+", "1003.250+1004.250+1005.250+",
                     "1006.250+1007.250+1008.250+", "1009.250+1010.250+1011.250+"}));
  EXPECT_EQ(x->celltext("A60"), "3");  // a fifth text is not printed
}

}  // namespace
}  // namespace orv::programs::print::testing
