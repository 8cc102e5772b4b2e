// The insurance and registration registers: rows of the range with their
// parties, make, model and vehicle, the totals line, and the rows whose
// party account is gone listed under its code and counted.
#include "programs/registers/vehicle_doc_registers.h"

#include "../accounts/golden.h"
#include "../posting/posting_fixture.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;
using posting::testing::PostingCompany;
using Cells = std::vector<std::string>;

// A number cell as the workbook holds it: four decimals.
std::string n(double v) {
  // Longer results would be cut at 31 characters, far beyond the amounts used here; 17 gives
  // "17.0000".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

constexpr const char* kBuyer = "B30001";
constexpr const char* kInsurer = "I30001";
constexpr const char* kTransport = "T30001";

// The shared world of both registers: one buyer, one insurer, one transport account and one
// vehicle in the serial master. The tests add their own notes and registrations, then build the
// writer from globals().
class VehicleRegisters : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    // Without both tables the test is skipped, and the macro returns from SetUp at once, so none
    // of the rows below are added.
    if (session.workspace().byAlias("vins") == nullptr || session.workspace().byAlias("vrto") == nullptr)
      GTEST_SKIP() << "no vehicle tables";
    add("mas", {{"code", kBuyer}, {"name", "GOPAL PATIL"}});
    add("mas", {{"code", kInsurer}, {"name", "UNITED INSURANCE"}});
    add("mas", {{"code", kTransport}, {"name", "RTO NAGPUR"}});
    add("cmp", {{"code", "M01"}, {"name", "HERO"}});
    add("prd", {{"code", "P00001"}, {"name", "SPLENDOR"}});
    // The registers take the PDI number, its date and the chassis, engine and colour text from
    // this row; a note naming another vehicle code finds nothing.
    add("BATCH", {{"code", "000000001"}, {"pdino", engine::Value(17.0)}, {"pdidate", "20240102"},
                  {"batch", "CH123"}, {"rsn", "EN456"}, {"make", "RED"}});
    // The heading must be filled in before a test constructs its xmlobj, which is given these
    // globals.
    globals().compname = "SHREE AUTO";
    globals().compadd1 = "1 RING ROAD";
    globals().compadd2 = "";
    globals().compcity = "NAGPUR";
  }
  // Adds one insurance note. The buyer, make and model are fixed, while credit is the insurer's
  // account code and vehicle the serial master code; either may name a row that does not exist.
  // The amounts are stored as given, with no arithmetic here, so a caller must pass figures that
  // agree with each other.
  void note(const char* unq, long slno, const char* date, const char* credit, const char* vehicle, double price,
            double lesspr, double less, double basicpr, double basic, double other, double taxpr, double tax,
            double amount) {
    // chessdtl holds a text that appears in no expected row: the register builds the vehicle text
    // from the serial master instead of printing the stored one.
    add("vins", {{"unq", unq},
                 {"slno", engine::Value(static_cast<double>(slno))},
                 {"date", date},
                 {"coverno", "CN-" + std::string(unq)},
                 {"f_mas", kBuyer},
                 {"f_mas2", credit},
                 {"f_mcmpny", "M01"},
                 {"f_mprd", "P00001"},
                 {"f_mbatch", vehicle},
                 {"pname", "GOPAL"},
                 {"padd1", "WARD 3"},
                 {"pcity", "NAGPUR"},
                 {"chessdtl", "what the note stored"},
                 {"price", engine::Value(price)},
                 {"lesspr", engine::Value(lesspr)},
                 {"less", engine::Value(less)},
                 {"basicpr", engine::Value(basicpr)},
                 {"basic", engine::Value(basic)},
                 {"other", engine::Value(other)},
                 {"taxpr", engine::Value(taxpr)},
                 {"tax", engine::Value(tax)},
                 {"amount", engine::Value(amount)}});
  }
  // Adds one registration with fixed charges, so the tests vary only the dates, the credited
  // account and the receipt. The charges agree with each other: 8 percent of 50000 is 4000, and
  // 4000 + 250 + 300 + 200 + 150 + 100 + 50 + 0 = 5050.
  void registration(const char* unq, long slno, const char* date, const char* credit, long recno,
                    const char* recdate, double recamt) {
    add("vrto", {{"unq", unq},
                 {"slno", engine::Value(static_cast<double>(slno))},
                 {"date", date},
                 {"regno", "MH31-" + std::string(unq)},
                 {"f_mas", kBuyer},
                 {"f_mas2", credit},
                 {"f_mcmpny", "M01"},
                 {"f_mprd", "P00001"},
                 {"f_mbatch", "000000001"},
                 {"pname", "GOPAL"},
                 {"padd1", "WARD 3"},
                 {"pcity", "NAGPUR"},
                 {"price", engine::Value(50000.0)},
                 {"rtoper", engine::Value(8.0)},
                 {"rto", engine::Value(4000.0)},
                 {"green", engine::Value(250.0)},
                 {"regfee", engine::Value(300.0)},
                 {"smart", engine::Value(200.0)},
                 {"numplate", engine::Value(150.0)},
                 {"hypfee", engine::Value(100.0)},
                 {"offexp", engine::Value(50.0)},
                 {"oth", engine::Value(0.0)},
                 {"amount", engine::Value(5050.0)},
                 {"postyn", engine::Value(1.0)},
                 {"recno", engine::Value(static_cast<double>(recno))},
                 {"recdate", recdate},
                 {"recamt", engine::Value(recamt)}});
  }
};

