// Deleting what nothing uses: which accounts, products, makes and serials
// count as unused, what goes with them, that a master used after the scan
// is kept, and the serial rows left behind by deleted serials.
#include "programs/util/unused_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/schema.h"
#include "programs/lines/vehicle_register.h"
#include "programs/masters/company_fixture.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"

namespace orv::programs::util {
namespace {

namespace pm = programs::masters;
using pm::RowValues;
using pm::testing::AccountCompany;

// One row to add before the scan.
struct UnusedRowAdd {
  // The alias is handed to add as the table to write to.
  const char* alias;
  RowValues row;
};

// Works for any row type with a code member, so the account, product and serial tests share it.
template <class Row>
bool listedCode(const std::vector<Row>& rows, const std::string& code) {
  return std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.code == code; });
}

// ---- accounts

constexpr const char* kUnusedAccount = "Z00001";

// account holds extra fields for the tested account itself, rows holds rows in other tables that
// may name it, and listed is the expected outcome of the scan.
struct UnusedAccountCase {
  const char* name;
  RowValues account;  // beside code and name
  std::vector<UnusedRowAdd> rows;
  bool listed;
};
void PrintTo(const UnusedAccountCase& c, std::ostream* os) { *os << c.name; }

// Each case changes one thing against NothingNamesIt, so a failure points at one field. The two
// branch openings form a pair: -5.0 holds the account, while 0.0 leaves it unused although the row
// carries its code.
const std::vector<UnusedAccountCase> kUnusedAccountCases = {
    {"NothingNamesIt", {}, {}, true},
    {"OneLedgerRow", {}, {{"lgr", {{"unq", "000000001"}, {"f_mas", kUnusedAccount}}}}, false},
    {"AnOpeningBalance", {{"opbal", engine::Value(250.0)}}, {}, false},
    {"ASpecialType", {{"atype", engine::Value(7)}}, {}, false},
    {"ATaxCategorysPurchaseAccount", {}, {{"stc", {{"code", "Z01"}, {"f_masp", kUnusedAccount}}}}, false},
    {"ATaxCategorysSgstAccount", {}, {{"stc", {{"code", "Z02"}, {"f_massgst", kUnusedAccount}}}}, false},
    {"OnlyACoverNotesInsurer", {}, {{"vins", {{"f_mas2", kUnusedAccount}}}}, false},
    {"OnlyAnOnRoadCharge", {}, {{"twslh", {{"unq", "000001"}, {"rdr_mas", kUnusedAccount}}}}, false},
    {"OnlyABillRow", {}, {{"olgr", {{"f_mas", kUnusedAccount}}}}, false},
    {"OnlyABroker", {}, {{"smtax", {{"code", "000001"}, {"f_mas", kUnusedAccount}}}}, false},
    {"OnlyAFinancier", {}, {{"hyp", {{"code", "000001"}, {"f_mas", kUnusedAccount}}}}, false},
    {"AnotherAccountsParent", {}, {{"mas", {{"code", "Z00009"}, {"name", "CHILD"}, {"pcode", kUnusedAccount}}}}, false},
    {"ABranchOpeningNotZero", {}, {{"masot", {{"code", kUnusedAccount}, {"f_mbrnch", "000002"}, {"opbal", engine::Value(-5.0)}}}}, false},
    {"ABranchOpeningOfZero", {}, {{"masot", {{"code", kUnusedAccount}, {"f_mbrnch", "000002"}, {"opbal", engine::Value(0.0)}}}}, true},
    {"AnExpenseVouchersHead", {}, {{"tempex", {{"f_expac", kUnusedAccount}}}}, false},
};

// AccountCompany is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnusedAccountsListing : public AccountCompany, public ::testing::WithParamInterface<UnusedAccountCase> {};

