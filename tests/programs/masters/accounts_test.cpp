/*
 * Checks how accounts are saved, edited, logged and refused through saveAccount, logAccount and
 * settleAccountType. The usual path is to build an entry with party(), save it, then compare the
 * returned code or fault with the messages the scripted UI recorded and the row read back from
 * "mas". An entry without a code is added as a new account, while one whose code is filled in
 * edits that account. Googletest builds a new fixture per test, but cases looped inside one test
 * share its tables, globals and recorded UI calls.
 */
#include "programs/masters/accounts.h"

#include "company_fixture.h"

namespace orv::programs::masters::testing {
namespace {

using AccountSaves = AccountCompany;

// Default chart: B02 sundry debtors (type 1), A03 sundry creditors (type 2),
// A02 loans (type 5).
AccountEntry party(const std::string& name, const std::string& schedule, RowValues more = {}) {
  // The code stays unset, so the entry saves as a new account unless the caller fills it in. The
  // order matters: name is field 0 and f_msch is field 1, and a later test changes the schedule by
  // that index. Extra fields follow these two.
  AccountEntry e;
  e.fields = {{"name", name}, {"f_msch", schedule}};
  e.fields.insert(e.fields.end(), more.begin(), more.end());
  return e;
}

TEST_F(AccountSaves, SameNameWarnsAndStillSavesUnderANewCode) {
  const AccountSave first = saveAccount(session, party("RAM TRADERS", "B02"));
  const AccountSave second = saveAccount(session, party(" RAM TRADERS ", "B02"));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.code, "R10001");
  EXPECT_EQ(second.code, "R10002");
  EXPECT_EQ(messages(), (Messages{{"RAM TRADERS Already Exists", "Duplicate Entry"}}));
  // "RAM TRADERS" has 11 characters, so the twelfth must be a padding blank; an untrimmed leading
  // blank would shift the text and fail the comparison.
  EXPECT_EQ(row("mas", "code", "R10002").text("name").substr(0, 12), "RAM TRADERS ") << "stored trimmed";
}

TEST_F(AccountSaves, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    AccountEntry entry;
    AccountFault fault;
    const char* message;
  };
  // The debtor's GSTIN has the full 15 characters, so its refusal cannot rest on length alone; the
  // creditor's has only three.
  const Case cases[] = {
      {"blank name", party("   ", "B02"), AccountFault::BlankName, "Blank Name Not Allowed"},
      {"debtor with a bad GSTIN", party("RAM", "B02", {{"gstin", "27AAPFU0939F1ZX"}}), AccountFault::InvalidGstin,
       "OFFLINE VALIDATION: Error in GSTIN"},
      {"creditor with a bad GSTIN", party("RAM", "A03", {{"gstin", "XYZ"}}), AccountFault::InvalidGstin,
       "OFFLINE VALIDATION: Error in GSTIN"},
  };
  for (const Case& c : cases) {
    // Messages accumulate across saves, so without this the second case would also see the first
    // one's message.
    ui.calls.clear();
    EXPECT_EQ(saveAccount(session, c.entry).fault, c.fault) << c.what;
    EXPECT_EQ(messages(), (Messages{{c.message, "ORV:Error"}})) << c.what;
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].icon, MsgIcon::Stop);
  }
  // Must come before the expense account below, which does add a row.
  EXPECT_EQ(table("mas").recordCount(), 0u);

  EXPECT_TRUE(saveAccount(session, party("TRAVEL EXPENSES", "A02", {{"gstin", "XYZ"}})).ok())
      << "an expense account with a bad GSTIN is saved";
}

