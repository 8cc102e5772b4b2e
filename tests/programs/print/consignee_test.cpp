// The consignee record of an invoice and the e-way bill fields of its
// header: defaults from the party, saves, the number box and the flag.
#include "programs/print/consignee.h"

#include "invoice_fixture.h"

namespace orv::programs::print::testing {
namespace {

// Completes party A00001 with the state, pin, distance and phone that a first opening takes over
// from it.
class ConsigneeTest : public DemoInvoice {
 protected:
  void SetUp() override {
    DemoInvoice::SetUp();
    add("mstate", {{"code", "000027"}, {"name", "MAHARASHTRA"}, {"tincode", "27"}});
    // The pin is stored with a space on purpose: the first test expects it back as 411005.
    change("mas", "code", "A00001", {{"f_mstate", "000027"}, {"pin", "411 005"}, {"kms", 12.0},
                                     {"phone1", "9822000000"}});
  }
  engine::Table& consignees() { return table("twslht"); }
};

TEST_F(ConsigneeTest, FirstOpeningDefaultsFromThePartyThenShowsWhatWasSaved) {
  std::optional<Consignee> c = readConsignee(session, "SLI", "000001");
  ASSERT_TRUE(c);
  // The name comes from the party's master row, not from the typed name that the fixture puts on
  // the invoice header.
  EXPECT_EQ(c->name, "ANAND MOBILE CENTRE");
  EXPECT_EQ(c->add1, "SHOP 4, FC ROAD");
  EXPECT_EQ(c->phone, "9822000000");
  EXPECT_EQ(c->gstin, "27AABFA5123K1ZO");
  EXPECT_EQ(c->pin, "411005");
  EXPECT_EQ(c->kms, 12);
  EXPECT_EQ(c->state, "MAHARASHTRA");
  EXPECT_EQ(c->statecode, "27");
  EXPECT_EQ(consignees().recordCount(), 0u);  // opening writes nothing

  // Untidy input to show what a save and a new read make of it: the station comes back in
  // capitals, the pin keeps its first six digits (41a1005x99 gives 411005), and 12.7 km is cut to
  // 12, not rounded to 13.
  c->station = "pune camp";
  c->pin = "41a1005x99";
  c->kms = 12.7;
  ASSERT_TRUE(saveConsignee(session, "SLI", "000001", "S01", *c, "salinv"));
  // Points the invoice at another party, so that saved values can be told from fresh defaults.
  change("twslh", "unq", "000001", {{"f_mas", "M00001"}});
  std::optional<Consignee> again = readConsignee(session, "SLI", "000001");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->name, "ANAND MOBILE CENTRE");  // the saved consignee, not the new party
  EXPECT_EQ(again->station, "PUNE CAMP");
  EXPECT_EQ(again->pin, "411005");
  EXPECT_EQ(again->kms, 12);
  // A second save changes the one row.
  Consignee empty;
  // Blank values count as saved: once the row exists, the party's defaults do not come back.
  ASSERT_TRUE(saveConsignee(session, "SLI", "000001", "S01", empty, "salinv"));
  EXPECT_EQ(consignees().recordCount(), 1u);
  EXPECT_EQ(readConsignee(session, "SLI", "000001")->name, "");
  EXPECT_EQ(readConsignee(session, "SLI", "000001")->kms, 0);
  ASSERT_TRUE(rows::find(consignees(), {{"unq", "000001"}}));
  EXPECT_EQ(consignees().trimmed("f_mbook"), "S01");
}

TEST_F(ConsigneeTest, EwayBillNumberTrimmedAndFlagOnlyForInvoicesAndChallans) {
  ASSERT_TRUE(setEwayBillNumber(session, "SLI", "000001", "   1810001234567890 ", "salinv"));
  ASSERT_TRUE(rows::find(table("twslh"), {{"unq", "000001"}}));
  EXPECT_EQ(table("twslh").trimmed("ewaybn"), "181000123456");
  ASSERT_TRUE(setGenerateEwayBill(session, "SLI", "000001", true, "salinv"));
  ASSERT_TRUE(rows::find(table("twslh"), {{"unq", "000001"}}));
  EXPECT_TRUE(table("twslh").logical("genewbn"));
  // A job card keeps no e-way bill fields: nothing is written.
  EXPECT_FALSE(setGenerateEwayBill(session, "SJC", "000001", false, "salinv"));
  ASSERT_TRUE(rows::find(table("twslh"), {{"unq", "000001"}}));
  // The job card call passed false, so a flag that is still true shows it did not reach the header
  // with the same key.
  EXPECT_TRUE(table("twslh").logical("genewbn"));
  EXPECT_FALSE(readConsignee(session, "SJC", "000001"));
}

TEST_F(ConsigneeTest, WritesNeedTheEditRight) {
  // From here on the session acts as a user without the edit right for salinv.
  data::companyGlobals(session).usercd = "CLERK";
  EXPECT_FALSE(saveConsignee(session, "SLI", "000001", "S01", Consignee{}, "salinv"));
  EXPECT_FALSE(setEwayBillNumber(session, "SLI", "000001", "999", "salinv"));
  EXPECT_EQ(consignees().recordCount(), 0u);
  ASSERT_TRUE(rows::find(table("twslh"), {{"unq", "000001"}}));
  // Still the fixture's number, so 999 was not stored.
  EXPECT_EQ(table("twslh").trimmed("ewaybn"), "181000123456");
  // One message for each of the two refused calls.
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 2);
}

}  // namespace
}  // namespace orv::programs::print::testing