TEST_P(UnusedAccountsListing, IsListedOnlyWhenNothingNamesIt) {
  const UnusedAccountCase& c = GetParam();
  RowValues account = {{"code", kUnusedAccount}, {"name", "ZED TRADERS"}};
  // The extra fields are appended without looking for an earlier entry, which suits cases that set
  // only opbal or atype.
  for (const auto& v : c.account) account.push_back(v);
  add("mas", account);
  for (const UnusedRowAdd& r : c.rows) add(r.alias, r.row);
  const std::vector<UnusedAccount> found = unusedAccounts(session);
  // The fixture company may have unused accounts of its own, so only the presence of this code is
  // checked, not the whole list.
  EXPECT_EQ(listedCode(found, kUnusedAccount), c.listed);
  // The master list's Delete reads the same tables.
  const bool deletable = !pm::firstLink(session, pm::accountSearches(kUnusedAccount)).has_value();
  // accountSearches gets only the code and looks for links to it. Cases that set a balance or type
  // on the account row itself are left out of the comparison, since there the scan decides on more
  // than links.
  if (c.account.empty()) {
    EXPECT_EQ(deletable, c.listed);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusedAccountsListing, ::testing::ValuesIn(kUnusedAccountCases),
                         [](const auto& info) { return std::string(info.param.name); });

using UnusedAccounts = AccountCompany;

// Like NothingNamesIt, this account has no balance, no special type and no row naming it. Only its
// code and name differ, so it has to be kept out for what it is, not for being used.
TEST_F(UnusedAccounts, OwnBookAccountIsNeverACandidate) {
  add("mas", {{"code", "Q77BBB"}, {"name", "OLD BANK"}});
  EXPECT_FALSE(listedCode(unusedAccounts(session), "Q77BBB"));
}

// The names sort opposite to the codes, so a list left in code order would fail. The tick is
// checked on every row found, the order only on the two added here.
TEST_F(UnusedAccounts, ListedByNameAllTicked) {
  add("mas", {{"code", "Z00001"}, {"name", "ZZ LAST"}});
  add("mas", {{"code", "Z00002"}, {"name", "AA FIRST"}});
  std::vector<std::string> names;
  for (const UnusedAccount& a : unusedAccounts(session)) {
    EXPECT_TRUE(a.ticked) << a.name;
    if (a.code == "Z00001" || a.code == "Z00002") names.push_back(a.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"AA FIRST", "ZZ LAST"}));
}

// Esc during the scan: Yes keeps the accounts tested so far, No goes on.
struct UnusedStopCase {
  const char* name;
  bool answerYes;
  std::vector<std::string> listed;  // of Z00001..Z00003
};
void PrintTo(const UnusedStopCase& c, std::ostream* os) { *os << c.name; }

class UnusedAccountsStop : public AccountCompany, public ::testing::WithParamInterface<UnusedStopCase> {};

