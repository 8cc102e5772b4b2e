// Printing cash and bank vouchers of the demo company: the template by book
// and kind (a bank book's own one), the named cells of a filled copy, a
// contra from either book, words over three lines, a missing or false own
// template, and the PDF of a printed copy holding the amount in words.
#include "programs/vouchers/voucher_print.h"

#include <fstream>
#include <sstream>

#include "invoice_fixture.h"
#include "lib/words.h"
#include "programs/print/outside_program.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/vouchers/book_view.h"
#include "programs/vouchers/demo_vouchers.h"
#include "programs/vouchers/voucher_save.h"
#include "report/xlsx_package.h"

namespace orv::programs::print::testing {
namespace {

namespace pv = programs::vouchers;

// The demo company as `orv-admin demo` makes it (documents, openings and
// the cash and bank vouchers), built once and copied for each test.
class VoucherPrint : public ::testing::Test {
 public:
  // Building the demo is done once for the suite. The result of posting the vouchers is kept in
  // made_, so that SetUp can report a refusal in each test.
  static void SetUpTestSuite() {
    demo_ = new orv::testing::TempDir("orv_voucher_print_demo");
    data::buildDemo(demo_->str());
    programs::accounts::postDemoDocuments(demo_->str());
    programs::accounts::postDemoOpenings(demo_->str());
    made_ = pv::postDemoVouchers(demo_->str());
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }

 protected:
  void SetUp() override {
    // Stops before anything is copied if the demo could not be built; later failures would only
    // hide the cause.
    ASSERT_TRUE(made_.refusal.empty()) << made_.refusal;
    // Each test works on its own copy, so changed records and saved vouchers do not reach the next
    // one. The target folder already exists, hence the overwrite option.
    fs::copy(demo_->dir, tmp.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ::orv::programs::accounts::openDemoCompany(session, tmp.str());
    // Drops what opening the company may have recorded, because the tests count messages and
    // opened documents.
    ui.calls.clear();
  }
  // Closes the tables while their files still exist; tmp is destroyed only after TearDown.
  void TearDown() override { session.workspace().closeAll(); }
  // Returns a reference, so an alias that is not open has to throw; the test then fails with the
  // alias in its message.
  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (!t) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  // Finds the record by one field and replaces values in it under a record lock, then flushes. The
  // ASSERTs only leave this helper: the calling test goes on even if the record was not found.
  void change(const char* alias, const char* field, const std::string& value, const Values& to) {
    engine::Table& t = table(alias);
    ASSERT_TRUE(rows::find(t, {{field, value}})) << alias << " " << value;
    ASSERT_TRUE(t.tryLockRecord());
    t.replace(to);
    t.unlockRecord(t.recno());
    t.flush();
  }

  static inline orv::testing::TempDir* demo_ = nullptr;
  static inline pv::DemoVouchers made_;
  orv::testing::TempDir tmp{"orv_voucher_print"};
  ScriptedUi ui;
  Session session{ui};

  std::string year() { return data::companyGlobals(session).dtbegfyr.substr(0, 4); }
  // Each message is given as "title: text", so a test can compare the caption and the wording at
  // once.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.title + ": " + c.text);
    return out;
  }
  // The row of `book` with key `key` (six digits), as the browser lists it.
  pv::BookRow rowOf(const std::string& book, const std::string& key) {
    for (const pv::BookRow& r : pv::readBookRows(session, book, ""))
      if (r.key == key) return r;
    // The failure does not stop the test: the caller goes on with an empty row, so more failures
    // may follow from this one.
    ADD_FAILURE() << "no row " << key << " in " << book;
    return {};
  }
  // The first voucher of `book` whose account is `account`.
  pv::BookRow firstOf(const std::string& book, const std::string& account) {
    // Rows with a pstunq are passed over, even if the account fits.
    for (const pv::BookRow& r : pv::readBookRows(session, book, ""))
      if (r.account == account && r.pstunq.empty()) return r;
    ADD_FAILURE() << "no row of " << account << " in " << book;
    return {};
  }
  // Opens the saved copy and selects the sheet with the named cells. EXPECT is used because ASSERT
  // cannot stand in a function that returns a value.
  std::unique_ptr<report::xlobj> filled(const PrintResult& result) {
    auto x = std::make_unique<report::xlobj>(session, report::CompanyHeading{});
    EXPECT_TRUE(result.filled) << ::testing::PrintToString(messages());
    EXPECT_TRUE(x->openfile(result.copy));
    EXPECT_TRUE(x->selectsheet("hdata"));
    return x;
  }
  // Pays 2500 out of the cash book to B01BBB, the account of bank book B01, so that both books
  // list the voucher. The returned key lacks the three characters of the book code, which leaves
  // the six digits that rowOf looks for.
  std::string saveContra() {
    pv::VoucherInput in;
    in.book = "C01";
    in.receipt = false;
    in.date = year() + "0901";
    in.branch = "000000";
    in.account.code = "B01BBB";
    in.amount = Amount::ofNumber(2500);
    in.narration[0] = "CASH TO BANK";
    const pv::VoucherSave s = pv::saveVoucher(session, in, pv::voucherMenuId(in.book));
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.key.substr(3);
  }
  // Counts the files in tempdata, so a test can show that a refused print left no copy behind.
  std::size_t tempFiles() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(tmp.dir / "tempdata")) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  std::string formats() { return (tmp.dir / "formats").string(); }
};

TEST_F(VoucherPrint, TemplateFollowsTheBookAndTheKindOfVoucher) {
  struct Case {
    const char* what;
    const char* book;
    bool receipt;
    const char* bookFile;
    std::string expected;
  };
  // The folder need not exist, since this part compares paths only.
  const std::string f = "/inst/formats";
  // The book's own file counts only for a bank payment. Trailing blanks are cut, a name without a
  // folder is looked for in the formats folder, and a field of blanks means there is none.
  const std::vector<Case> cases = {
      {"cash receipt", "C01", true, "", f + "/Cash_receipt.xlsx"},
      {"cash payment", "C02", false, "/x/OWN.xlsx", f + "/Cash_payment.xlsx"},
      {"bank receipt ignores the book's own template", "B01", true, "/x/OWN.xlsx", f + "/Chq_receipt.xlsx"},
      {"bank payment on the book's own template", "B01", false, "/x/OWN.xlsx  ", "/x/OWN.xlsx"},
      {"bank payment, own template relative to formats", "B01", false, "SBI.xlsx", f + "/SBI.xlsx"},
      {"bank payment without one", "B02", false, "   ", f + "/Chq_payment.xlsx"},
  };
  for (const Case& c : cases) EXPECT_EQ(pv::voucherTemplate(c.book, c.receipt, c.bookFile, f), c.expected) << c.what;
  for (const char* name : {"Cash_receipt.xlsx", "Cash_payment.xlsx", "Chq_receipt.xlsx", "Chq_payment.xlsx"})
    EXPECT_TRUE(fs::is_regular_file(tmp.dir / "formats" / name)) << name << " is installed with the company";
}

TEST_F(VoucherPrint, CashReceiptOfTheDemoFillsTheNamedCellsOfItsCopy) {
  // Gives the customer a known address first, so that the address cells have a definite value to
  // be compared with.
  change("mas", "code", "M00001", {{"add1", "12 STATION ROAD"}, {"add2", "CAMP"}, {"city", "PUNE"}});
  const pv::BookRow receipt = firstOf("C01", "M00001");
  ASSERT_EQ(receipt.amt, Amount::rupees(15000));
  const PrintResult result = pv::printVoucher(session, "C01", receipt.recno);
  // An ASSERT, because the next line reads the first entry.
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument).size(), 1u) << "the copy is left open";
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::OpenDocument)[0].text, result.copy);
  auto x = filled(result);
  // Turns the stored year-month-day into the printed form: 20240901 would become 01-09-2024.
  const std::string date = receipt.date.substr(6, 2) + "-" + receipt.date.substr(4, 2) + "-" + receipt.date.substr(0, 4);
  // The lines without text are listed too: they must read empty in the copy and not keep something
  // from the template.
  const std::vector<std::pair<std::string, std::string>> named = {
      {"compname", "DEMO TRADERS"}, {"DATE", date}, {"inac1", "Rec.1"},
      {"inac2", "PART PAYMENT, DISCOUNT ALLOWED"}, {"inac3", ""}, {"padd1", "12 STATION ROAD"},
      {"padd2", "CAMP"}, {"PCITY", "PUNE"}, {"inword1", "FIFTEEN THOUSAND ONLY"}, {"inword2", ""},
      {"inword3", ""}};
  for (const auto& [name, value] : named) EXPECT_EQ(x->namedtext(name), value) << name;
  EXPECT_FALSE(x->namedtext("pname").empty());
  EXPECT_FALSE(x->isformula("DATE")) << "the date is a text";
  // Amounts are compared as numbers, so the way the cell writes them, with or without decimals,
  // does not matter.
  EXPECT_DOUBLE_EQ(std::stod(x->namedtext("amt")), 15000);
  EXPECT_DOUBLE_EQ(std::stod(x->namedtext("disc")), 150);
  EXPECT_DOUBLE_EQ(std::stod(x->namedtext("vn")), 1);
  EXPECT_DOUBLE_EQ(std::stod(x->namedtext("intr")), 0);
}

