// The party search over the browser's list of vouchers and the two remark
// lines of an item line.
#include "programs/inv/side_party_search.h"

#include <gtest/gtest.h>

#include "programs/inv/document_fixture.h"

namespace orv::programs::inv {
namespace {

using testing::addRow;
using testing::onlyRow;

// Checks the party search and the stored remark lines, two features that share no state. The
// search works on a list held in memory and needs no company. The remarks are read from and
// written to twsll rows of a test company, found by eunq through a context routed for book S01. A
// save answers with a RemarkStore value, and the refusal test also expects one message for each
// refusal and an unchanged table.
std::vector<VoucherRow> vouchers() {
  return {{"01/05/2024", "        15", "       7", "STEEL CENTRE", 590, "000001"},
          {"02/05/2024", "   INV-221", "       8", "NEW STEEL HOUSE", 1200.5, "000002"},
          {"03/05/2024", "        17", "       9", "Steel Centre", 80, "000003"},
          {"04/05/2024", "        18", "      10", "ANAND STORES", 75, "000004"}};
}

std::vector<std::string> keys(const std::vector<PartyHit>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.unq);
  return out;
}

TEST(PartySearch, CaseSensitivePieceOfTheNameInNameOrder) {
  // The blanks around the typed text are dropped. NEW STEEL HOUSE sorts before STEEL CENTRE, so
  // 000002 comes first although it is later in the list.
  const auto hits = searchParties(vouchers(), DocumentKind::SLI, "  STEEL ");
  EXPECT_EQ(keys(hits), (std::vector<std::string>{"000002", "000001"}));
  // Text that is only blanks finds nothing, where a plain substring test would have matched every
  // name.
  EXPECT_TRUE(searchParties(vouchers(), DocumentKind::SLI, "   ").empty());
  EXPECT_TRUE(searchParties(vouchers(), DocumentKind::SLI, "steel").empty());
  EXPECT_EQ(keys(searchParties(vouchers(), DocumentKind::SLI, "Steel")), (std::vector<std::string>{"000003"}));
}

TEST(PartySearch, NumberColumnFollowsTheKind) {
  // SIP shows the second number of the voucher row, 8, and the other three kinds tried show the
  // first, INV-221; both lose their padding.
  struct Case {
    DocumentKind kind;
    const char* no;
  } cases[] = {{DocumentKind::SIP, "8"}, {DocumentKind::PUR, "INV-221"}, {DocumentKind::SLI, "INV-221"},
               {DocumentKind::SJC, "INV-221"}};
  for (const Case& c : cases) {
    const auto hits = searchParties(vouchers(), c.kind, "NEW STEEL");
    // The size is asserted because hits[0] is read next.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].no, c.no) << kindCode(c.kind);
    EXPECT_EQ(hits[0].date, "02/05/2024");
    EXPECT_DOUBLE_EQ(hits[0].amount, 1200.5);
  }
}

TEST(LineRemark, TypedTextIsCapitalsOfAtMostFortyCharacters) {
  EXPECT_EQ(remarkText("black, 2 keys"), "BLACK, 2 KEYS");
  EXPECT_EQ(remarkText(std::string(45, 'x')), std::string(40, 'X'));
  EXPECT_EQ(remarkText(""), "");
}

class LineRemarkStore : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::openDocumentCompany(session, company);
    testing::addDocumentMasters(session);
    // The right is given for salinv, the menu id the context is routed with. The refusal test
    // switches menuid1 to challan, for which no right is added here.
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", "salinv"}, {"lv", 6}});
    // This line and the next share unq and date, so only eunq tells them apart; a save that went
    // by unq would also overwrite KEEP.
    addRow(session, "twsll", {{"unq", "000001"}, {"eunq", "000001001"}, {"date", "20240510"}, {"desa", "OLD ONE"}});
    addRow(session, "twsll", {{"unq", "000001"}, {"eunq", "000001002"}, {"date", "20240510"}, {"desa", "KEEP"}});
    context = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
    // Forgets calls made during the setup, so that the refusal test can count its own messages.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  orv::testing::TestCompany company{"orv_side_remark"};
  ScriptedUi ui;
  Session session{ui};
  DocumentContext context;
};

TEST_F(LineRemarkStore, ReadsAndWritesOnlyTheChosenLine) {
  const LineRemark before = readRemark(session, context, "000001001");
  EXPECT_TRUE(before.found);
  EXPECT_EQ(before.desa, "OLD ONE");
  // Capitals and the limit of forty are applied by the save itself: fifty k's are stored as forty
  // K's.
  EXPECT_EQ(saveRemark(session, context, "000001001", "red colour", std::string(50, 'k')), RemarkStore::Stored);
  const auto line = onlyRow(session, "twsll", "eunq", "000001001", {"desa", "desb"});
  EXPECT_EQ(line[0].asText(), "RED COLOUR");
  EXPECT_EQ(line[1].asText(), std::string(40, 'K'));
  EXPECT_EQ(onlyRow(session, "twsll", "eunq", "000001002", {"desa"})[0].asText(), "KEEP");
  // An unknown eunq is no error: the read gives found as false and the save answers Missing.
  EXPECT_FALSE(readRemark(session, context, "000009001").found);
  EXPECT_EQ(saveRemark(session, context, "000009001", "X", "Y"), RemarkStore::Missing);
}

TEST_F(LineRemarkStore, RefusedWithoutTheEditRightOrOnALockedDate) {
  const auto before = testing::wholeTable(session, "twsll");
  DocumentContext other = context;
  other.menuid1 = "challan";
  EXPECT_EQ(saveRemark(session, other, "000001001", "A", "B"), RemarkStore::NotAuthorized);
  // The lock date equals the line's own date, which shows that the lock day itself is closed.
  data::companyGlobals(session).INVTLOCKDT = "20240510";
  EXPECT_EQ(saveRemark(session, context, "000001001", "A", "B"), RemarkStore::DateLocked);
  ASSERT_EQ(ui.calls.size(), 2u);
  EXPECT_EQ(ui.calls[0].text, "You are not authorized");
  EXPECT_EQ(ui.calls[1].text, "Invalid Date Invoked !!     ");
  EXPECT_EQ(testing::wholeTable(session, "twsll"), before);
}

}  // namespace
}  // namespace orv::programs::inv
