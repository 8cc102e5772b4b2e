// The print screen's work list: its order, the selections by number, date
// and agent, and Print Selected.
#include "programs/print/invoice_selection.h"

#include "invoice_fixture.h"

namespace orv::programs::print::testing {
namespace {

// Builds a work list from one ready-made invoice plus eight added ones, then checks its order, its
// tick selections and the printing of ticked rows. SetUp adds the records before it builds the
// list, and every test works on that one list. The selections and toggles change the ticks on its
// rows, which numbers() reads back and printSelected takes as its input. The scripted ui records
// messages and opened documents, so refusals and print order are checked from there.
class InvoiceSelection : public DemoInvoice {
 protected:
  void SetUp() override {
    DemoInvoice::SetUp();
    // The added dates take the year of the fixture's own invoice, so all of them fall in the same
    // year as it.
    const std::string y = invoiceDate().substr(0, 4);
    struct H {
      const char* unq;
      const char* bn;
      const char* date;
      const char* agent;
      const char* branch;
    };
    const H more[] = {{"000002", "10", "0801", "000001", "000000"},
                      {"000003", "12", "0803", "000002", "000000"},
                      {"000004", "9", "0805", "000001", "000000"},
                      {"000005", "7", "0806", "000001", "000000"},
                      {"000006", "5", "0807", "", "000000"},
                      {"000007", "", "0808", "", "000000"},  // not yet billed: no number
                      {"000008", "", "0809", "", "000000"},
                      {"000009", "99", "0809", "", "000001"}};  // another branch
    for (const H& h : more) {
      add("twslh", {{"unq", h.unq}, {"f_mbrnch", h.branch}, {"f_mbook", "S01"}, {"bn", h.bn},
                    {"date", y + h.date}, {"f_mas", "A00001"}, {"f_magt", h.agent},
                    {"name", std::string("PARTY ") + h.unq}, {"netamt", 100.0}});
    }
    list = InvoiceWorkList::build(session, DocumentFamily{}, "S01", "000000");
  }
  // Rows come back in list order. A row with a blank number is shown by its unq, so two unbilled
  // rows can still be told apart.
  std::vector<std::string> numbers(bool tickedOnly) {
    std::vector<std::string> out;
    for (const auto& r : list.rows()) {
      if (!tickedOnly || r.tik) out.push_back(r.bn.empty() ? r.unq : r.bn);
    }
    return out;
  }
  std::string d(const char* mmdd) { return invoiceDate().substr(0, 4) + mmdd; }
  InvoiceWorkList list;
};

using Strings = std::vector<std::string>;

TEST_F(InvoiceSelection, HighestNumberFirstAtTheWorkingBranchNothingTicked) {
  // Numbers sort by value, not as text: 10 stands above 9. Unbilled rows come last, and 99 is
  // absent because it belongs to branch 000001.
  EXPECT_EQ(numbers(false), (Strings{"15", "12", "10", "9", "7", "5", "000008", "000007"}));
  EXPECT_TRUE(numbers(true).empty());
  EXPECT_EQ(list.rows()[0].date.substr(0, 6), "14/08/");
  EXPECT_EQ(list.rows()[0].netamt, "     4050.00");
}

TEST_F(InvoiceSelection, NumberRangeTicksTheNumbersThatExist) {
  ASSERT_TRUE(list.selectByNumber(session, 10, 12));
  EXPECT_EQ(numbers(true), (Strings{"12", "10"}));
  // A refused range leaves the ticks as they were.
  EXPECT_FALSE(list.selectByNumber(session, 12, 10));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).at(0).text, "Inv. No Upto cant be less than Inv.No. From");
  EXPECT_EQ(numbers(true), (Strings{"12", "10"}));
  // A blank number counts 0: only the first such row in list order.
  ASSERT_TRUE(list.selectByNumber(session, 0, 5));
  // The new range replaces the earlier ticks on 12 and 10. Both 000008 and 000007 count as 0, but
  // only 000008, listed first, is ticked.
  EXPECT_EQ(numbers(true), (Strings{"5", "000008"}));
}

TEST_F(InvoiceSelection, DateAndAgentRanges) {
  ASSERT_TRUE(list.selectByDate(session, d("0803"), d("0806")));
  // Both ends count: 12 is dated 0803 and 7 is dated 0806.
  EXPECT_EQ(numbers(true), (Strings{"12", "9", "7"}));
  EXPECT_FALSE(list.selectByDate(session, d("0806"), d("0803")));
  std::vector<InvoiceListRow> page;
  EXPECT_FALSE(list.selectByAgent(session, "", d("0801"), d("0831"), page));
  ASSERT_TRUE(list.selectByAgent(session, "000001", d("0802"), d("0831"), page));
  // Invoice 10 has the same agent but is dated 0801, a day before the range.
  EXPECT_EQ(numbers(true), (Strings{"9", "7"}));
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].bn, "9");
  std::vector<std::string> texts;
  for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) texts.push_back(c.title + ": " + c.text);
  EXPECT_EQ(texts, (Strings{"ORV:Error: Date Upto cant be less than Date From",
                            "ORV:Error: No Agent/S.Man Selected"}));
}

TEST_F(InvoiceSelection, PrintSelectedPrintsHighestFirstAndReturnsTheLast) {
  InvoicePrintRequest base;
  base.bookCode = "S01";
  EXPECT_EQ(printSelected(session, list, base, PrintMode::Show), "");
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).at(0).text, "No Invoice selected to print");
  ui.calls.clear();
  // Ticked out of order on purpose: printing must follow the list, so 000006, with the lowest
  // number, is printed last and returned.
  for (const char* unq : {"000006", "000004", "000005"}) list.toggle(unq);  // 5, 9, 7
  EXPECT_EQ(printSelected(session, list, base, PrintMode::Show), "000006");
  Strings printed;
  for (const auto& c : ui.callsOf(ScriptedUi::Kind::OpenDocument)) {
    // Each opened copy is read back, so the order is proved by the number printed in it, with the
    // book's series in front.
    report::xlobj x(session, report::CompanyHeading{});
    EXPECT_TRUE(x.openfile(c.text));
    printed.push_back(x.namedtext("BN"));
  }
  EXPECT_EQ(printed, (Strings{"A/9", "A/7", "A/5"}));
  // Ticks stay after printing.
  EXPECT_EQ(numbers(true), (Strings{"9", "7", "5"}));
}

}  // namespace
}  // namespace orv::programs::print::testing