TEST_F(AccountSaves, OutOfStateAndStateComeOnlyFromAValidGstinWithTheCompanyGstinSet) {
  // The state's code is looked up by its tincode, so the expected values don't depend on how the
  // state master is numbered.
  std::string state29;
  engine::Table& states = table("mstate");
  for (states.goTop(); !states.eof(); states.skip())
    if (states.trimmed("tincode") == "29") state29 = states.trimmed("code");
  // An empty code would let the first two cases pass with no state stored at all.
  ASSERT_FALSE(state29.empty());

  struct Case {
    const char* what;
    std::string companyGstin;
    std::string schedule;
    std::string gstin;
    bool typedOutOfState;
    bool storedOutOfState;
    std::string storedState;
  };
  // In the first two cases the typed flag is the opposite of the expected one, so only a derived
  // value passes: 27 against 29 turns false into true, and 29 against 29 turns true into false.
  const Case cases[] = {
      {"debtor of another state", validGstin("27"), "B02", validGstin("29"), false, true, state29},
      {"creditor of the company's state", validGstin("29"), "A03", validGstin("29"), true, false, state29},
      {"no company GSTIN: as typed", "", "B02", validGstin("29"), false, false, ""},
      {"expense account: as typed", validGstin("27"), "A02", validGstin("29"), false, false, ""},
      {"expense account, bad GSTIN: as typed", validGstin("27"), "A02", "29AAPFU0939F1ZX", true, true, ""},
  };
  for (const Case& c : cases) {
    data::companyGlobals(session).CGSTIN = c.companyGstin;
    const AccountSave saved = saveAccount(
        session, party("PARTY", c.schedule, {{"gstin", c.gstin}, {"outofstat", c.typedOutOfState}, {"f_mstate", ""}}));
    ASSERT_TRUE(saved.ok()) << c.what;
    // Every case saves the same name, so the row has to be found by the code just returned.
    const engine::Record r = row("mas", "code", saved.code);
    EXPECT_EQ(r.logical("outofstat"), c.storedOutOfState) << c.what;
    EXPECT_EQ(r.trimmed("f_mstate"), c.storedState) << c.what;
  }
}

TEST_F(AccountSaves, PartyLinksAreKeptByScheduleType) {
  const RowValues links = {{"f_magt", "000001"}, {"f_magm", "001"}, {"f_mtpt", "002"}, {"f_mhyp", "000003"}};
  data::companyGlobals(session).BUSSTYPE = 1;
  struct Case {
    const char* schedule;
    const char* agent;
    const char* group;
    const char* transporter;
    const char* financier;
  };
  const Case cases[] = {
      {"B02", "000001", "001", "002", "000003"},  // debtor: all four
      {"A03", "000001", "", "", ""},              // creditor: the agent only
      {"A02", "", "", "", ""},                    // others: none
  };
  for (const Case& c : cases) {
    const AccountSave saved = saveAccount(session, party("LINKED", c.schedule, links));
    const engine::Record r = row("mas", "code", saved.code);
    EXPECT_EQ(r.trimmed("f_magt"), c.agent) << c.schedule;
    EXPECT_EQ(r.trimmed("f_magm"), c.group) << c.schedule;
    EXPECT_EQ(r.trimmed("f_mtpt"), c.transporter) << c.schedule;
    EXPECT_EQ(r.trimmed("f_mhyp"), c.financier) << c.schedule;
  }
  // Schedule and links match the first case above, so the business type alone accounts for the
  // blank financier.
  data::companyGlobals(session).BUSSTYPE = 2;
  const AccountSave saved = saveAccount(session, party("LINKED", "B02", links));
  EXPECT_EQ(row("mas", "code", saved.code).trimmed("f_mhyp"), "") << "no financiers in this business type";
}

TEST_F(AccountSaves, StateAndKmsAreWrittenOnlyForPartySchedules) {
  const AccountSave loan = saveAccount(session, party("BANK LOAN", "A02"));
  engine::Table& accounts = table("mas");
  accounts.go(1);
  // Written straight to the table because a save under A02 would not store these two fields. The
  // edit then brings different values, 000009 and 90, so keeping and overwriting can be told
  // apart.
  accounts.replace({{"f_mstate", "000005"}, {"kms", 40}});
  accounts.flush();
  AccountEntry edit = party("BANK LOAN", "A02", {{"f_mstate", "000009"}, {"kms", 90}});
  edit.code = loan.code;
  ASSERT_TRUE(saveAccount(session, edit).ok());
  EXPECT_EQ(row("mas", "code", loan.code).trimmed("f_mstate"), "000005");
  EXPECT_EQ(row("mas", "code", loan.code).number("kms"), 40);

  // Field 1 is f_msch, as party() lays it out. Moving the same account to a debtor schedule lets
  // the very same typed state and kms through.
  edit.fields[1].second = "B02";
  ASSERT_TRUE(saveAccount(session, edit).ok());
  EXPECT_EQ(row("mas", "code", loan.code).trimmed("f_mstate"), "000009");
  EXPECT_EQ(row("mas", "code", loan.code).number("kms"), 90);
}