TEST_F(VoucherPrint, ContraPrintsTheSideOfTheBookItIsPrintedFrom) {
  const std::string key = saveContra();
  // The find moves the table to the record and the name is read from there, so each name must be
  // fetched before the next find moves it again.
  const std::string cashName = [&] {
    EXPECT_TRUE(rows::find(table("mas"), {{"code", "C01BBB"}}));
    return table("mas").trimmed("name");
  }();
  const std::string bankName = [&] {
    EXPECT_TRUE(rows::find(table("mas"), {{"code", "B01BBB"}}));
    return table("mas").trimmed("name");
  }();
  // One voucher gives two faces. From C01 it is a payment that names the bank, from B01 a receipt
  // that names the cash account, and the amount is positive on both.
  const auto fromCash = pv::voucherFace(session, "C01", rowOf("C01", key).recno);
  const auto fromBank = pv::voucherFace(session, "B01", rowOf("B01", key).recno);
  ASSERT_TRUE(fromCash && fromBank);
  EXPECT_EQ(fromCash->pname, bankName);
  EXPECT_FALSE(fromCash->receipt);
  EXPECT_EQ(fromBank->pname, cashName);
  EXPECT_TRUE(fromBank->receipt);
  EXPECT_EQ(fromCash->amount, Amount::rupees(2500));
  EXPECT_EQ(fromBank->amount, Amount::rupees(2500));
  // The row of another book is not printed as this book's.
  EXPECT_FALSE(pv::voucherFace(session, "C01", rowOf("B01", key).recno));
  // The bank's side prints on the bank receipt's template.
  const PrintResult r = pv::printVoucher(session, "B01", rowOf("B01", key).recno);
  // Checks the same through a real print: the copy must carry the bank side's name and the words
  // of 2500.
  auto x = filled(r);
  EXPECT_EQ(x->namedtext("pname"), cashName);
  EXPECT_EQ(x->namedtext("inword1"), "TWO THOUSAND FIVE HUNDRED ONLY");
}

TEST_F(VoucherPrint, WordsLongerThanALineContinueOnTheNextAtBlanks) {
  pv::VoucherFace face;
  face.amount = Amount::fromPaise(98777777799);  // 9,87,77,777.99
  const std::string words = amountInWords(face.amount.toNumber());
  // The test means something only if the words do not fit one line of 80 characters, so this is
  // made sure of first.
  ASSERT_GT(words.size(), 80u);
  face.words = breakLines(words, 80);
  EXPECT_FALSE(face.words[0].empty());
  EXPECT_FALSE(face.words[1].empty());
  EXPECT_TRUE(face.words[2].empty());
  for (const std::string& line : face.words) EXPECT_LE(line.size(), 80u);
  // The blank at the break is dropped from both lines, so joining them with one blank must give
  // back the full text.
  EXPECT_EQ(face.words[0] + " " + face.words[1], words);
  EXPECT_NE(face.words[0].back(), ' ');
  // Written into the cells as broken.
  const pv::BookRow receipt = firstOf("C01", "M00001");
  // Writes the amount straight into the stored record, without saving a voucher. It equals the
  // 98777777799 paise used above, so the printed words must break at the same place.
  table("tcbl").go(receipt.recno);
  ASSERT_TRUE(table("tcbl").tryLockRecord());
  table("tcbl").replace({{"amt", Value(std::string("987777777.99"))}});
  table("tcbl").unlockRecord(receipt.recno);
  const auto printed = pv::voucherFace(session, "C01", receipt.recno);
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->words, face.words);
}

TEST_F(VoucherPrint, BankPaymentPrintsOnTheBooksOwnTemplateAndAMissingOneIsTold) {
  const pv::BookRow pay = firstOf("B01", "K00001");  // the demo's payment to its supplier
  // In the book's listing money going out is negative, which shows that this row is a payment.
  ASSERT_TRUE(pay.amt.negative());
  // The book's own form: the bank payment template under another title.
  const fs::path own = tmp.dir / "formats" / "SBIFORM.xlsx";
  // The own template is made by changing the title in the sheet's XML, so a copy can be told from
  // one made of the standard form.
  report::XlsxPackage pkg = report::XlsxPackage::read(tmp.dir / "formats" / "Chq_payment.xlsx");
  std::string face = pkg.part("xl/worksheets/sheet2.xml");
  const std::string title = "BANK PAYMENT VOUCHER";
  // Must hold before the replace below, which would throw if the title were not found.
  ASSERT_NE(face.find(title), std::string::npos);
  face.replace(face.find(title), title.size(), "STATE BANK CHEQUE FORM");
  pkg.set("xl/worksheets/sheet2.xml", face);
  pkg.write(own);
  change("bk", "code", "B01", {{"filename", own.string()}});
  const PrintResult r = pv::printVoucher(session, "B01", pay.recno);
  ASSERT_TRUE(r.filled) << ::testing::PrintToString(messages());
  EXPECT_NE(report::XlsxPackage::read(r.copy).part("xl/worksheets/sheet2.xml").find("STATE BANK CHEQUE FORM"),
            std::string::npos);

  // Missing, and a file that is no workbook: told, nothing copied.
  const std::size_t before = tempFiles();
  for (const fs::path& bad : {tmp.dir / "formats" / "GONE.xlsx", tmp.dir / "formats" / "NOTES.xlsx"}) {
    // The first name is never created and the second is a plain text file; both must lead to the
    // same message.
    if (bad.filename() == "NOTES.xlsx") std::ofstream(bad) << "not a workbook; rm -rf /";
    change("bk", "code", "B01", {{"filename", bad.string()}});
    // Cleared in each round, so messages() holds just the one of this round.
    ui.calls.clear();
    const PrintResult refused = pv::printVoucher(session, "B01", pay.recno);
    EXPECT_FALSE(refused.filled);
    EXPECT_EQ(messages(), std::vector<std::string>{"ORV::Error: Print file " + bad.string() + " Not Found !!"});
  }
  EXPECT_EQ(tempFiles(), before);
}

