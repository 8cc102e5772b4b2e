// Vehicle invoices: the nine vehicle rows, the first vehicle in named cells
// (layout variant 7), vehicle data on the item row (variant 3, GST book) and
// the multi-line fill by product (KQ1110, variant 3).
#include "programs/print/invoice_print.h"

#include "invoice_fixture.h"

namespace orv::programs::print::testing {
namespace {

// Adds to the demo invoice a second one, "000002" in book S02, with two lines of the same product
// that each carry a vehicle of their own. The tests print it under different variants and read the
// cells of the saved copy.
class VehicleFill : public DemoInvoice {
 protected:
  void SetUp() override {
    DemoInvoice::SetUp();
    add("bk", {{"code", "S02"}, {"name", "VEHICLE SALES"}, {"bktype", 4.0}, {"f_mbrnch", "000000"}});
    add("prd", {{"code", "V00001"}, {"name", "SCOOTER 110CC"}, {"lotwise", true}, {"desc1", "SELF START"},
                {"desc2", "ALLOY WHEELS"}, {"hsncode", "87112019"}});
    // The columns are code, chassis, engine, colour, battery and key number. They go into fields
    // whose names say otherwise: the colour is stored in make, and battery and key in ofadd1 and
    // ofadd2.
    const char* vehicles[][6] = {{"000000101", "CHASSIS111", "ENGINE111", "RED", "BAT111", "KEY111"},
                                 {"000000102", "CHASSIS222", "ENGINE222", "BLUE", "BAT222", "KEY222"}};
    // Counts up per vehicle, so the first gets PDI number 5 and the second 6.
    double pdi = 5;
    for (const auto& v : vehicles) {
      add("BATCH", {{"code", v[0]}, {"batch", v[1]}, {"rsn", v[2]}, {"make", v[3]}, {"ofadd1", v[4]},
                    {"ofadd2", v[5]}, {"pdino", pdi++}, {"pdidate", "20240815"}, {"f_mprd", "V00001"}});
    }
    add("twslh", {{"unq", "000002"}, {"f_mbrnch", "000000"}, {"f_mbook", "S02"}, {"bn", "7"},
                  {"date", invoiceDate()}, {"cscr", 1.0}, {"f_mas", "A00001"}, {"psno", "CH-9"},
                  {"netamt", 100000.0}});
    // A line reaches its vehicle in two steps: twsll and twsld share unq and eunq, and f_mbatch in
    // twsld holds the BATCH code. Both lines name the same product, which the fill by product
    // needs to have something to group.
    for (int k = 0; k < 2; ++k) {
      const std::string eunq = "00000010" + std::to_string(k + 1);
      add("twsll", {{"unq", "000002"}, {"eunq", eunq}, {"f_mprd", "V00001"}, {"f_mstcat", "T02"},
                    {"qty", 1.0}, {"rate", 50000.0}, {"amt", 50000.0}, {"tdisc", 3.0}});
      add("twsld", {{"unq", "000002"}, {"eunq", eunq}, {"f_mbatch", vehicles[k][0]}, {"f_mprd", "V00001"}});
    }
    // The tax fits the lines: 2 x 50000 is 100000, and 12000 on that is 12%, in two halves of
    // 6000.
    add("twslh2", {{"unq", "000002"}, {"f_mstcat", "T02"}, {"tsale", 100000.0}, {"lstamt", 12000.0},
                   {"sgstamt", 6000.0}, {"cgstamt", 6000.0}});
  }
  // Prints and then opens the saved copy in a new xlobj, so the tests read what reached the file.
  // If templ is given it receives just the file name of the chosen template.
  std::unique_ptr<report::xlobj> print(int variant, std::string* templ = nullptr) {
    InvoicePrintRequest r;
    r.bookCode = "S02";
    r.unq = "000002";
    r.layoutVariant = variant;
    if (templ) *templ = fs::path(templateFor(session, r)).filename().string();
    PrintResult result = printInvoice(session, r, PrintMode::Show);
    auto x = std::make_unique<report::xlobj>(session, report::CompanyHeading{});
    EXPECT_TRUE(result.filled);
    EXPECT_TRUE(x->openfile(result.copy));
    EXPECT_TRUE(x->selectsheet("hdata"));
    return x;
  }
};

// An item row and its nine vehicle rows take ten rows in all: the first line fills 52 to 61, so
// the second starts at 62.
TEST_F(VehicleFill, EveryVehicleLineGetsNineRowsOfItsFirstVehicle) {
  std::string templ;
  auto x = print(0, &templ);
  EXPECT_EQ(templ, "DTINV2.xlsx");
  EXPECT_EQ(x->celltext("A52"), "1");
  EXPECT_EQ(x->celltext("A53"), "Chessis No: ");
  EXPECT_EQ(x->celltext("B53"), "CHASSIS111");
  EXPECT_EQ(x->celltext("A55"), "Color : ");
  EXPECT_EQ(x->celltext("B55"), "RED");
  EXPECT_EQ(x->celltext("B60"), "5");  // PDI number
  EXPECT_EQ(x->celltext("B61"), "15/08/24");
  EXPECT_EQ(x->celltext("A62"), "2");
  EXPECT_EQ(x->celltext("B63"), "CHASSIS222");
}

TEST_F(VehicleFill, VariantSevenPutsTheFirstVehicleInNamedCellsAndLowersLaterSerials) {
  // Here the second line starts at row 58, six below the first, and the cells checked between them
  // stay empty. Its serial reads -97, which is 99 less than its plain 2.
  auto x = print(7);
  EXPECT_EQ(x->namedtext("BATCH"), "CHASSIS111");
  EXPECT_EQ(x->namedtext("RSN"), "ENGINE111");
  EXPECT_EQ(x->namedtext("COLOR"), "RED");
  EXPECT_EQ(x->namedtext("BATTERYNO"), "BAT111");
  EXPECT_EQ(x->namedtext("DESC1"), "SELF START");
  EXPECT_EQ(x->namedtext("ICNO"), "CH-9");
  EXPECT_EQ(x->celltext("A52"), "1");
  for (const char* untouched : {"A53", "B53", "A57", "B57"}) EXPECT_EQ(x->celltext(untouched), "") << untouched;
  EXPECT_EQ(x->celltext("A58"), "-97");
  EXPECT_EQ(x->celltext("B58"), "SCOOTER 110CC");
  EXPECT_EQ(x->celltext("A59"), "");  // the second line has no vehicle rows
}

TEST_F(VehicleFill, VariantThreeGstBookWritesTheVehicleOnTheItemRow) {
  // The GST mark must be in the book before printing, as it leads to the GST vehicle template
  // instead of the multi-line one that variant 3 would otherwise give.
  change("bk", "code", "S02", {{"gstbook", 1.0}});
  std::string templ;
  auto x = print(3, &templ);
  EXPECT_EQ(templ, "DTINV2G.xlsx");
  // The chassis number is padded to 30 characters, ten of its own and 20 blanks, before a blank
  // and the engine number.
  EXPECT_EQ(x->celltext("K52"), std::string("CHASSIS111") + std::string(20, ' ') + " ENGINE111");
  EXPECT_EQ(x->celltext("L52"), "RED");
  EXPECT_EQ(x->celltext("M52"), "BAT111");
  EXPECT_EQ(x->celltext("N52"), "KEY111");
  EXPECT_EQ(x->celltext("O52"), "5");
  EXPECT_EQ(x->celltext("A53"), "2");  // no sub-rows
}

TEST_F(VehicleFill, MultiLineFillGroupsByProductWithItsVehiclesBelow) {
  // Set before printing, because the installation number together with variant 3 selects this
  // fill.
  data::companyGlobals(session).instsrno1 = "KQ1110";
  std::string templ;
  auto x = print(3, &templ);
  EXPECT_EQ(templ, "DTINV3.xlsx");
  EXPECT_EQ(x->celltext("A52"), "1");
  // The two lines become one row: quantity 1 + 1 = 2 and amount 50000 + 50000 = 100000.
  EXPECT_EQ(x->celltext("D52"), "2");
  EXPECT_EQ(x->celltext("F52"), "100000");
  EXPECT_EQ(x->celltext("O52"), "3");
  EXPECT_EQ(x->celltext("AM52"), "");  // no HSN in this fill
  // Each vehicle gets one text row under its product, indented by five blanks, in the order of the
  // lines.
  EXPECT_EQ(x->celltext("B53"), "     CHASSIS111 - ENGINE111, RED, PDI:5");
  EXPECT_EQ(x->celltext("B54"), "     CHASSIS222 - ENGINE222, BLUE, PDI:6");
  EXPECT_EQ(x->celltext("A55"), "");
  EXPECT_EQ(x->celltext("R64"), "");
  // The tax stands in row 164 here and row 64 stays empty. The 12000 is written as one sum, not as
  // the two halves of 6000, so the next column is empty.
  EXPECT_EQ(x->celltext("R164"), "GST 12%");
  EXPECT_EQ(x->celltext("T164"), "12000");
  EXPECT_EQ(x->celltext("U164"), "");
  EXPECT_EQ(x->namedtext("pname"), "ANAND MOBILE CENTRE");
}

}  // namespace
}  // namespace orv::programs::print::testing