TEST_F(AccountSaves, EditLogsBeforeAndAfterRows) {
  const AccountSave saved =
      saveAccount(session, party("RAM TRADERS", "B02", {{"add1", "MAIN ROAD"}, {"city", "DELHI"}, {"outvw", true}}));
  // This call writes the "Before Edit" entry and has to run while the old row is still stored; the
  // edit's own save adds the "After Edit" one. Creating the account leaves no entry here, hence
  // exactly two.
  logAccount(session, saved.code, false);  // the screen opens to edit
  AccountEntry edit = party("RAM TRADERS", "B02",
                            {{"add1", "MAIN ROAD"}, {"add2", "NEAR PARK"}, {"city", "DELHI"}, {"outvw", false},
                             {"outofstat", true}, {"gstin", ""}});
  edit.code = saved.code;
  ASSERT_TRUE(saveAccount(session, edit).ok());

  const auto entries = masterLogEntries(session, "amas", saved.code);
  ASSERT_EQ(entries.size(), 2u);
  // The empty place between the commas is the unset add2. Further on, outvw true reads as "Yes"
  // and an unset outofstat as "W/s".
  EXPECT_EQ(entries[0], "(ADMINISTRATOR)Before Edit:RAM TRADERS,\rMAIN ROAD,,DELHI\rGSTIN:\rBill by Bill:Yes\rW/s");
  EXPECT_EQ(entries[1],
            "(ADMINISTRATOR)After Edit:RAM TRADERS,\rMAIN ROAD,NEAR PARK,DELHI\rGSTIN:\rBill by Bill:No\rO/s");
  const engine::Record log = row("maslog", "code", saved.code);
  EXPECT_EQ(log.trimmed("mas"), "amas");
  EXPECT_EQ(log.trimmed("task"), "Edit");
  EXPECT_EQ(log.trimmed("date").size(), 14u);
  EXPECT_TRUE(masterLogEntries(session, "bkmas", saved.code).empty()) << "another menu id";
}

TEST_F(AccountSaves, BookAccountCannotBeEditedHere) {
  add("bk", {{"code", "C01"}, {"name", "CASH"}});
  add("mas", {{"code", "C01BBB"}, {"name", "CASH"}});
  // The new name differs from the stored "CASH", so the last check shows that the refused edit
  // wrote nothing.
  AccountEntry edit = party("CASH RENAMED", "B03");
  edit.code = "C01BBB";
  EXPECT_EQ(saveAccount(session, edit).fault, AccountFault::BookAccount);
  EXPECT_EQ(messages(), (Messages{{"ACCOUNT BOOKS CAN'T EDIT", "ORV:Error"}}));
  EXPECT_EQ(row("mas", "code", "C01BBB").trimmed("name"), "CASH");
}

TEST_F(AccountSaves, KindsOutsideTheirChoicesAreRefused) {
  struct Case {
    const char* field;
    double value;
    bool saved;
  };
  // Both ends of each range are tried along with the values just outside: atype takes 0 to 24 and
  // gstaxac 1 to 5. The value 2.5 lies within the range but is refused for not being whole.
  const Case cases[] = {{"atype", 0, true},   {"atype", 24, true},   {"atype", 25, false}, {"atype", -1, false},
                        {"gstaxac", 1, true}, {"gstaxac", 5, true},  {"gstaxac", 0, false},
                        {"gstaxac", 6, false}, {"atype", 2.5, false}};
  int n = 0;
  for (const Case& c : cases) {
    // A numbered name keeps the duplicate warning out of the message count and lets the refused
    // row be searched for by name.
    AccountEntry e = party("KIND TEST " + std::to_string(++n), "A02");
    e.fields.emplace_back(c.field, c.value);
    ui.calls.clear();
    const AccountSave saved = saveAccount(session, e);
    EXPECT_EQ(saved.ok(), c.saved) << c.field << " " << c.value;
    if (!c.saved) {
      EXPECT_EQ(saved.fault, AccountFault::OutOfRange);
      EXPECT_TRUE(rowsWith("mas", "name", "KIND TEST " + std::to_string(n)).empty());
      // Stops the test here if no message came, since the next line indexes the first one.
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0].second, "ORV:Error");
    }
  }
}

TEST_F(AccountSaves, AccountTypeZeroIsSettledToOne) {
  const AccountSave saved = saveAccount(session, party("NEW", "A02"));
  EXPECT_EQ(row("mas", "code", saved.code).number("atype"), 0) << "saved without a type";
  // Saving accepts a zero type and leaves it; this separate call both returns 1 and writes it to
  // the row.
  EXPECT_EQ(settleAccountType(session, saved.code), 1);
  EXPECT_EQ(row("mas", "code", saved.code).number("atype"), 1);
}

}  // namespace
}  // namespace orv::programs::masters::testing