struct PeriodCase {
  const char* name;
  const char *from, *to, *line;
};
// GoogleTest finds this by argument lookup and shows the case name for a failing parameter instead
// of its raw bytes.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }
class PeriodLine : public ::testing::TestWithParam<PeriodCase> {};
TEST_P(PeriodLine, NamesTheDayOrTheRange) {
  // The line is a function of the two dates alone, so these cases need no company or tables.
  EXPECT_EQ(vehiclePeriodLine(GetParam().from, GetParam().to), GetParam().line);
}
// Only equal dates give the one-day form. A from after to is printed in the order given, neither
// swapped nor refused.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodLine,
                         ::testing::Values(PeriodCase{"OneDay", "20240105", "20240105", "AS ON DATE : 05/01/2024"},
                                           PeriodCase{"ARange", "20240101", "20240131",
                                                      "FROM :01/01/2024 To 31/01/2024"},
                                           PeriodCase{"FromAfterTo", "20240201", "20240101",
                                                      "FROM :01/02/2024 To 01/01/2024"}),
                         [](const ::testing::TestParamInfo<PeriodCase>& i) { return std::string(i.param.name); });

// 800 less 40 is 760, 19 and 100 are 119; a note of a vehicle not in the
// serial master has empty names and the three captions alone; a note
// whose insurer's account is gone is listed under its code and totalled;
// a note after the range is not listed.
TEST_F(VehicleRegisters, InsuranceRegisterListsTheRangeWithItsTotals) {
  // 2.5 percent of 760 is 19, and 119 + 21 = 140. The tax of 21 is the stored whole figure; 18
  // percent of 119 would be 21.42, so the register must not work it out again.
  note("000001", 1, "20240105", kInsurer, "000000001", 800, 5, 40, 2.5, 19, 100, 18, 21, 140);
  note("000002", 2, "20240106", "GONE01", "000000099", 1000, 0, 0, 2, 20, 0, 18, 4, 24);
  note("000003", 3, "20240201", kInsurer, "000000001", 5000, 0, 0, 2, 100, 0, 18, 18, 118);
  report::xmlobj x(session, globals());
  // The return value counts the listed rows, so the third note, dated in February, is not part of
  // it.
  EXPECT_EQ(printVehicleRegister(session, x, VehicleRegisterKind::Insurance, "20240101", "20240131"), 2u);
  EXPECT_EQ(rowTexts(x, 5), Cells{"Vehicle Insurance Register"});
  EXPECT_EQ(rowTexts(x, 6), Cells{"FROM :01/01/2024 To 31/01/2024"});
  // Data starts in row 8. The 760 and 119 are worked out by the register: price less the
  // deduction, and basic plus other.
  EXPECT_EQ(rowTexts(x, 8),
            (Cells{"    1", "05/01/2024", "CN-000001", "UNITED INSURANCE", "GOPAL PATIL", "GOPAL", "WARD 3", "NAGPUR",
                   "HERO", "SPLENDOR", n(17), "02/01/2024", "Chessis:CH123,   Engine:EN456,   Colour:RED", n(800), n(5),
                   n(40), n(760), n(2.5), n(19), n(100), n(119), n(18), n(21), n(140)}));
  // Zero amounts and percentages come out as empty cells, and the missing PDI date as a blank date
  // pattern. The vehicle's absence does not affect make and model, which come from the note's own
  // codes.
  EXPECT_EQ(rowTexts(x, 9),
            (Cells{"    2", "06/01/2024", "CN-000002", "GONE01", "GOPAL PATIL", "GOPAL", "WARD 3", "NAGPUR", "HERO",
                   "SPLENDOR", "", "  /  /    ", "Chessis:,   Engine:,   Colour:", n(1000), "", "", n(1000), n(2), n(20),
                   "", n(20), n(18), n(4), n(24)}));
  // The percentage columns stay empty in the total row; the amounts add up, as in 760 + 1000 =
  // 1760, 119 + 20 = 139 and 140 + 24 = 164.
  EXPECT_EQ(rowTexts(x, 10), (Cells{"", "", "", "Total", "", "", "", "", "", "", "", "", "", n(1800), "", n(40), n(1760),
                                    "", n(39), n(100), n(139), "", n(25), n(164)}));
  expectGolden(workbookText(x), "vehicle_insurance_register.xml");
}