// Has pdftotext write the text beside the PDF and reads it back. If the program fails the result
// is empty, and the searches for expected words then fail.
std::string pdfText(const std::string& pdf) {
  const std::string out = pdf + ".txt";
  if (runProgram({"pdftotext", "-layout", pdf, out}) != 0) return {};
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(VoucherPrint, ReceiptAddedToTheDemoCashBookListsAtOnceAndItsCopyConvertsToAPdf) {
  const auto before = pv::bookListing(session, "C01", "000000", pv::BookOrder::AccountsDate, {});
  ASSERT_FALSE(before.rows.empty());
  // The balances run from the book's opening over every row of the book.
  Amount stored;
  // Adds up the stored amounts of the book and branch, payments being negative. The running
  // balance in the last listed row must equal this sum.
  engine::Table& tcbl = table("tcbl");
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip())
    if (tcbl.trimmed("f_mbook") == "C01" && tcbl.trimmed("f_mbrnch") == "000000")
      stored += Amount::ofStored(tcbl.text("amt"));
  EXPECT_EQ(before.rows.back().bal, stored);
  EXPECT_EQ(firstOf("C01", "C01BBB").amt, Amount::rupees(25000)) << "the opening row is listed";
  pv::VoucherInput in;
  in.book = "C01";
  in.receipt = true;
  // Dated on the last day of the financial year, so in date order the new voucher comes last and
  // can be read with back().
  in.date = data::companyGlobals(session).dtendfyr;
  in.branch = "000000";
  in.account.code = "M00001";
  in.number = 77;
  in.amount = Amount::fromPaise(123456);
  in.narration[0] = "Rec.77 ";
  const pv::VoucherSave s = pv::saveVoucher(session, in, pv::voucherMenuId(in.book));
  ASSERT_TRUE(s.saved()) << s.refusal;
  const auto after = pv::bookListing(session, "C01", "000000", pv::BookOrder::AccountsDate, {});
  // Must hold before the new row is taken from the end of the list.
  ASSERT_EQ(after.rows.size(), before.rows.size() + 1);
  EXPECT_EQ(after.rows.back().key, s.key.substr(3));
  // The balance grows by exactly the new receipt, 123456 paise or 1,234.56.
  EXPECT_EQ(after.rows.back().bal, before.rows.back().bal + Amount::fromPaise(123456));
  // Skipping starts only here, so the checks on saving and listing also run where LibreOffice is
  // not installed.
  if (findProgram("soffice").empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const PrintResult shown = pv::printVoucher(session, "C01", after.rows.back().recno);
  ASSERT_TRUE(shown.filled) << ::testing::PrintToString(messages());
  const std::string pdf = convertToPdf(shown.copy, (tmp.dir / "tempdata").string());
  ASSERT_FALSE(pdf.empty()) << "conversion failed";
  if (findProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  const std::string text = pdfText(pdf);
  // The amount in words is looked for in two pieces, so a line break between them on the page does
  // no harm.
  for (const char* want : {"CASH RECEIPT VOUCHER", "DEMO TRADERS", "ONE THOUSAND TWO HUNDRED THIRTY FOUR",
                           "AND PAISE FIFTY SIX ONLY", "1,234.56"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " not in:\n" << text;
  // The cell name inword1 would turn up in the text only if the sheet with the data had been
  // printed as well.
  EXPECT_EQ(text.find("inword1"), std::string::npos) << "the data sheet is not printed";
}

}  // namespace
}  // namespace orv::programs::print::testing
