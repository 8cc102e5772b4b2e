// The share masters' saves and delete guards.
#include "programs/shares/share_masters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/table.h"
#include "programs/masters/delete_guard.h"
#include "share_fixture.h"

namespace orv::programs::shares::testing {
namespace {

using engine::Value;

// Passed into the saves instead of being read from the clock, so that the stored edate can be
// compared exactly.
constexpr const char* kToday = "20240501";

// Adds ways to fill smbook to the share company. The suites below derive from it, so a table of
// cases can set up its rows through the public helpers and a lambda that takes the fixture.
class ShareMasters : public ShareCompany {
 public:
  void demat(const char* code, const char* name, bool deleted = false) {
    add("smbook", {{"code", Value(code)}, {"name", Value(name)}});
    if (deleted) {
      engine::Table& t = table("smbook");
      // Relies on add having appended the row last, which makes the record count its record
      // number.
      t.go(t.recordCount());
      t.deleteRecord();
      t.flush();
    }
  }
  // Codes run X01 to X09 and then X10 to X99, the zero being put in below 10. Keep upTo at 99 or
  // less, since 100 would give the four characters X100. The rows are appended together and
  // flushed once at the end.
  void fillDemats(int upTo) {
    for (int n = 1; n <= upTo; ++n) {
      const std::string code = (n < 10 ? "X0" : "X") + std::to_string(n);
      table("smbook").appendRecord({{"code", Value(code)}, {"name", Value("D" + std::to_string(n))}});
    }
    table("smbook").flush();
  }
};

struct DematCodeCase {
  const char* name;
  std::function<void(ShareMasters&)> present;
  // Empty when the save is expected to be refused.
  std::optional<std::string> next;
  std::vector<std::pair<std::string, std::string>> shown;
};
void PrintTo(const DematCodeCase& c, std::ostream* os) { *os << c.name; }

// ShareMasters is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DematCodes : public ShareMasters, public ::testing::WithParamInterface<DematCodeCase> {};

TEST_P(DematCodes, AreDrawnOverEveryRowAndEndAtX99) {
  const DematCodeCase& c = GetParam();
  c.present(*this);
  // Counted after the case has set up its rows, so that a refused save can be shown to have added
  // none.
  const std::uint32_t before = table("smbook").recordCount();
  // Drops what the set-up recorded, leaving only what the save itself shows.
  ui.calls.clear();
  // The empty code asks for an add; the result is the code drawn, or nothing on a refusal.
  EXPECT_EQ(saveDemat(session, "", "new account", "cdsl", kToday), c.next);
  EXPECT_EQ(messages(), c.shown);
  if (c.next) {
    // The name and the place were typed in small letters and are stored in capitals, the place in
    // hname.
    const engine::Record r = rowsWith("smbook", "code", *c.next).front();
    EXPECT_EQ(r.trimmed("name"), "NEW ACCOUNT");
    EXPECT_EQ(r.trimmed("hname"), "CDSL");
    EXPECT_EQ(r.trimmed("edate"), kToday);
  } else {
    EXPECT_EQ(table("smbook").recordCount(), before) << "nothing written";
  }
}

// The next code follows the highest one and does not fill gaps: after X01, X02 and X05 comes X06,
// not X03. With X99 taken there is no next code, so the save shows one message and writes nothing.
INSTANTIATE_TEST_SUITE_P(Codes, DematCodes,
                         ::testing::Values(DematCodeCase{"FirstIsX01", [](ShareMasters&) {}, "X01", {}},
                                           DematCodeCase{"AfterX05ComesX06",
                                                         [](ShareMasters& t) {
                                                           t.demat("X01", "A");
                                                           t.demat("X02", "B");
                                                           t.demat("X05", "C");
                                                         },
                                                         "X06",
                                                         {}},
                                           DematCodeCase{"ADeletedX05IsNotGivenAgain",
                                                         [](ShareMasters& t) {
                                                           t.demat("X01", "A");
                                                           t.demat("X02", "B");
                                                           // The deleted row still counts. If it were passed
                                                           // over, the highest code would be X02 and the next
                                                           // one X03.
                                                           t.demat("X05", "C", true);
                                                         },
                                                         "X06",
                                                         {}},
                                           DematCodeCase{"TheHundredthIsRefused",
                                                         [](ShareMasters& t) { t.fillDemats(99); },
                                                         std::nullopt,
                                                         {{"No more Demat A/c codes are free", "ORV:Error"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One save that must be refused, with the single message it shows as text and title.
struct NameCase {
  const char* name;
  const char* master;  // "demat" or "share"
  std::string typed;
  std::string place;
  std::pair<std::string, std::string> shown;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class RefusedNames : public ShareMasters, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RefusedNames, WriteNothing) {
  const NameCase& c = GetParam();
  // One stored name in each master, for the duplicate cases to collide with; the other cases fail
  // on a blank or a length.
  demat("X01", "HDFC DEMAT");
  add("shrmas", {{"code", Value("000001")}, {"name", Value("TATA STEEL")}});
  ui.calls.clear();
  // Picks both the save to call and the table whose row count must stay the same.
  const bool share = std::string(c.master) == "share";
  const char* alias = share ? "shrmas" : "smbook";
  const std::uint32_t before = table(alias).recordCount();
  const auto saved = share ? saveShare(session, "", c.typed, c.place, false, kToday)
                           : saveDemat(session, "", c.typed, c.place, kToday);
  EXPECT_FALSE(saved);
  // Stops the test here when the count is wrong, because the next line indexes the first message.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], c.shown);
  EXPECT_EQ(table(alias).recordCount(), before);
}

// A name of blanks alone counts as blank. The lengths are one past each limit: 16 for 15, 26 for
// 25 and 31 for 30. Names are compared without regard to case or outer blanks, so "  hdfc demat "
// collides with HDFC DEMAT, and the message quotes the name in capitals.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNames,
    ::testing::Values(NameCase{"BlankDemat", "demat", "   ", "", {"Can't Save Blank Record", "ORV : Error"}},
                      NameCase{"BlankShare", "share", "", "NSE", {"Can't Save Blank Record", "ORV : Error"}},
                      NameCase{"DematBeyond15",
                               "demat",
                               std::string(16, 'A'),
                               "",
                               {"Name can't be longer than 15 characters", "ORV : Error"}},
                      NameCase{"ShareBeyond25",
                               "share",
                               std::string(26, 'B'),
                               "",
                               {"Name can't be longer than 25 characters", "ORV : Error"}},
                      NameCase{"PlaceBeyond30",
                               "demat",
                               "NEW",
                               std::string(31, 'C'),
                               {"Can't be longer than 30 characters", "ORV : Error"}},
                      NameCase{"DematNameHeldApartFromBlanks",
                               "demat",
                               "  hdfc demat ",
                               "",
                               {"HDFC DEMAT Already Exists, Duplicate Entry Not Aceptable", "Duplicate Entry"}},
                      NameCase{"ShareNameHeld",
                               "share",
                               "Tata Steel",
                               "",
                               {"TATA STEEL Already Exists, Duplicate Entry Not Aceptable", "Duplicate Entry"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepting side of the limits above: 15 and 25 characters for the names and 30 for the place
// pass without a message.
TEST_F(ShareMasters, NamesAtTheirWidthAreTakenAndAnEditMayRepeatAName) {
  EXPECT_EQ(saveDemat(session, "", std::string(15, 'D'), std::string(30, 'P'), kToday), "X01");
  EXPECT_EQ(saveShare(session, "", std::string(25, 'S'), "NSE", true, kToday), "000001");
  EXPECT_EQ(saveShare(session, "", "INFOSYS", "BSE", false, kToday), "000002");
  const engine::Record first = rowsWith("shrmas", "code", "000001").front();
  EXPECT_TRUE(first.logical("adjsales"));
  // A new share starts with a holding of 0; its lines move it from there.
  EXPECT_EQ(first.number("qty"), 0);
  // A code that is given makes this an edit, so 000002 may take the name 000001 already has.
  EXPECT_EQ(saveShare(session, "000002", std::string(25, 'S'), "NSE", true, kToday), "000002")
      << "the same-name check runs on an add only";
  EXPECT_EQ(rowsWith("shrmas", "name", std::string(25, 'S')).size(), 2u);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ShareMasters, BrokersTakeTheirAccountOnceAndAnEditChangesOnlyThePostingAccounts) {
  EXPECT_EQ(saveBroker(session, "", "K00001", "I00001"), "000001");
  const engine::Record added = rowsWith("smtax", "code", "000001").front();
  EXPECT_EQ(added.trimmed("f_mass"), "I00001");
  // An add writes all seven rates as 0.
  for (const char* rate : {"dlvrate", "trdrate", "minrate", "srvtax", "schrate", "ecess", "hecess"})
    EXPECT_EQ(added.number(rate), 0) << rate;
  EXPECT_EQ(lastPostingAccount(session), "I00001");

  // Filled by the refused saves below with a text, a title and the box concerned. The argument is
  // optional: the add above leaves it out.
  BrokerSaveRefusal refusal;
  // Refused on the broker account alone, although the posting account is a different one.
  EXPECT_FALSE(saveBroker(session, "", "K00001", "I00002", &refusal));
  EXPECT_EQ(refusal.text, "This Broker Already Exists");
  EXPECT_EQ(refusal.title, "Duplicate Entry");
  EXPECT_FALSE(saveBroker(session, "", "", "I00002", &refusal));
  // The trailing blanks are part of the expected text; trimming them would fail the comparison.
  EXPECT_EQ(refusal.text, "Error in Broker A/c List           ");
  EXPECT_FALSE(saveBroker(session, "", "K00002", "", &refusal));
  EXPECT_EQ(refusal.text, "Error in Posting A/c List           ");
  EXPECT_EQ(refusal.box, "posting");
  // Still the one broker added first, so the three refusals wrote nothing.
  EXPECT_EQ(table("smtax").recordCount(), 1u);

  // An edit keeps the account and the rates as absolute values.
  engine::Table& t = table("smtax");
  t.goTop();
  // Plants a negative rate to see what an edit does with it: -0.25 comes back as 0.25.
  t.replace("trdrate", Value(-0.25));
  t.flush();
  // The account typed on an edit is ignored: Z99999 is not stored and f_mas keeps K00001. The new
  // posting account goes into both f_masp and f_mass.
  EXPECT_EQ(saveBroker(session, "000001", "Z99999", "I00003"), "000001");
  const engine::Record edited = rowsWith("smtax", "code", "000001").front();
  EXPECT_EQ(edited.trimmed("f_mas"), "K00001");
  EXPECT_EQ(edited.trimmed("f_masp"), "I00003");
  EXPECT_EQ(edited.trimmed("f_mass"), "I00003");
  EXPECT_EQ(edited.number("trdrate"), 0.25);
}

// Rows to set up, the searches to run over them, and the refusal expected. An empty refusal means
// that no link is found and a delete may go ahead.
struct GuardCase {
  const char* name;
  std::function<void(ShareMasters&)> documents;
  // A function, so that the list of searches is built when the test runs and not while the table
  // of cases is being made.
  std::function<std::vector<masters::LinkSearch>()> searches;
  std::optional<std::pair<std::string, std::string>> refusal;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// What f_mas holds depends on the type: on "T", a bill, it is the broker's code in smtax; on the
// transfers "I" and "O" it is the party's account code.
void header(ShareMasters& t, const char* unq, const char* type, const char* demat, const char* mas) {
  t.add("stph", {{"unq", Value(unq)}, {"type", Value(type)}, {"f_smbook", Value(demat)}, {"f_mas", Value(mas)}});
}
// The lines all belong to document 000001, so only eunq tells them apart.
void line(ShareMasters& t, const char* eunq, const char* share) {
  t.add("stpl", {{"unq", Value("000001")}, {"eunq", Value(eunq)}, {"f_smas", Value(share)}});
}

class DeleteGuards : public ShareMasters, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(DeleteGuards, CountRows) {
  const GuardCase& c = GetParam();
  c.documents(*this);
  const std::optional<masters::LinkRefusal> found = masters::firstLink(session, c.searches());
  // Stops when just one side has a refusal, so that the expected one is dereferenced only when it
  // exists.
  ASSERT_EQ(found.has_value(), c.refusal.has_value());
  if (found) { EXPECT_EQ(std::make_pair(found->text, found->title), *c.refusal); }
}

// Several cases turn on f_mas being read by type. Broker 000001 is blocked by a "T" header with
// that value but not by an "I" header, where it would be an account. Account P00001 is blocked by
// an "O" header but not by a "T" header, where it would be a broker's code.
INSTANTIATE_TEST_SUITE_P(
    Guards, DeleteGuards,
    ::testing::Values(
        GuardCase{"DematOfTwoTransfers",
                  [](ShareMasters& t) {
                    header(t, "000001", "I", "X01", "K00001");
                    header(t, "000002", "O", "X01", "K00001");
                    // Belongs to another demat account and stays out of the count, which is 2.
                    header(t, "000003", "T", "X02", "000001");
                  },
                  [] { return dematSearches("X01"); },
                  std::pair<std::string, std::string>{"This Entry Link with 2 Purchase Bills", "Deletion Aborted"}},
        GuardCase{"DematOfOlderSales",
                  [](ShareMasters& t) {
                    // Sales in the older table stsh block the demat account as well, under their
                    // own wording.
                    t.add("stsh", {{"unq", Value("000001")}, {"f_smbook", Value("X01")}});
                  },
                  [] { return dematSearches("X01"); },
                  std::pair<std::string, std::string>{"This Entry Link with 1 Sales Invoices", "Deletion Aborted"}},
        GuardCase{"UnusedDemat", [](ShareMasters& t) { header(t, "000001", "T", "X02", "000001"); },
                  [] { return dematSearches("X01"); }, std::nullopt},
        GuardCase{"ShareOnThreeLinesOfOneDocument",
                  [](ShareMasters& t) {
                    // Lines are counted, not documents: three lines of one document give 3.
                    line(t, "0000000001", "000004");
                    line(t, "0000000002", "000004");
                    line(t, "0000000003", "000004");
                  },
                  [] { return shareSearches("000004"); },
                  std::pair<std::string, std::string>{"This Entry Link with 3 Purchase Bills", "Deletion Aborted"}},
        GuardCase{"BrokerOnABill", [](ShareMasters& t) { header(t, "000001", "T", "X01", "000001"); },
                  [] { return brokerSearches("000001", "K00001"); },
                  std::pair<std::string, std::string>{"Account Transacted ", "Accounts"}},
        GuardCase{"BrokerCodeAsATransfersParty", [](ShareMasters& t) { header(t, "000001", "I", "X01", "000001"); },
                  [] { return brokerSearches("000001", "K00001"); }, std::nullopt},
        GuardCase{
            "AccountOfABroker",
            [](ShareMasters& t) {
              // I00001 appears only as the posting account here, which is enough to block its
              // deletion.
              t.add("smtax", {{"code", Value("000001")}, {"f_mas", Value("K00009")}, {"f_masp", Value("I00001")}});
            },
            [] { return masters::accountSearches("I00001"); },
            std::pair<std::string, std::string>{"Account Transacted ", "Accounts"}},
        GuardCase{"AccountOfATransfersParty", [](ShareMasters& t) { header(t, "000001", "O", "X01", "P00001"); },
                  [] { return masters::accountSearches("P00001"); },
                  std::pair<std::string, std::string>{"Account Transacted ", "Accounts"}},
        GuardCase{"AccountCodeEqualToABrokerCode", [](ShareMasters& t) { header(t, "000001", "T", "X01", "P00001"); },
                  [] { return masters::accountSearches("P00001"); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The same delete is tried twice, with the bill in place and after the bill is deleted, so the
// bill alone makes the difference.
TEST_F(ShareMasters, ABrokerIsDeletedByItsAccountOnceNoBillNamesIt) {
  add("smtax", {{"code", Value("000001")}, {"f_mas", Value("K00001")}, {"f_masp", Value("I00001")}});
  add("stph", {{"unq", Value("000001")}, {"type", Value("T")}, {"f_smbook", Value("X01")}, {"f_mas", Value("000001")}});
  EXPECT_FALSE(deleteBroker(session, "000001", "K00001"));
  EXPECT_EQ(messages().back(), (std::pair<std::string, std::string>{"Account Transacted ", "Accounts"}));
  EXPECT_EQ(rowsWith("smtax", "code", "000001").size(), 1u);
  engine::Table& bills = table("stph");
  bills.goTop();
  // A deleted bill no longer counts as a link. This differs from the demat codes, where a deleted
  // row still holds its code.
  bills.deleteRecord();
  bills.flush();
  EXPECT_TRUE(deleteBroker(session, "000001", "K00001"));
  EXPECT_TRUE(rowsWith("smtax", "code", "000001").empty());
}

}  // namespace
}  // namespace orv::programs::shares::testing
