// The vehicle sale certificate, cell by cell, from an invoice of two
// vehicles written into a test company.
#include "programs/inv/side_sale_certificate.h"

#include <gtest/gtest.h>

#include "programs/inv/document_fixture.h"
#include "programs/inv/side_cells.h"
#include "programs/print/print_dispatch.h"

namespace orv::programs::inv {
namespace {

using testing::addRow;
using testing::at;

// Builds one two-vehicle invoice in a test company, writes its sale certificate to a sheet and
// compares the cells by row and column. SetUp stores the masters, the header, the lines and the
// serials, then routes the document, so each test starts from the same invoice 000001. sheet()
// reads the stored rows afresh and writes them out; a test that needs other input therefore calls
// change() first and takes a new sheet afterwards. The last test goes through the print dispatch
// instead and looks at what reached the scripted user interface.
class SaleCertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data::CompanyGlobals& g = testing::openDocumentCompany(session, company);
    g.compname = "SAI MOTORS";
    testing::addDocumentMasters(session);
    addRow(session, "bk", {{"code", "S05"}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    addRow(session, "mas", {{"code", "000300"}, {"name", "SURESH PATIL"}, {"fname", "RAMESH PATIL"},
                            {"add1", "12 MG ROAD"}, {"add2", "CAMP"}, {"city", "PUNE"}, {"phone1", "9822000000"},
                            {"con_prsn", "MAHESH"}, {"refphno", "9000000001"}, {"refadd1", "REF LINE 1"},
                            {"refadd2", "REF LINE 2"}});
    addRow(session, "hyp", {{"code", "000001"}, {"name", "BAJAJ FINANCE"}});
    addRow(session, "cmp", {{"code", "020"}, {"name", "HERO MOTOCORP"}});
    addRow(session, "grp", {{"code", "005"}, {"name", "MOTOR CYCLE"}});
    addRow(session, "prd", {{"code", "000005"}, {"name", "SPLENDOR PLUS"}, {"f_mcmpny", "020"}, {"f_mgrp", "005"},
                            {"ccpower", 97.2}, {"comps4", "8.02 PS"}, {"bxnm", "PETROL"}, {"comps3", "1"},
                            {"comps2", "2"}, {"dozinkg", 112}, {"dozwght", 242.5}, {"comps1", "SOLO"}, {"wbase", 1236}});
    addRow(session, "prd", {{"code", "000006"}, {"name", "PASSION PRO"}, {"f_mgrp", "005"}});
    addRow(session, "BATCH", {{"code", "000000001"}, {"batch", "MBLHA10ABC001"}, {"rsn", "HA10EFG001"},
                              {"make", "BLACK"}, {"pan", "03/2024MH12"}});
    addRow(session, "BATCH", {{"code", "000000002"}, {"batch", "MBLHA10ABC002"}, {"rsn", "HA10EFG002"}});
    // The typed name, address and phone differ from those of party 000300, so a cell's value shows
    // whether it came from the header or from the party.
    addRow(session, "twslh", {{"unq", "000001"}, {"f_mbook", "S05"}, {"bn", "        42"}, {"date", "20240515"},
                              {"cscr", 1}, {"f_mas", "000300"}, {"f_mhyp", "000001"}, {"name", "TYPED BUYER"},
                              {"fname", "TYPED FATHER"}, {"add", "TYPED ADD"}, {"add1", "TYPED ADD1"},
                              {"city", "SATARA"}, {"phone", "111"}});
    addRow(session, "twsll", {{"unq", "000001"}, {"eunq", "000001001"}, {"f_mprd", "000005"}});
    addRow(session, "twsll", {{"unq", "000001"}, {"eunq", "000001002"}, {"f_mprd", "000006"}});
    // The serials are stored out of order on purpose. The second line's serial comes first, and
    // the first line has two, 0000010001 and 0000010003, so taking the first stored row would put
    // MBLHA10ABC002 on the certificate instead of MBLHA10ABC001.
    addRow(session, "twsld", {{"unq", "000001"}, {"eunq", "000001002"}, {"erunq", "0000010002"}, {"f_mbatch", "000000002"}});
    addRow(session, "twsld", {{"unq", "000001"}, {"eunq", "000001001"}, {"erunq", "0000010001"}, {"f_mbatch", "000000001"}});
    addRow(session, "twsld", {{"unq", "000001"}, {"eunq", "000001001"}, {"erunq", "0000010003"}, {"f_mbatch", "000000002"}});
    context = routeDocument(session, DocumentKind::SLI, "S05", "salinv");
  }
  void TearDown() override { session.workspace().closeAll(); }

  testing::Cells sheet(const std::string& inst = "") {
    report::xmlobj x(session, report::CompanyHeading{"SAI MOTORS", "", "", ""});
    writeSaleCertificate(x, readSaleCertificate(session, context, "000001"), inst);
    return testing::cellsOf(x);
  }
  // Replaces fields in the first record whose key matches; the key field is unq for twslh and code
  // for other aliases. A key that is not found fails the test, so a mistyped one cannot pass
  // unnoticed. A failed assertion in here ends this helper, not the test that called it.
  void change(const char* alias, const char* code, const testing::Row& to) {
    engine::Table& t = testing::tableOf(session, alias);
    // The alias is compared through std::string because == on two char pointers would compare
    // addresses, not text.
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(alias == std::string("twslh") ? "unq" : "code") == code) {
        ASSERT_TRUE(t.tryLockRecord());
        t.replace(to);
        t.unlockRecord(t.recno());
        t.flush();
        return;
      }
    FAIL() << code;
  }