// A registration without a receipt shows its number as a right-aligned 0
// and no amount; one whose buyer's account is gone is listed under its
// code; the receipt amount is not totalled.
TEST_F(VehicleRegisters, RegistrationRegisterShowsReceiptsAsTheyAre) {
  // An empty receipt date and the number 0 together stand for a registration without a receipt.
  registration("000001", 1, "20240110", kTransport, 0, "", 0);
  registration("000002", 2, "20240110", kTransport, 12, "20240112", 5050);
  report::xmlobj x(session, globals());
  EXPECT_EQ(printVehicleRegister(session, x, VehicleRegisterKind::Registration, "20240110", "20240110"), 2u);
  EXPECT_EQ(rowTexts(x, 5), Cells{"Vehicle Registration Register"});
  EXPECT_EQ(rowTexts(x, 6), Cells{"AS ON DATE : 10/01/2024"});
  const Cells first = rowTexts(x, 8);
  // The size is asserted first because the checks below index the row up to cell 26, which would
  // read past the end of a shorter one.
  ASSERT_EQ(first.size(), 27u);
  EXPECT_EQ(first[2], "      0");
  EXPECT_EQ(first[3], "  /  /    ");
  EXPECT_EQ(first[4], "");
  EXPECT_EQ(first[6], "RTO NAGPUR");
  const Cells second = rowTexts(x, 9);
  ASSERT_EQ(second.size(), 27u);
  // The receipt number is padded to seven characters, hence five spaces before 12 and six before
  // the 0 above.
  EXPECT_EQ(second[2], "     12");
  EXPECT_EQ(second[3], "12/01/2024");
  EXPECT_EQ(second[4], n(5050));
  const Cells total = rowTexts(x, 10);
  ASSERT_EQ(total.size(), 27u);
  EXPECT_EQ(total[3], "Total");
  EXPECT_EQ(total[4], "") << "receipts are not totalled";
  // Twice the fixed charges of registration(): 2 * 50000, then 2 * 4000 in cell 18 and 2 * 5050 in
  // cell 26.
  EXPECT_EQ(total[16], n(100000));
  EXPECT_EQ(total[17], "") << "the percentage is not totalled";
  EXPECT_EQ(total[18], n(8000));
  EXPECT_EQ(total[26], n(10100));
  expectGolden(workbookText(x), "vehicle_registration_register.xml");
}

TEST_F(VehicleRegisters, ARegistrationWhosePartyIsGoneIsListedAndTotalled) {
  registration("000001", 1, "20240110", "GONE02", 0, "", 0);
  // Reads the computed lines directly, without a workbook, so the cells are values and not yet
  // formatted texts.
  const VehicleRegisterLines rows = vehicleRegisterLines(session, VehicleRegisterKind::Registration, "20240101",
                                                          "20240131");
  ASSERT_EQ(rows.lines.size(), 1u);
  // Cell 6 is the credited party, which shows RTO NAGPUR in the test above; with no account to
  // name it the code itself stands there.
  EXPECT_EQ(rows.lines[0][6].asText(), "GONE02");
  EXPECT_EQ(rows.totals[26].asNumber(), 5050.0);
}

// Both kinds have a document on the 5th, inside the two dates if they were swapped, so a result of
// 0 shows that the reversed range selects nothing.
TEST_F(VehicleRegisters, FromAfterToGivesTheHeadAndTotalAlone) {
  note("000001", 1, "20240105", kInsurer, "000000001", 800, 5, 40, 2.5, 19, 100, 18, 21, 140);
  registration("000001", 1, "20240105", kTransport, 0, "", 0);
  for (VehicleRegisterKind kind : {VehicleRegisterKind::Insurance, VehicleRegisterKind::Registration}) {
    // Each kind needs its own writer, since the rows are checked at fixed numbers.
    report::xmlobj x(session, globals());
    EXPECT_EQ(printVehicleRegister(session, x, kind, "20240131", "20240101"), 0u);
    // The two registers differ in width, 24 and 27 cells, but both put the word Total in cell 3.
    // All other cells are empty because nothing was added up.
    Cells total(kind == VehicleRegisterKind::Insurance ? 24 : 27);
    total[3] = "Total";
    EXPECT_EQ(rowTexts(x, 8), total);
    // The total takes row 8, where the first data line would stand, and nothing follows it.
    EXPECT_TRUE(rowTexts(x, 9).empty());
    expectGolden(workbookText(x), kind == VehicleRegisterKind::Insurance ? "vehicle_insurance_empty.xml"
                                                                         : "vehicle_registration_empty.xml");
  }
}

}  // namespace
}  // namespace orv::programs::registers
