/*
 * Checks how tax categories are numbered, read back, edited and deleted in stc. A new code is a
 * letter for the kind followed by a two digit number shared by all kinds, and it is kept on edit.
 * Because taxable and service tax share the letter T, the kind is read back from the letter
 * together with the cstlst mark. Deleting is refused while products or lines carry the code.
 */
#include "programs/masters/tax_category.h"

#include <gtest/gtest.h>

#include "products_fixture.h"

namespace orv::programs::masters {
namespace {

using testing::Messages;

class TaxCategories : public testing::MastersCompany {
 protected:
  TaxCategory category(TaxKind kind, const std::string& name) {
    TaxCategory c;
    c.kind = kind;
    c.name = name;
    return c;
  }
};

TEST_F(TaxCategories, NumbersRunAcrossKindsFromF01ThenT02) {
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::TaxFree, "EXEMPT")), "F01");
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::Taxable, "GST 5")), "T02");
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::TaxPaid, "PAID")), "P03");
  // Service tax takes the T of taxable categories, and the number goes on from 3 whatever the
  // letter.
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::ServiceTax, "SERVICE")), "T04");
  EXPECT_TRUE(messages().empty());
}

TEST_F(TaxCategories, DeletedRowsCountAndAFullCodeSpaceIsRefused) {
  add("stc", {{"code", "T07"}, {"name", "OLD"}});
  table("stc").deleteRecord();
  // The highest number counts, not the number of rows: the deleted T07 gives T08.
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::Taxable, "NEW")), "T08");

  // After 99 the next number would need three digits, so the save below is refused with a message.
  add("stc", {{"code", "P99"}, {"name", "LAST"}});
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::TaxFree, "ONE MORE")), std::nullopt);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].second, "ORV::Error");
  EXPECT_EQ(table("stc").count(), 2u);  // T08 and P99; nothing starred or added
}

TEST_F(TaxCategories, DuplicateNameOnlyWarnsAndServiceTaxReadsBackAsServiceTax) {
  ASSERT_EQ(saveTaxCategory(session, category(TaxKind::ServiceTax, "SERVICE")), "T01");
  // The equal name brings the notice, but the row is stored all the same.
  EXPECT_EQ(saveTaxCategory(session, category(TaxKind::ServiceTax, "SERVICE")), "T02");
  EXPECT_EQ(messages(), (Messages{{"SERVICE Already Exists", "Duplicate Entry"}}));
  const auto back = readTaxCategory(session, "T02");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, TaxKind::ServiceTax);
  EXPECT_STREQ(taxKindName(back->kind), "SERVICE TAX");
}

TEST_F(TaxCategories, BlankAccountsStayBlankAndEditKeepsTheCode) {
  TaxCategory c = category(TaxKind::Taxable, "VAT 5");
  c.gst = false;
  c.strate = 5;
  c.accounts[1] = "P00001";  // Purchase A/c only
  const auto code = saveTaxCategory(session, c);
  ASSERT_EQ(code, "T01");
  // Read back from the table, so that the check covers what was stored and not the values set
  // above.
  c = *readTaxCategory(session, "T01");
  for (std::size_t i = 0; i < c.accounts.size(); ++i)
    EXPECT_EQ(c.accounts[i], i == 1 ? "P00001" : "") << kTaxAccountFields[i];
  // VAT to GST on edit: the code stays.
  c.gst = true;
  EXPECT_EQ(saveTaxCategory(session, c), "T01");
  EXPECT_EQ(row("stc", "code", "T01").trimmed("ftype"), "G");
  EXPECT_EQ(table("stc").count(), 1u);
}

TEST(TaxKinds, CodeLetterAndServiceMarkGiveTheKind) {
  // P03 stays tax paid even with the mark S. For T and X the mark S gives service tax; T with an
  // empty mark or C is taxable.
  const struct {
    const char* code;
    const char* cstlst;
    const char* shown;
  } cases[] = {{"P03", "S", "TAX PAID"}, {"F01", "", "TAX FREE"}, {"T02", "S", "SERVICE TAX"},
               {"T02", "", "TAXABLE"},   {"X05", "S", "SERVICE TAX"}, {"T09", "C", "TAXABLE"}};
  for (const auto& c : cases) EXPECT_STREQ(taxKindName(taxKindOf(c.code, c.cstlst)), c.shown) << c.code;
  EXPECT_EQ(taxAccountGstKind("f_massgst"), 2);
  EXPECT_EQ(taxAccountGstKind("f_mascess"), 5);
  // An account field without a GST kind gives 0.
  EXPECT_EQ(taxAccountGstKind("f_mast"), 0);
}

TEST_F(TaxCategories, DeleteRefusedWhileProductsOrLinesCarryIt) {
  add("stc", {{"code", "T01"}, {"name", "GST 5"}});
  for (int i = 0; i < 3; ++i) add("prd", {{"code", "A1000" + std::to_string(i)}, {"f_mstcat", "T01"}});
  EXPECT_FALSE(deleteTaxCategory(session, "T01"));
  add("stc", {{"code", "T02"}, {"name", "GST 12"}});
  add("tpurl", {{"f_mstcat", "T02"}});
  add("tpurl", {{"f_mstcat", "T02"}});
  EXPECT_FALSE(deleteTaxCategory(session, "T02"));
  add("stc", {{"code", "T03"}, {"name", "GST 18"}});
  add("twsll", {{"f_mstcat", "T03"}});
  EXPECT_FALSE(deleteTaxCategory(session, "T03"));
  EXPECT_EQ(messages(), (Messages{{"This Entry Link with 3 Products", "Deletion Aborted"},
                                  {"This Entry Link with 2 Incomeing Bills", "Deletion Aborted"},
                                  {"This Entry Link with 1 Sales Invoices", "Deletion Aborted"}}));
  add("stc", {{"code", "F04"}, {"name", "FREE"}});
  EXPECT_TRUE(deleteTaxCategory(session, "F04"));
  // T01 to T03 were refused and stay; F04, which nothing names, is gone.
  EXPECT_EQ(table("stc").count(), 3u);
}

}  // namespace
}  // namespace orv::programs::masters