// The scan reports a code through progress and then polls stopRequested, which fires once Z00002
// has been reported. On Yes, Z00002 itself is still expected in the list, and Z00003 is not.
TEST_P(UnusedAccountsStop, AfterTheSecondCandidate) {
  // Using the code as the name makes name order and code order the same, so the expected lists
  // hold for the sorted result.
  for (const char* code : {"Z00001", "Z00002", "Z00003"}) add("mas", {{"code", code}, {"name", code}});
  std::string last;
  bool asked = false;
  UnusedScanHooks hooks;
  hooks.progress = [&](const std::string& code) { last = code; };
  hooks.stopRequested = [&] {
    // asked makes the request fire once. Without it the No case could be asked again while last is
    // still Z00002, and both the single scripted answer and the count of one question would no
    // longer fit.
    if (asked || last != "Z00002") return false;
    asked = true;
    return true;
  };
  ui.questionAnswers = {GetParam().answerYes};
  std::vector<std::string> listed;
  // Keeps only the accounts added here, as the scan may also list others from the fixture company.
  for (const UnusedAccount& a : unusedAccounts(session, hooks))
    if (a.code.rfind("Z0000", 0) == 0) listed.push_back(a.code);
  EXPECT_EQ(listed, GetParam().listed);
  const auto questions = ui.callsOf(ScriptedUi::Kind::Question);
  // This must be an ASSERT, because the next lines index the first question.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Are you Sure to Stop the process ... ? ");
  EXPECT_EQ(questions[0].title, "ORV::Confirm");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusedAccountsStop,
                         ::testing::Values(UnusedStopCase{"YesListsThoseFound", true, {"Z00001", "Z00002"}},
                                           UnusedStopCase{"NoGoesOn", false, {"Z00001", "Z00002", "Z00003"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnusedAccounts, DeleteTakesEveryBranchsOpeningAndItsRates) {
  add("mas", {{"code", "Z00001"}, {"name", "ZED"}});
  add("mas", {{"code", "Z00002"}, {"name", "KEPT"}});
  // The openings are zero so that they do not hold the account; a balance in either branch would
  // keep it off the list and leave nothing to delete.
  for (const char* branch : {"000000", "000002"}) add("masot", {{"code", "Z00001"}, {"f_mbrnch", branch}, {"opbal", engine::Value(0.0)}});
  // A row of the same table under another code shows that the clean-up goes by the account's code
  // and does not empty the branch.
  add("masot", {{"code", "Z00002"}, {"f_mbrnch", "000002"}, {"opbal", engine::Value(0.0)}});
  // This row names the account but must not count as a use. If it did, Z00001 would never be
  // listed and deleted would be 0.
  add("masprd", {{"f_mas", "Z00001"}, {"f_mprd", "M00001"}});
  std::vector<UnusedAccount> rows = unusedAccounts(session);
  // Rows come back ticked, so every other one has to be unticked here or further unused accounts
  // would be deleted as well.
  for (UnusedAccount& a : rows) a.ticked = a.code == "Z00001";
  const UnusedDeletion done = deleteUnusedAccounts(session, rows);
  EXPECT_EQ(done.deleted, 1);
  EXPECT_TRUE(done.kept.empty());
  EXPECT_FALSE(visible("mas", "Z00001"));
  EXPECT_TRUE(rowsWith("masot", "code", "Z00001").empty());
  EXPECT_TRUE(rowsWith("masprd", "f_mas", "Z00001").empty());
  EXPECT_TRUE(visible("mas", "Z00002"));
  EXPECT_EQ(rowsWith("masot", "code", "Z00002").size(), 1u);
  // A successful delete shows no message; the outcome is carried by the returned value alone.
  EXPECT_TRUE(messages().empty());
}

// Another seat posts to a listed account between Process and Delete: the
// delete finds it used under the locks, keeps it and names it.
TEST_F(UnusedAccounts, UsedByAnotherSeatAfterProcessIsKept) {
  add("mas", {{"code", "Z00001"}, {"name", "ZED"}});
  add("mas", {{"code", "Z00002"}, {"name", "ZOE"}});
  std::vector<UnusedAccount> rows = unusedAccounts(session);
  ASSERT_TRUE(listedCode(rows, "Z00001"));
  {
    // The second session has its own workspace on the same data folder. otherUi is declared first
    // because the session is built on it and must be destroyed before it.
    ScriptedUi otherUi;
    Session other(otherUi);
    pm::testing::openCompany(other, dir, dataFolder);
    engine::Table& ledger = pm::openMaster(other, "lgr");
    ledger.appendRecord({{"unq", "000000009"}, {"f_mas", "Z00001"}});
    // The row is written out and the tables are closed before the delete starts, so the first
    // session can meet the new row but not a table still held open by the other one.
    ledger.flush();
    other.workspace().closeAll();
  }
  // Both are ticked to show that keeping one account does not stop the delete of the next: Z00001
  // is kept and Z00002 goes, giving deleted 1.
  for (UnusedAccount& a : rows) a.ticked = a.code == "Z00001" || a.code == "Z00002";
  const UnusedDeletion done = deleteUnusedAccounts(session, rows);
  EXPECT_EQ(done.deleted, 1);
  // Each kept entry is the account's name, a colon and the reason. The trailing space belongs to
  // the reason text and is compared too.
  EXPECT_EQ(done.kept, (std::vector<std::string>{"ZED: Account Transacted "}));
  EXPECT_TRUE(visible("mas", "Z00001"));
  EXPECT_FALSE(visible("mas", "Z00002"));
  EXPECT_TRUE(messages().empty()) << "a kept account is named in the outcome, not one message each";
}

// ---- products and makes

struct UnusedProductCase {
  const char* name;
  RowValues product;  // beside code, name and make
  std::vector<UnusedRowAdd> rows;
  bool listed;
};
void PrintTo(const UnusedProductCase& c, std::ostream* os) { *os << c.name; }

// Most cases add one row naming the product. A price row is the exception that leaves it listed,
// and the last two change the product itself: stock of 3.0, or a make code with no row in cmp,
// keeps it off the list.
const std::vector<UnusedProductCase> kUnusedProductCases = {
    {"NothingNamesIt", {}, {}, true},
    {"ASerialOfIt", {}, {{"BATCH", {{"code", "000000001"}, {"f_mprd", "Z00001"}}}}, false},
    {"AChallanSerialRow", {}, {{"topnld", {{"f_mprd", "Z00001"}, {"f_mbatch", "000000001"}}}}, false},
    {"OnlyAServiceMemoLine", {}, {{"tsrvl", {{"f_mprd", "Z00001"}}}}, false},
    {"OnlyAGodownIssueLine", {}, {{"tgdwnl", {{"f_mprd", "Z00001"}}}}, false},
    {"OnlyAServiceSerialRow", {}, {{"tsrvd", {{"f_mprd", "Z00001"}}}}, false},
    {"APriceRowIsNoUse", {}, {{"rate", {{"code", "000000001"}, {"f_mprd", "Z00001"}}}}, true},
    {"RunningStockNotZero", {{"qty", engine::Value(3.0)}}, {}, false},
    {"AMakeThatIsGone", {{"f_mcmpny", "Z99"}}, {}, false},
};

class UnusedProductsListing : public AccountCompany, public ::testing::WithParamInterface<UnusedProductCase> {};

TEST_P(UnusedProductsListing, IsListedOnlyWhenNothingNamesIt) {
  const UnusedProductCase& c = GetParam();
  // The make must exist, otherwise every case would turn into AMakeThatIsGone and no product would
  // be listed.
  add("cmp", {{"code", "Z01"}, {"name", "ZETA"}});
  RowValues product = {{"code", "Z00001"}, {"name", "ZETA ONE"}, {"f_mcmpny", "Z01"}};
  for (const auto& [field, value] : c.product) {
    // A case may override a default field, so an existing entry is replaced rather than given
    // twice. For AMakeThatIsGone f_mcmpny changes from Z01 to Z99, while qty in
    // RunningStockNotZero has no entry yet and is appended.
    auto at = std::find_if(product.begin(), product.end(), [&](const auto& p) { return p.first == field; });
    if (at != product.end())
      at->second = value;
    else
      product.emplace_back(field, value);
  }
  add("prd", product);
  for (const UnusedRowAdd& r : c.rows) add(r.alias, r.row);
  EXPECT_EQ(listedCode(unusedProducts(session), "Z00001"), c.listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusedProductsListing, ::testing::ValuesIn(kUnusedProductCases),
                         [](const auto& info) { return std::string(info.param.name); });

using UnusedProducts = AccountCompany;

// Codes and names run in opposite directions at both levels: ALPHA is Z02 and A ONE is Z00002.
// Sorting by make code or by product code would therefore give a different order.
TEST_F(UnusedProducts, ListedByMakeThenName) {
  add("cmp", {{"code", "Z01"}, {"name", "BETA"}});
  add("cmp", {{"code", "Z02"}, {"name", "ALPHA"}});
  add("prd", {{"code", "Z00001"}, {"name", "B TWO"}, {"f_mcmpny", "Z01"}});
  add("prd", {{"code", "Z00002"}, {"name", "A ONE"}, {"f_mcmpny", "Z01"}});
  add("prd", {{"code", "Z00003"}, {"name", "Z LAST"}, {"f_mcmpny", "Z02"}});
  std::vector<std::string> order;
  for (const UnusedProduct& p : unusedProducts(session))
    if (p.code.rfind("Z0000", 0) == 0) order.push_back(p.makeName + "/" + p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"ALPHA/Z LAST", "BETA/A ONE", "BETA/B TWO"}));
}

// Four makes cover the ways a make can stand after the delete: Z01 loses its only product, Z02
// never had one, Z03 keeps a sold product, and Z04 has no product but is named by a serial.
TEST_F(UnusedProducts, DeleteTakesItsRowsThenEveryMakeNothingNames) {
  add("cmp", {{"code", "Z01"}, {"name", "LAST ONE GOES"}});
  add("cmp", {{"code", "Z02"}, {"name", "HAD NONE"}});
  add("cmp", {{"code", "Z03"}, {"name", "STILL SOLD"}});
  add("cmp", {{"code", "Z04"}, {"name", "ONLY A SERIAL"}});
  add("prd", {{"code", "Z00001"}, {"name", "ZETA ONE"}, {"f_mcmpny", "Z01"}});
  add("prd", {{"code", "Z00003"}, {"name", "SOLD ONE"}, {"f_mcmpny", "Z03"}});
  // This line keeps Z00003 in use, and through it make Z03.
  add("twsll", {{"f_mprd", "Z00003"}, {"f_mcmpny", "Z03"}});
  add("BATCH", {{"code", "000000077"}, {"f_mprd", "M00001"}, {"f_mcmpny", "Z04"}});
  // These four rows belong to the product and must neither hold it nor outlive it. mprdp and mprdu
  // carry the product in code, tpkstk and rate in f_mprd, so the clean-up needs the right field
  // for each table.
  add("mprdp", {{"code", "Z00001"}, {"f_mpack", "000000"}});
  add("mprdu", {{"code", "Z00001"}, {"f_mpack", "000000"}, {"f_ucmas", "000001"}});
  add("tpkstk", {{"f_mprd", "Z00001"}, {"f_mpack", "000000"}});
  add("rate", {{"code", "000000091"}, {"f_mprd", "Z00001"}, {"f_mcmpny", "Z01"}});
  std::vector<UnusedProduct> rows = unusedProducts(session);
  // Z00001 is the only product to go, so any other change among the products would be an error.
  for (UnusedProduct& p : rows) p.ticked = p.code == "Z00001";
  const UnusedDeletion done = deleteUnusedProducts(session, rows);
  // The count covers products only: it is 1 although makes Z01 and Z02 are deleted in the same
  // run.
  EXPECT_EQ(done.deleted, 1);
  EXPECT_FALSE(visible("prd", "Z00001"));
  EXPECT_TRUE(rowsWith("mprdp", "code", "Z00001").empty());
  EXPECT_TRUE(rowsWith("mprdu", "code", "Z00001").empty());
  EXPECT_TRUE(rowsWith("tpkstk", "f_mprd", "Z00001").empty());
  EXPECT_TRUE(rowsWith("rate", "f_mprd", "Z00001").empty());
  // Z00001 names Z01 until it is deleted, so makes have to be tested after the products are gone;
  // testing them earlier would keep this one.
  EXPECT_FALSE(visible("cmp", "Z01")) << "its last product went";
  EXPECT_FALSE(visible("cmp", "Z02")) << "it had none before the run";
  EXPECT_TRUE(visible("cmp", "Z03"));
  EXPECT_TRUE(visible("cmp", "Z04")) << "a serial names it";
  EXPECT_TRUE(visible("prd", "Z00003"));
}

// ---- serials

struct UnusedSerialCase {
  const char* name;
  RowValues serial;  // beside code and product
  std::vector<UnusedRowAdd> rows;
  bool listed;
};
void PrintTo(const UnusedSerialCase& c, std::ostream* os) { *os << c.name; }

// Some tables name a serial by its code, while the godown rows name it by product and serial text.
// That is why SN-501 under M00001 holds the serial, but the same text under M00002 does not.
const std::vector<UnusedSerialCase> kUnusedSerialCases = {
    {"NothingNamesIt", {}, {}, true},
    {"OnlyAChallanSerialRow", {}, {{"topnld", {{"f_mbatch", "000000501"}}}}, false},
    {"OnlyAGodownRegisterRow", {}, {{"tgdin", {{"unq", "000000001"}, {"f_mprd", "M00001"}, {"batch", "SN-501"}}}}, false},
    {"AGodownRowOfAnotherProduct", {}, {{"tgdout", {{"unq", "000000001"}, {"f_mprd", "M00002"}, {"batch", "SN-501"}}}}, true},
    {"OnlyAChassisTransfer", {}, {{"tgdtrn", {{"f_mbatch", "000000501"}}}}, false},
    {"OnlyAServiceMemoLine", {}, {{"tsrvl", {{"f_mbatch", "000000501"}}}}, false},
    {"StockNotZero", {{"qty", engine::Value(1.0)}}, {}, false},
};

class UnusedSerialsListing : public AccountCompany, public ::testing::WithParamInterface<UnusedSerialCase> {};

TEST_P(UnusedSerialsListing, IsListedOnlyWhenNothingNamesIt) {
  const UnusedSerialCase& c = GetParam();
  RowValues serial = {{"code", "000000501"}, {"batch", "SN-501"}, {"f_mprd", "M00001"}};
  // Appending is enough here, since the only extra field a case sets is qty, which is not among
  // the defaults.
  for (const auto& v : c.serial) serial.push_back(v);
  add("BATCH", serial);
  for (const UnusedRowAdd& r : c.rows) add(r.alias, r.row);
  EXPECT_EQ(listedCode(unusedSerials(session), "000000501"), c.listed);
  // The serial list's Delete reads the same tables.
  std::vector<pm::LinkSearch> searches = lines::vehicleSearches("000000501");
  // A serial can be named by code or by product and text, so both sets of searches are joined into
  // one list for firstLink. The loop may move from the elements because the returned list is not
  // used again.
  for (pm::LinkSearch& s : pm::serialTextSearches("M00001", "SN-501")) searches.push_back(std::move(s));
  const bool deletable = !pm::firstLink(session, searches).has_value();
  // The stock case is skipped because the quantity sits on the serial's own row, whereas these
  // searches look for rows that name the serial.
  if (c.serial.empty()) {
    EXPECT_EQ(deletable, c.listed);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusedSerialsListing, ::testing::ValuesIn(kUnusedSerialCases),
                         [](const auto& info) { return std::string(info.param.name); });

using UnusedSerials = AccountCompany;

TEST_F(UnusedSerials, OnlyTheTickedGo) {
  add("BATCH", {{"code", "000000501"}, {"batch", "SN-501"}, {"f_mprd", "M00001"}});
  add("BATCH", {{"code", "000000502"}, {"batch", "SN-502"}, {"f_mprd", "M00001"}});
  std::vector<UnusedSerial> rows = unusedSerials(session);
  // Both must be listed first; otherwise 000000501 could survive merely because it was never
  // offered for deletion.
  ASSERT_TRUE(listedCode(rows, "000000501") && listedCode(rows, "000000502"));
  // Every tick is set anew, so exactly one serial is ticked whatever else the scan found.
  for (UnusedSerial& s : rows) s.ticked = s.code == "000000502";
  EXPECT_EQ(deleteUnusedSerials(session, rows).deleted, 1);
  EXPECT_TRUE(visible("BATCH", "000000501"));
  EXPECT_FALSE(visible("BATCH", "000000502"));
}

// ---- orphan serial rows

struct OrphanSerialCase {
  const char* name;
  const char* alias;
  const char* mark;  // the field the old marks used, left alone
};
void PrintTo(const OrphanSerialCase& c, std::ostream* os) { *os << c.name; }

class OrphanSerialRowsTables : public AccountCompany, public ::testing::WithParamInterface<OrphanSerialCase> {};

// Four rows go into the table under test: one of a live serial, one of a deleted serial, one of a
// code with no serial, and one with a blank code. Only the middle two are orphans.
TEST_P(OrphanSerialRowsTables, OnlyRowsOfAMissingSerialGo) {
  const OrphanSerialCase& c = GetParam();
  add("BATCH", {{"code", "000000601"}, {"batch", "LIVE"}, {"f_mprd", "M00001"}});
  add("BATCH", {{"code", "000000602"}, {"batch", "DELETED"}, {"f_mprd", "M00001"}});
  engine::Table& serials = table("BATCH");
  // The delete acts on the row goBottom lands on, so 000000602 must stay the last serial added
  // before this point.
  serials.goBottom();
  serials.deleteRecord();  // 000000602 is deleted: it counts as missing
  serials.flush();
  // The mark is set on the row that stays, so that its value can be compared after the delete.
  add(c.alias, {{"erunq", "0000000002"}, {"f_mbatch", "000000601"}, {"bn", "LIVE1"}, {c.mark, "X"}});
  add(c.alias, {{"erunq", "0000000001"}, {"f_mbatch", "000000602"}, {"bn", "GONE1"},
                {"f_mprd", "M00001"}});
  add(c.alias, {{"erunq", "0000000003"}, {"f_mbatch", "000000999"}, {"bn", "GONE2"}});
  // A blank code names no serial, so the row is not an orphan and has to survive.
  add(c.alias, {{"erunq", "0000000004"}, {"f_mbatch", ""}, {"bn", "BLANK"}});

  std::vector<OrphanSerialTable> found = orphanSerialRows(session);
  // The result has an entry for each of the three tables even when nothing was found there; in
  // this test two of them have no rows.
  ASSERT_EQ(found.size(), 3u);
  std::vector<std::string> bills;
  // Rows are gathered from all the entries with their alias, so a row reported under the wrong
  // table would show up as well.
  for (const OrphanSerialTable& t : found)
    for (const OrphanSerialRow& r : t.rows) bills.push_back(t.alias + ":" + r.bill);
  EXPECT_EQ(bills, (std::vector<std::string>{std::string(c.alias) + ":GONE1", std::string(c.alias) + ":GONE2"}));
  // The question gives the total over the tables, here 2 for GONE1 and GONE2.
  EXPECT_NE(orphanQuestion(found).find(": 2"), std::string::npos) << orphanQuestion(found);

  // The return value counts the rows deleted, not the serials or tables concerned.
  EXPECT_EQ(deleteOrphanSerialRows(session, found), 2);
  EXPECT_TRUE(rowsWith(c.alias, "bn", "GONE1").empty());
  EXPECT_TRUE(rowsWith(c.alias, "bn", "GONE2").empty());
  // This must be an ASSERT, because the next line reads the first row.
  ASSERT_EQ(rowsWith(c.alias, "bn", "LIVE1").size(), 1u);
  EXPECT_EQ(rowsWith(c.alias, "bn", "LIVE1")[0].trimmed(c.mark), "X") << "the shared mark field is not written";
  EXPECT_EQ(rowsWith(c.alias, "bn", "BLANK").size(), 1u);
}

// The same steps run on each of the three tables, each with a mark field of its own.
INSTANTIATE_TEST_SUITE_P(Cases, OrphanSerialRowsTables,
                         ::testing::Values(OrphanSerialCase{"Sales", "twsld", "copy1"},
                                           OrphanSerialCase{"Challan", "topnld", "f_mterty"},
                                           OrphanSerialCase{"Purchase", "tpurld", "firm"}),
                         [](const auto& info) { return std::string(info.param.name); });

using OrphanSerialRows = AccountCompany;

// A serial made again under the code between the scan and the delete keeps
// its rows.
TEST_F(OrphanSerialRows, ASerialBackBeforeTheDeleteKeepsItsRows) {
  // No serial 000000700 exists yet, so the scan takes this row for an orphan.
  add("twsld", {{"erunq", "0000000001"}, {"f_mbatch", "000000700"}, {"bn", "BACK"}});
  std::vector<OrphanSerialTable> found = orphanSerialRows(session);
  add("BATCH", {{"code", "000000700"}, {"batch", "BACK"}, {"f_mprd", "M00001"}});
  // The earlier scan is not enough to delete by: each serial has to be looked up again, and
  // finding 000000700 now spares the row.
  EXPECT_EQ(deleteOrphanSerialRows(session, found), 0);
  EXPECT_EQ(rowsWith("twsld", "bn", "BACK").size(), 1u);
  // The delete also updates found, dropping the rows it spared, so a caller must not expect the
  // scan's rows to be there afterwards.
  for (const OrphanSerialTable& t : found) EXPECT_TRUE(t.rows.empty()) << t.alias << ": nothing went";
}

}  // namespace
}  // namespace orv::programs::util
