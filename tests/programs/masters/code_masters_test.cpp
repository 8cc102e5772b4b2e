/*
 * Checks the saving rules of the small code masters, of cities and of schedules, and the check on
 * a transporter's name and GSTIN. A blank key passed to a save adds a row and returns its new
 * code; a filled one edits the row it names. Tests then read the tables through the fixture and
 * compare the exact list of messages, so an extra message fails them as surely as a missing one.
 * Two effects reach beyond the saved row: a city's details are copied into accounts, and schedules
 * feed the company-wide debtor list once it is rebuilt.
 */
#include "programs/masters/code_masters.h"

#include "company_fixture.h"

namespace orv::programs::masters::testing {
namespace {

using CodeMasterSaves = AccountCompany;

// What a same name does depends on the master and on the action: agents get a warning and are
// saved, a second godown is refused, and an edited make is warned and saved. The width of the code
// differs too, six digits for agents and godowns but three for makes.
TEST_F(CodeMasterSaves, SameNameWarnsOrRefusesByMaster) {
  EXPECT_EQ(saveCodeMasterRow(session, kAgents, "", {{"name", "RAJU"}}).value_or(""), "000001");
  EXPECT_EQ(saveCodeMasterRow(session, kAgents, "", {{"name", "RAJU"}}).value_or(""), "000002");
  EXPECT_EQ(messages(), (Messages{{"RAJU Already Exists", "Duplicate Entry"}}));

  ui.calls.clear();
  EXPECT_EQ(saveCodeMasterRow(session, kGodowns, "", {{"name", "MAIN"}}).value_or(""), "000001");
  EXPECT_FALSE(saveCodeMasterRow(session, kGodowns, "", {{"name", "MAIN"}}).has_value());
  EXPECT_EQ(messages(), (Messages{{"MAIN Already Exists", "Duplicate Entry"}}));
  // The count includes rows marked deleted, so 1 proves that the refused godown was never
  // appended.
  EXPECT_EQ(table("mgdwn").recordCount(), 1u);

  ui.calls.clear();
  EXPECT_EQ(saveCodeMasterRow(session, kMakes, "", {{"name", "SONY"}, {"ininv", true}}).value_or(""), "001");
  EXPECT_EQ(saveCodeMasterRow(session, kMakes, "", {{"name", "LG"}}).value_or(""), "002");
  EXPECT_EQ(saveCodeMasterRow(session, kMakes, "002", {{"name", "SONY"}}).value_or(""), "002") << "edit warns";
  EXPECT_EQ(messages(), (Messages{{"SONY Already Exists", "Duplicate Entry"}}));
  EXPECT_EQ(row("cmp", "code", "002").trimmed("name"), "SONY");
  EXPECT_TRUE(saveCodeMasterRow(session, kMakes, "001", {{"name", "SONY"}}).has_value())
      << "its own name is no duplicate";
  // Make 002 was renamed SONY above, so saving 001 under that name adds a second notice, yet the
  // save goes through.
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(CodeMasterSaves, FirstBranchAfterTheHeadOfficeIs000001) {
  EXPECT_EQ(saveCodeMasterRow(session, kBranches, "", {{"name", "NORTH"}, {"under", "000000"}}).value_or(""),
            "000001");
}

TEST_F(CodeMasterSaves, TransporterChecksInOrder) {
  struct Case {
    const char* name;
    std::string gstin;
    const char* message;  // "" when allowed
  };
  // The first row breaks two rules, a blank name and a short GSTIN, and the GSTIN message wins, so
  // that check comes first. The second is full length but fails the offline check. A name of
  // blanks counts as empty, and an empty GSTIN is allowed.
  const Case cases[] = {
      {"", "27AAPFU", "Invalid GSTIN"},
      {"", "27AAPFU0939F1ZX", "OFFLINE VALIDATION: Error in GSTIN"},
      {"  ", validGstin("27"), "Blank Not Allowed"},
      {"FAST ROADWAYS", "", ""},
      {"FAST ROADWAYS", validGstin("27"), ""},
  };
  for (const Case& c : cases) {
    ui.calls.clear();
    const bool allowed = transporterAllowed(session, c.name, c.gstin);
    EXPECT_EQ(allowed, std::string(c.message).empty()) << c.gstin;
    if (!allowed) {
      EXPECT_EQ(messages(), (Messages{{c.message, "ORV:Error"}})) << c.gstin;
    }
  }
}

TEST_F(CodeMasterSaves, CityRenameCarriesIntoPartyAccountsOnly) {
  ASSERT_EQ(saveCity(session, "", {{"name", "DELHI"}, {"pin", "110001"}}).value_or(""), "001");
  EXPECT_FALSE(saveCity(session, "", {{"name", "DELHI"}}).has_value());
  EXPECT_FALSE(saveCity(session, "", {{"name", " "}}).has_value());
  EXPECT_EQ(messages(), (Messages{{"DELHI Already Exists", "Duplicate Entry"}, {"Blank Not Allowed", ""}}));

  // B02 debtors, A03 creditors, A01 capital.
  add("mas", {{"code", "A10001"}, {"city", "DELHI"}, {"f_msch", "B02"}});
  // The city matches in any letter case and with trailing blanks. The rows after it must stay as
  // they are: a longer name that starts with DELHI, a blank city, and an account whose schedule is
  // neither debtors nor creditors.
  add("mas", {{"code", "A10002"}, {"city", "delhi  "}, {"f_msch", "A03"}});
  add("mas", {{"code", "A10003"}, {"city", "DELHI CANTT"}, {"f_msch", "B02"}});
  add("mas", {{"code", "A10004"}, {"city", ""}, {"f_msch", "B02"}});
  add("mas", {{"code", "A10005"}, {"city", "DELHI"}, {"f_msch", "A01"}});
  // An edit is keyed by the city's old name, not its code, because accounts hold the name. It
  // returns that key, DELHI, even though the row is now NEW DELHI, whereas an add returns the new
  // code 001.
  EXPECT_EQ(saveCity(session, "DELHI",
                     {{"name", "NEW DELHI"}, {"pin", "110002"}, {"disct", "CENTRAL"}, {"kms", 12}, {"f_mstate", "000007"}})
                .value_or(""),
            "DELHI");
  EXPECT_EQ(row("ara", "code", "001").trimmed("name"), "NEW DELHI");
  // The rename takes pin, district, distance and state along with the name, so the matching
  // accounts agree with the city row on all five fields.
  for (const char* code : {"A10001", "A10002"}) {
    const engine::Record r = row("mas", "code", code);
    EXPECT_EQ(r.trimmed("city"), "NEW DELHI") << code;
    EXPECT_EQ(r.trimmed("pin"), "110002") << code;
    EXPECT_EQ(r.trimmed("disct"), "CENTRAL") << code;
    EXPECT_EQ(r.number("kms"), 12) << code;
    EXPECT_EQ(r.trimmed("f_mstate"), "000007") << code;
  }
  EXPECT_EQ(row("mas", "code", "A10003").trimmed("city"), "DELHI CANTT");
  EXPECT_EQ(row("mas", "code", "A10004").trimmed("city"), "");
  EXPECT_EQ(row("mas", "code", "A10005").trimmed("city"), "DELHI") << "a capital account keeps its city";
}

TEST_F(CodeMasterSaves, SchedulesKeepTheirHeadAndFeedTheDebtorList) {
  const std::string code =
      saveSchedule(session, {"", 'B', "BRANCH DEBTORS", "X", 1, 1, 3}).value_or("");
  EXPECT_EQ(code, "B06");
  // Saving a schedule changes only its table. The lists in the company globals stay stale until
  // rebuildScheduleLists runs, so code that reads debsch right after a save misses B06. Each code
  // in a list has a comma in front, the first one included.
  EXPECT_EQ(data::companyGlobals(session).debsch, ",B02") << "not before the lists are rebuilt";
  rebuildScheduleLists(session);
  EXPECT_EQ(data::companyGlobals(session).debsch, ",B02,B06");
  EXPECT_EQ(data::companyGlobals(session).crdsch, ",A03");

  // The entry asks for head D, but the edit keeps B06: the letter is fixed when the schedule is
  // added, while the other fields do change.
  EXPECT_EQ(saveSchedule(session, {"B06", 'D', "BRANCH DEBTORS", "Y", 5, 2, 4}).value_or(""), "B06");
  const engine::Record r = row("sch", "code", "B06");
  EXPECT_EQ(r.trimmed("anex"), "Y");
  EXPECT_EQ(r.number("schtype"), 5);

  setAlternateSchedule(session, "B06", "A03");
  EXPECT_EQ(row("sch", "code", "B06").trimmed("altsch"), "A03");
  // The alternate's name is stored beside its code, looked up from schedule A03, so clearing the
  // code has to clear the name as well.
  EXPECT_EQ(row("sch", "code", "B06").trimmed("altname"), "SUNDRY CREDITORS");
  setAlternateSchedule(session, "B06", "");
  EXPECT_EQ(row("sch", "code", "B06").trimmed("altsch"), "");
  EXPECT_EQ(row("sch", "code", "B06").trimmed("altname"), "");
}

}  // namespace
}  // namespace orv::programs::masters::testing