  // Members are destroyed in reverse order, so the session goes before the ui it was built on and
  // before the company.
  orv::testing::TestCompany company{"orv_side_certificate"};
  ScriptedUi ui;
  Session session{ui};
  DocumentContext context;
};

TEST_F(SaleCertificateTest, CreditSaleOfTwoVehiclesCertifiesTheFirstLinesFirstSerial) {
  // Cells as placed: the writer drops their outer blanks in the file.
  const auto c = sheet();
  EXPECT_EQ(at(c, 13, 1), "From No 21");
  EXPECT_EQ(c.at({13, 1}).style, "Str_Ar-B-C-10");
  EXPECT_EQ(c.at({13, 1}).merge, 7);
  EXPECT_EQ(at(c, 14, 1), "See Rule 47(a) & 47(d)");
  EXPECT_EQ(at(c, 15, 1), "SALE CERTIFICATE");
  EXPECT_EQ(c.at({15, 1}).style, "Str-Ar-B-C-12");
  EXPECT_EQ(at(c, 17, 2), "Sale Certificate : ");
  EXPECT_EQ(at(c, 17, 3), "        42");  // the writer trims the cell
  EXPECT_EQ(at(c, 17, 7), "Date : ");
  EXPECT_EQ(at(c, 17, 8), "15/05/2024");
  // The product name loses its inner blank in this sentence: SPLENDOR PLUS is expected as
  // SPLENDORPLUS.
  EXPECT_EQ(at(c, 22, 2), " Certified that one SPLENDORPLUS has been delivered by us on ");
  EXPECT_EQ(c.at({22, 2}).merge, 6);
  EXPECT_EQ(at(c, 23, 2), " Date # 15/05/2024 with Invoice #         42 to ");
  // The figures follow three layouts: capacity and weights are filled with blanks to twelve
  // characters (97.2 with one decimal, 112.000 with three), while the wheel base has four decimals
  // and no filling. The month of manufacture is the first seven characters of 03/2024MH12.
  const std::vector<std::tuple<int, std::string, std::string>> rows = {
      {24, "Name of Buyer", "SURESH PATIL"}, {25, "S/o", "RAMESH PATIL"}, {26, "Address", "12 MG ROAD"},
      {27, "", "CAMP"}, {28, "", "PUNE"}, {29, "Contact No.", "9822000000"},
      {36, "Class of Vehicle", "MOTOR CYCLE"}, {37, "Maker's Name", "HERO MOTOCORP"},
      {38, "Chassis Number", "MBLHA10ABC001"}, {39, "Engine Number", "HA10EFG001"},
      {40, "Cubic Capacity (cc)", "        97.2"}, {41, "Hores Power", "8.02 PS"}, {42, "Fuel used", "PETROL"},
      {43, "No. of Cylinders", "1"}, {44, "Month & Year of Mfg.", "03/2024"}, {45, "Seating Capacity", "2"},
      {46, "Unlader Weight (kg)", "     112.000"}, {47, "Color", "BLACK"}, {48, "Gross Weight (kg)", "     242.500"},
      {49, "Type of body", "SOLO"}, {50, "Wheel base (mm)", "1236.0000"}};
  for (const auto& [row, label, value] : rows) {
    EXPECT_EQ(at(c, row, 2), label) << row;
    EXPECT_EQ(at(c, row, 3), value) << row;
    EXPECT_EQ(c.at({row, 3}).style, "Str_Cell1") << row;
    EXPECT_EQ(c.at({row, 3}).merge, 3) << row;
  }
  EXPECT_EQ(at(c, 32, 2), "BAJAJ FINANCE");
  EXPECT_EQ(c.at({32, 2}).merge, 5);
  EXPECT_EQ(at(c, 53, 6), "For SAI MOTORS");
  EXPECT_EQ(c.at({53, 6}).style, "Str_Cell7");
  EXPECT_EQ(at(c, 56, 6), "Authorized Signatory");
}

TEST_F(SaleCertificateTest, BuyerFromTheInvoiceForCashSalesOrWhenTheSettingAsks) {
  change("twslh", "000001", {{"cscr", 2}});
  auto c = sheet();
  EXPECT_EQ(at(c, 24, 3), "TYPED BUYER");
  EXPECT_EQ(at(c, 25, 3), "TYPED FATHER");
  EXPECT_EQ(at(c, 26, 3), "TYPED ADD");
  EXPECT_EQ(at(c, 27, 3), "TYPED ADD1");
  EXPECT_EQ(at(c, 28, 3), "SATARA");
  EXPECT_EQ(at(c, 29, 3), "111");
  // The sale goes back to credit before the setting is switched on, so the typed name in the next
  // sheet can come from the setting alone.
  change("twslh", "000001", {{"cscr", 1}});
  data::companyGlobals(session).NAMEPSTLGR = true;
  c = sheet();
  EXPECT_EQ(at(c, 24, 3), "TYPED BUYER");
}

TEST_F(SaleCertificateTest, FinancierNamesThatMeanNone) {
  // The names are matched with their case: NIL counts as no financier, while Nil is printed as it
  // stands.
  const std::pair<const char*, const char*> cases[] = {
      {"BAJAJ FINANCE", "BAJAJ FINANCE"}, {"PERSONAL FINANCE", ""}, {"NIL", ""}, {"CASH SALES A/C", ""},
      {"DUE RETAIL", ""}, {"Nil", "Nil"}};
  for (const auto& [name, shown] : cases) EXPECT_EQ(certificateFinancier(name), shown) << name;
  change("twslh", "000001", {{"f_mhyp", ""}});
  EXPECT_EQ(at(sheet(), 32, 2), "");
}

TEST_F(SaleCertificateTest, DocumentWithoutLinesGivesBlankVehicleValues) {
  // Giving the header another key leaves the lines and serials behind under 000001. sheet() reads
  // that old key, so the certificate is read and written here directly.
  change("twslh", "000001", {{"unq", "000002"}});
  report::xmlobj x(session, report::CompanyHeading{"SAI MOTORS", "", "", ""});
  writeSaleCertificate(x, readSaleCertificate(session, context, "000002"), "");
  const auto c = testing::cellsOf(x);
  EXPECT_EQ(at(c, 24, 3), "SURESH PATIL");
  EXPECT_EQ(at(c, 38, 3), "");
  EXPECT_EQ(at(c, 36, 3), "");
  // Without a product the sentence keeps both blanks around the empty name.
  EXPECT_EQ(at(c, 22, 2), " Certified that one  has been delivered by us on ");
}

TEST_F(SaleCertificateTest, InstallationKq1108AddsReferenceRowsAndLeavesThreeOut) {
  const auto c = sheet("KQ1108");
  EXPECT_EQ(at(c, 24, 3), "SURESH PATIL");
  EXPECT_EQ(at(c, 25, 2), "");
  EXPECT_EQ(at(c, 25, 3), "MAHESH");
  EXPECT_EQ(at(c, 26, 3), "9000000001");
  EXPECT_EQ(at(c, 27, 3), "REF LINE 1");
  EXPECT_EQ(at(c, 28, 3), "REF LINE 2");
  // Address moves from row 26 to 29: four reference rows come in under the buyer and the S/o row
  // is gone. The temporary address takes three more rows, so Contact No. moves from 29 to 35.
  EXPECT_EQ(at(c, 29, 2), "Address");
  EXPECT_EQ(at(c, 31, 3), "PUNE");
  EXPECT_EQ(at(c, 32, 2), "Temp.Add :");
  EXPECT_EQ(at(c, 35, 2), "Contact No.");
  EXPECT_EQ(testing::rowOf(c, 2, "Class of Vehicle"), 42);
  // This installation shows the product's name as the class, where the usual certificate shows the
  // group, MOTOR CYCLE.
  EXPECT_EQ(at(c, 42, 3), "SPLENDOR PLUS");
  EXPECT_EQ(testing::rowOf(c, 2, "Cubic Capacity (cc)"), 0);
  EXPECT_EQ(testing::rowOf(c, 2, "Gross Weight (kg)"), 0);
  EXPECT_EQ(testing::rowOf(c, 2, "Wheel base (mm)"), 0);
  // Type of body stood in row 49; six rows come in above it and two of the three left out were
  // above it, which gives 53. The signatory is below all three: 56 + 6 - 3 = 59.
  EXPECT_EQ(testing::rowOf(c, 2, "Type of body"), 53);
  EXPECT_EQ(testing::rowOf(c, 6, "Authorized Signatory"), 59);
}

TEST_F(SaleCertificateTest, DispatchShowsTheButtonForVehicleInvoicesAndWritesTheWorkbook) {
  EXPECT_TRUE(print::saleCertificateShown("SLI", 4));
  EXPECT_FALSE(print::saleCertificateShown("SIP", 4));
  EXPECT_FALSE(print::saleCertificateShown("SLI", 5));
  session.globals().installFolder = company.dir.string();
  // A blank key gives an empty file name and must not reach the user. This is checked before the
  // real print because ui.calls keeps growing.
  EXPECT_EQ(print::printSaleCertificate(session, context, ""), "");
  EXPECT_TRUE(ui.calls.empty());
  const std::string file = print::printSaleCertificate(session, context, "000001");
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].kind, ScriptedUi::Kind::OpenDocument);
  // The workbook is opened as the .xlsx saved beside it.
  EXPECT_EQ(ui.calls[0].text, std::filesystem::path(file).replace_extension(".xlsx").string());
}

}  // namespace
}  // namespace orv::programs::inv
