// The money lines of notes: the three amount rules, the twins as data, the
// tax list by era, the save's refusals (nothing written), what it writes on
// add and edit of each kind, that it moves no stock and undoes the line when
// the totals fail, and that GST-era notes made of such lines post balanced
// rows -- the supplier's product lines carrying the product's own category.
#include "programs/notes/money_lines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "programs/inv/document_fixture.h"
#include "programs/notes/notecalc.h"
#include "programs/posting/posting_fixture.h"

namespace orv::programs::notes {
namespace {

namespace pt = posting::testing;
using inv::DocumentKind;

// Both helpers dereference the parse result without a check, so pass only well-formed numbers.
Decimal D(const char* text) { return *Decimal::parse(text); }
Amount A(const char* text) { return *Amount::parse(text); }

// A discount is rounded to the whole rupee, a rate difference and an other amount to the paisa,
// each with halves going away from zero. The rounding must happen once, on the full product: 999 x
// 1 at 0.05 % is 0.4995 and gives 0.00, but rounded first to 0.50 and then to the rupee it would
// give 1.00.
TEST(MoneyLineAmounts, EachRuleRoundsOnceAsItsFieldKeepsIt) {
  struct Case {
    const char* name;
    MoneyLineKind kind;
    DiscountMode mode;
    // The columns change meaning with the kind. A discount reads quantity, discount rate and
    // price; a rate difference takes the old rate from rate and the new one from price; an other
    // line reads only price, as the typed amount.
    const char *qty, *rate, *price;  // rate difference: qty, old, new
    const char* want;
  };
  const Case cases[] = {
      {"per piece 3 x 2.50 = 7.50 rounds to 8", MoneyLineKind::Discount, DiscountMode::PerPiece, "3", "2.50", "0",
       "8.00"},
      {"per piece ignores the price", MoneyLineKind::Discount, DiscountMode::PerPiece, "2", "1.20", "999", "2.00"},
      {"percentage 999 x 1 at 0.05 = 0.4995 rounds to 0", MoneyLineKind::Discount, DiscountMode::Percentage, "1",
       "0.05", "999", "0.00"},
      {"percentage 5 % of 10 x 500", MoneyLineKind::Discount, DiscountMode::Percentage, "10", "5", "500",
       "250.00"},
      {"percentage half a rupee goes up", MoneyLineKind::Discount, DiscountMode::Percentage, "1", "5", "10", "1.00"},
      {"a negative rate gives a negative amount, half away", MoneyLineKind::Discount, DiscountMode::PerPiece, "2",
       "-1.25", "0", "-3.00"},
      {"rate difference 105.50 - 100 at 3", MoneyLineKind::RateDifference, DiscountMode::PerPiece, "3", "105.50",
       "100", "16.50"},
      {"rate difference above the old rate is negative", MoneyLineKind::RateDifference, DiscountMode::PerPiece, "2",
       "100", "100.25", "-0.50"},
      {"rate difference of equal rates", MoneyLineKind::RateDifference, DiscountMode::PerPiece, "5", "42.10",
       "42.10", "0.00"},
      {"rate difference kept to the paisa, half away", MoneyLineKind::RateDifference, DiscountMode::PerPiece, "1.5",
       "0.33", "0", "0.50"},
      {"rate difference with no new rate", MoneyLineKind::RateDifference, DiscountMode::PerPiece, "4", "12.25", "0",
       "49.00"},
      {"other: the typed amount at the paisa", MoneyLineKind::Other, DiscountMode::PerPiece, "0", "0", "12.345",
       "12.35"},
      {"other: a negative amount, half away", MoneyLineKind::Other, DiscountMode::PerPiece, "0", "0", "-0.005",
       "-0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amount got;
    // The argument order differs between the rules: discountAmount takes the quantity before the
    // rates, rateDifferenceAmount takes it last. All are decimals, so a swap would still compile.
    switch (c.kind) {
      case MoneyLineKind::Discount: got = discountAmount(c.mode, D(c.qty), D(c.rate), D(c.price)); break;
      case MoneyLineKind::RateDifference: got = rateDifferenceAmount(D(c.rate), D(c.price), D(c.qty)); break;
      case MoneyLineKind::Other: got = otherAmount(D(c.price)); break;
    }
    // Compared as text, so the two decimals are checked too: a discount rounded to the rupee still
    // reads "8.00".
    EXPECT_EQ(got.text(), c.want);
  }
}

// The stored mark is read leniently: a trailing space after the percent sign is ignored, and the
// other marks tried here, blank included, mean per piece. The round trips through disconOf make
// sure that a mode written to a line is read back as the same mode.
TEST(MoneyLineAmounts, OnlyAPercentSignMeansPercentage) {
  EXPECT_EQ(discountModeOf("%"), DiscountMode::Percentage);
  EXPECT_EQ(discountModeOf("% "), DiscountMode::Percentage);
  for (const char* other : {"P", "", " ", "X", "p"}) EXPECT_EQ(discountModeOf(other), DiscountMode::PerPiece) << other;
  EXPECT_EQ(discountModeOf(disconOf(DiscountMode::Percentage)), DiscountMode::Percentage);
  EXPECT_EQ(discountModeOf(disconOf(DiscountMode::PerPiece)), DiscountMode::PerPiece);
  EXPECT_EQ(moneyLineKindOf(2), MoneyLineKind::Discount);
  EXPECT_EQ(moneyLineKindOf(3), MoneyLineKind::RateDifference);
  EXPECT_EQ(moneyLineKindOf(4), MoneyLineKind::Other);
  // Note kinds 4 and 5 share the Other line, so the kind of a note can't be recovered from the
  // kind of its line.
  EXPECT_EQ(moneyLineKindOf(5), MoneyLineKind::Other);
  // A number outside 2 to 5 gives no kind at all instead of falling back to one; callers must test
  // the result before using it.
  for (int k : {0, 1, 6, -1}) EXPECT_FALSE(moneyLineKindOf(k).has_value()) << k;
}

// Each pair of book and line kind is described by one record, and these cases pin all its values.
// The party's book offers a tax category and a sales bill for the three kinds; the supplier's
// offers a category only on the Other line and no sales bill.
TEST(MoneyLineTwins, TheBooksDifferAsData) {
  struct Case {
    DocumentKind book;
    MoneyLineKind kind;
    const char *screen, *caption;
    bool categoryChosen, salesBill, narrations;
    // The column and the longest HSN differ by book: shsncode with 8 characters for the party,
    // hsncode with 15 for the supplier. Product lines have neither, hence the empty name and width
    // 0.
    const char* hsnField;
    int hsnWidth;
    const char* zero;
  };
  const Case cases[] = {
      {DocumentKind::SCR, MoneyLineKind::Discount, "scrinvshowprdadd2", "Item Modification Window (DISCOUNT)", true,
       true, false, "", 0, "Amount is Zero,Please Check"},
      {DocumentKind::PCR, MoneyLineKind::Discount, "pcrinvshowprdadd2", "Item Modification Window (DISCOUNT)", false,
       false, false, "", 0, "Amount is Zero,Please Check"},
      {DocumentKind::SCR, MoneyLineKind::RateDifference, "scrinvshowprdadd3",
       "Item Modification Window (RATE DIFFERENCE)", true, true, false, "", 0, "Amount is Zero, Please Check"},
      {DocumentKind::PCR, MoneyLineKind::RateDifference, "pcrinvshowprdadd3",
       "Item Modification Window (RATE DIFFERENCE)", false, false, false, "", 0, "Amount is Zero, Please Check"},
      {DocumentKind::SCR, MoneyLineKind::Other, "scrinvshowprdadd4new", "Item Modification Window (OTHER)", true,
       true, true, "shsncode", 8, ""},
      {DocumentKind::PCR, MoneyLineKind::Other, "pcrinvshowprdadd4", "Item Modification Window (OTHER)", true, false,
       false, "hsncode", 15, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const MoneyLineTwin t = moneyLineTwin(c.book, c.kind);
    EXPECT_EQ(t.screen, c.screen);
    EXPECT_EQ(t.caption, c.caption);
    EXPECT_EQ(t.categoryChosen, c.categoryChosen);
    EXPECT_EQ(t.salesBill, c.salesBill);
    EXPECT_EQ(t.narrations, c.narrations);
    EXPECT_EQ(t.hsnField, c.hsnField);
    EXPECT_EQ(t.hsnWidth, c.hsnWidth);
    // The zero texts are compared exactly and differ by one space: "Zero,Please" for a discount,
    // "Zero, Please" for a rate difference. The Other line has none, because an amount of zero is
    // accepted there.
    EXPECT_EQ(t.zeroMessage, c.zero);
    // In these six records the cursor flag goes with the narrations flag: both are set only for
    // the party's Other line.
    EXPECT_EQ(t.cursorAtEndForInstallation, c.narrations);
  }
  // Two books times three kinds. A book that is not a note, such as SLI, must throw rather than
  // get some default record.
  EXPECT_EQ(moneyLineScreens().size(), 6u);
  EXPECT_THROW(moneyLineTwin(DocumentKind::SLI, MoneyLineKind::Other), std::invalid_argument);
  // Spaces around the code are ignored, but the rest must match whole: "kq1110x" is refused.
  for (const char* at : {"KQ1110", " KQ1114 "}) EXPECT_TRUE(cursorAtEndFor(at)) << at;
  for (const char* not_at : {"KQ1111", "", "kq1110x"}) EXPECT_FALSE(cursorAtEndFor(not_at)) << not_at;
}

// A company in the GST era with the masters a money line needs and four note headers: SCR 000001
// and PCR 000003 of kind 2, SCR 000002 and PCR 000004 of kind 4. The tests save lines against
// these by unq, or add headers of their own when a note is to be posted.
class MoneyLines : public pt::PostingCompany {
 protected:
  void SetUp() override {
    // Must come first: the loop further down changes a T12 category that the base company has
    // already set up.
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
    session.globals().branchcode = "000000";
    add("stc", {{"code", "G12"}, {"name", "GST 12"}, {"ftype", "G"}, {"strate", 12}});
    add("stc", {{"code", "G05"}, {"name", "GST 05"}, {"ftype", "G"}, {"strate", 5}});
    // the GST categories of the postings: T12 as a GST one too
    engine::Table& stc = table("stc");
    // T12 has to be of type G to be offered on GST notes. Its name, CATEGORY T12, sorts before GST
    // 05 and GST 12, so it also becomes the first category in the list, which the test of a blank
    // category relies on.
    for (stc.goTop(); !stc.eof(); stc.skip())
      if (stc.trimmed("code") == "T12") stc.replace("ftype", engine::Value("G"));
    add("cmp", {{"code", "001"}, {"name", "NOKIA"}});
    add("mpack", {{"code", "000001"}, {"name", "PCS"}});
    add("ucmas", {{"code", "000001"}, {"name", "NOS"}});
    // The product's own category T12 is what the supplier's product lines must end up with. The
    // same 40 pieces stand in the product, pack and branch rows, so that a save which moved stock
    // would show in stock().
    add("prd", {{"code", "000001"}, {"name", "CHARGER"}, {"f_mcmpny", "001"}, {"f_mstcat", "T12"}, {"qty", 40}});
    // Has no mprdp row on purpose: it is the model that the NoPack refusal needs.
    add("prd", {{"code", "000002"}, {"name", "NO PACK"}, {"f_mcmpny", "001"}, {"f_mstcat", "T12"}});
    add("mprdp", {{"code", "000001"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"}, {"qty", 40}});
    add("tbrstk", {{"code", "000001"}, {"f_mprd", "000001"}, {"f_mbrnch", "000000"}, {"qty", 40}});
    partyNote("000001", 2, "20240610");
    partyNote("000002", 4, "20240610");
    supplierNote("000003", 2, "20240610", "0");
    supplierNote("000004", 4, "20240610", "0");
    // Drops what the setup left behind, so that messages() holds only what the test itself caused.
    ui.calls.clear();
  }
  inv::DocumentContext context(DocumentKind book) { return inv::routeDocument(session, book, ""); }
  // The kind goes into crdtype: 2 for a discount, 3 for a rate difference, 4 and 5 for other
  // lines. The posting tests look for the party's row on the f_mas account and for the contra row
  // on the drcode account.
  void partyNote(const std::string& unq, int kind, const char* date) {
    add("twslh", {{"unq", unq},   {"f_mbook", "SCR"},      {"date", date},   {"f_mbrnch", "000000"},
                  {"f_mas", pt::kRam}, {"bn", "        31"}, {"crdtype", kind}, {"acpost", true},
                  {"drcode", pt::kContra}, {"cscr", 1},     {"f_magt", "000001"}});
  }
  // Besides the fields of a party note, a supplier's note carries the amount of the supplier's
  // bill. When the note is to be posted, billamt is given as the line amount plus tax; tests that
  // don't look at the posting pass "0".
  void supplierNote(const std::string& unq, int kind, const char* date, const char* billamt) {
    add("tpurh", {{"unq", unq},          {"f_mbook", "PCR"},          {"date", date},
                  {"f_mbrnch", "000000"}, {"f_mas", pt::kSupplier},   {"bn", "INV55"},
                  {"slno", 8},           {"crdtype", kind},           {"acpost", true},
                  {"drcode", pt::kContra}, {"billamt", engine::Value(std::string(billamt))},
                  {"cscr", 1},           {"bdate", engine::Value::date("20240605")}});
  }
  // The parameters cross over into the line: rate is the discount rate and goes to oldrate, price
  // goes to rate. So 5 % on 500 is held as oldrate 5 and rate 500, which is also how the row is
  // stored.
  MoneyLine discount(const char* qty, const char* rate, const char* price, DiscountMode mode) {
    MoneyLine l;
    l.kind = MoneyLineKind::Discount;
    l.make = "001";
    l.product = "000001";
    l.pack = "000001";
    l.qty = D(qty);
    l.oldrate = D(rate);
    l.rate = D(price);
    l.mode = mode;
    l.category = "T12";
    l.salesBill = "SB-77";
    l.salesBillDate = "20240601";
    return l;
  }
  // The fields that discount() fills suit this kind directly: oldrate receives the old rate and
  // rate the new one. The mode passed on has no meaning here, and the saved line keeps discon
  // blank.
  MoneyLine rateDiff(const char* qty, const char* oldRate, const char* newRate) {
    MoneyLine l = discount(qty, oldRate, newRate, DiscountMode::PerPiece);
    l.kind = MoneyLineKind::RateDifference;
    return l;
  }
  // Leaves make, product, pack and quantity unset; the amount is typed, not worked out, and so has
  // a field of its own.
  MoneyLine other(const char* particular, const char* hsn, const char* amount, const char* category) {
    MoneyLine l;
    l.kind = MoneyLineKind::Other;
    l.particular = particular;
    l.hsn = hsn;
    l.amount = D(amount);
    l.category = category;
    l.salesBill = "SB-9";
    l.salesBillDate = "20240602";
    return l;
  }
  // The stored texts of the fields of line `eunq`.
  std::vector<std::string> line(const char* alias, const std::string& eunq, const std::vector<std::string>& fields) {
    // Walks the table from the top instead of seeking, and leaves it placed on the row found.
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) {
      if (t.trimmed("eunq") != eunq) continue;
      std::vector<std::string> out;
      for (const std::string& f : fields) out.emplace_back(engine::trim(t.text(f)));
      return out;
    }
    // Reports the missing line by key without ending the test; the empty result then fails the
    // caller's comparison as well.
    ADD_FAILURE() << "no line " << eunq << " in " << alias;
    return {};
  }
  // Puts the whole rows of six tables into one list in a fixed order. Two equal results mean that
  // no stock quantity changed and that no row was added to or dropped from these tables.
  std::vector<std::string> stock() {
    std::vector<std::string> out;
    for (const char* alias : {"prd", "mprdp", "tbrstk", "tpkstk", "twsld", "tpurld"})
      for (const std::string& r : inv::testing::wholeTable(session, alias)) out.push_back(r);
    return out;
  }
};

// The era is decided by the date of the note, not by today's: the GST list starts on GSTDATE
// itself, so 20170701 is in and 20170630 is out. It also needs GSTAPPLY and a date that isn't
// blank; if either is lacking, the older categories are listed.
TEST_F(MoneyLines, TheTaxListFollowsTheNotesEra) {
  struct Case {
    const char* name;
    bool apply;
    const char* gstDate;
    const char* noteDate;
    std::vector<std::string> codes;  // by name
  };
  const std::vector<std::string> gst = {"T12", "G05", "G12"};  // CATEGORY T12, GST 05, GST 12
  // T12 is absent here because the setup turned it into a GST category; a code must never show up
  // in both lists.
  const std::vector<std::string> before = {"F00", "T05", "T13"};
  const Case cases[] = {
      {"the day before GST", true, "20170701", "20170630", before},
      {"the first day of GST", true, "20170701", "20170701", gst},
      {"after it", true, "20170701", "20240610", gst},
      {"a blank GST date is never the GST era", true, "", "20240610", before},
      {"GST not applied", false, "20170701", "20240610", before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    globals().GSTAPPLY = c.apply;
    globals().GSTDATE = c.gstDate;
    std::vector<std::string> codes;
    for (const CodeName& cn : noteTaxCategories(session, c.noteDate)) codes.push_back(cn.code);
    EXPECT_EQ(codes, c.codes);
  }
  // The unq is looked up in the headers of the given book: 000001 is a party note, so the
  // supplier's book finds nothing and returns an empty date.
  EXPECT_EQ(noteDateOf(session, context(DocumentKind::PCR), "000003"), "20240610");
  EXPECT_EQ(noteDateOf(session, context(DocumentKind::PCR), "000001"), "");
}

// Each case breaks one rule and expects four things: the outcome, one message, the field to go
// back to, and no write in either line table. The focus names are compared as text, so they must
// stay in step with the save.
TEST_F(MoneyLines, ARefusedSaveTellsWhyAndWritesNothing) {
  struct Case {
    const char* name;
    DocumentKind book;
    std::string unq;
    MoneyLine line;
    MoneyLineOutcome outcome;
    const char* message;
    const char* focus;
  };
  // One piece at 5 gives 5.00, so the amount is valid and only the field altered afterwards can
  // cause the refusal. The variants below are built the same way.
  MoneyLine noMake = discount("1", "5", "0", DiscountMode::PerPiece);
  noMake.make = "";
  MoneyLine unknownMake = noMake;
  unknownMake.make = "999";
  MoneyLine noModel = discount("1", "5", "0", DiscountMode::PerPiece);
  noModel.product = "";
  MoneyLine noPack = discount("1", "5", "0", DiscountMode::PerPiece);
  // The pack code stays 000001, which the pack master does have; the refusal comes from the
  // product having no pack rows.
  noPack.product = "000002";  // a model without pack rows
  MoneyLine badDate = discount("1", "5", "0", DiscountMode::PerPiece);
  // 31 February: eight digits in the right form are not enough, the day must exist.
  badDate.salesBillDate = "20240231";
  MoneyLine longBill = discount("1", "5", "0", DiscountMode::PerPiece);
  // Eleven characters, one more than the field takes. A value that is too long is refused and not
  // cut short, as with the particular of 41 and the HSN codes of 9 and 16 below.
  longBill.salesBill = "12345678901";
  const std::vector<Case> cases = {
      {"Qty never typed", DocumentKind::SCR, "000001", discount("0", "5", "100", DiscountMode::PerPiece),
       MoneyLineOutcome::ZeroAmount, "Amount is Zero,Please Check", "Qty"},
      {"a percentage that rounds to 0", DocumentKind::SCR, "000001",
       discount("1", "0.05", "999", DiscountMode::Percentage), MoneyLineOutcome::ZeroAmount,
       "Amount is Zero,Please Check", "Qty"},
      {"equal rates", DocumentKind::PCR, "000003", rateDiff("3", "100", "100"), MoneyLineOutcome::ZeroAmount,
       "Amount is Zero, Please Check", "Qty"},
      {"no make", DocumentKind::SCR, "000001", noMake, MoneyLineOutcome::NoMake,
       "Error in Company List, Please Check", "Make"},
      {"a make the master lacks", DocumentKind::PCR, "000003", unknownMake, MoneyLineOutcome::NoMake,
       "Error in Company List, Please Check", "Make"},
      {"no model", DocumentKind::SCR, "000001", noModel, MoneyLineOutcome::NoModel,
       "Error in Product List, Please Check", "Model"},
      {"a model without pack rows", DocumentKind::SCR, "000001", noPack, MoneyLineOutcome::NoPack,
       "Error in Product Pack List, Please Check", "Pack/Size"},
      {"a sales bill date that is no day", DocumentKind::SCR, "000001", badDate, MoneyLineOutcome::BadDate,
       "Sales Bill Date is not a date", "Sales Bill Date"},
      {"a sales bill number too long", DocumentKind::SCR, "000001", longBill, MoneyLineOutcome::TooLong,
       "Sales Bill No: at most 10 characters", "Sales Bill No"},
      {"a particular of 41", DocumentKind::SCR, "000002", other(std::string(41, 'A').c_str(), "", "10", "G12"),
       MoneyLineOutcome::TooLong, "Particular: at most 40 characters", "Particular"},
      {"a party HSN of 9", DocumentKind::SCR, "000002", other("FREIGHT", "123456789", "10", "G12"),
       MoneyLineOutcome::TooLong, "HSN Code: at most 8 characters", "HSN"},
      {"a supplier HSN of 16", DocumentKind::PCR, "000004", other("FREIGHT", "1234567890123456", "10", "G12"),
       MoneyLineOutcome::TooLong, "HSN/SAC: at most 15 characters", "HSN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    // Both line tables are copied because the cases mix the books; a write to the wrong book would
    // be caught too.
    const auto before = inv::testing::wholeTable(session, "twsll");
    const auto beforeP = inv::testing::wholeTable(session, "tpurl");
    // Stands in for the totals run and only records that it was called: a refused save must stop
    // before it.
    bool totalled = false;
    const MoneyLineResult r = saveMoneyLine(session, context(c.book), c.unq, "..", c.line,
                                            [&](Session&, const inv::DocumentContext&, std::string_view) {
                                              totalled = true;
                                            });
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(totalled);
    EXPECT_EQ(inv::testing::wholeTable(session, "twsll"), before);
    EXPECT_EQ(inv::testing::wholeTable(session, "tpurl"), beforeP);
  }
}

// New keys follow the highest eunq in the table, counting rows marked as deleted: with 000000050
// deleted, the next lines get 51 and 52. Reusing 50 would leave two rows with the same key.
TEST_F(MoneyLines, ProductLinesAreWrittenWholeWithNewKeysAndMoveNoStock) {
  // A row marked deleted still holds its key.
  add("twsll", {{"unq", "000009"}, {"eunq", "000000050"}});
  engine::Table& l = table("twsll");
  // The row just added is the last one, so this places the delete on it.
  l.goBottom();
  l.deleteRecord();
  const auto stockBefore = stock();
  const std::vector<std::string> fields = {"unq",  "f_mbook", "f_mcmpny", "f_mprd", "f_mpack", "f_ucmas",
                                           "qty",  "rate",    "oldrate",  "discon", "amt",     "ttype",
                                           "f_mstcat", "sr_bn", "sr_bndt"};
  const MoneyLine d = discount("10", "5", "500", DiscountMode::Percentage);
  // The key ".." asks for a new line, and so does the empty key of the second save. A real key
  // means an edit.
  const MoneyLineResult first = saveMoneyLine(session, context(DocumentKind::SCR), "000001", "..", d);
  ASSERT_TRUE(first.saved()) << ::testing::PrintToString(messages());
  EXPECT_EQ(first.eunq, "000000051");
  // 10 x 500 at 5 % gives 250.00. The price is stored in rate and the percentage in oldrate, and
  // money lines carry ttype "O".
  EXPECT_EQ(line("twsll", first.eunq, fields),
            (std::vector<std::string>{"000001", "SCR", "001", "000001", "000001", "000001", "10.00000", "500.00000",
                                      "5.00000", "%", "250.00", "O", "T12", "SB-77", "20240601"}));
  // Save again unchanged: a second line of its own.
  const MoneyLineResult second = saveMoneyLine(session, context(DocumentKind::SCR), "000001", "", d);
  ASSERT_TRUE(second.saved());
  EXPECT_EQ(second.eunq, "000000052");

  // The supplier's rate difference: the product's own category whatever the
  // screen held, no sales bill.
  MoneyLine r = rateDiff("3", "105.50", "100");
  // Set to something other than the product's T12, so that the row can show which of the two was
  // stored.
  r.category = "G05";
  const MoneyLineResult sup = saveMoneyLine(session, context(DocumentKind::PCR), "000003", "..", r);
  ASSERT_TRUE(sup.saved());
  // 3 x (105.50 - 100) = 16.50. The line also came with sales bill SB-77, but the supplier's book
  // has no such field on its screen, so both columns stay blank.
  EXPECT_EQ(line("tpurl", sup.eunq, fields),
            (std::vector<std::string>{"000003", "PCR", "001", "000001", "000001", "000001", "3.00000", "100.00000",
                                      "105.50000", "", "16.50", "O", "T12", "", ""}));
  // Two lines of 10 chargers and one of 3 were saved, yet the 40 in stock stand: on a money line
  // the quantity only serves to work out the amount.
  EXPECT_EQ(stock(), stockBefore);
  EXPECT_TRUE(messages().empty());
}

// An edit writes the fields its kind and book own and leaves the rest of the row as it was. The
// rows start with marks such as KEEP in columns outside the save, so that a blanket rewrite of the
// row would show.
TEST_F(MoneyLines, AnEditRewritesOnlyTheKindsFields) {
  // A supplier discount line with fields the save does not own.
  add("tpurl", {{"unq", "000003"}, {"eunq", "000000007"}, {"sr_bn", "KEEP"}, {"sr_bndt", "20240101"},
                {"desa", "REMARK"}, {"f_mstcat", "F00"}, {"qty", 2}, {"discon", "P"}});
  MoneyLine d = discount("4", "2.5", "0", DiscountMode::PerPiece);
  d.category = "G05";
  const MoneyLineResult r = saveMoneyLine(session, context(DocumentKind::PCR), "000003", "000000007", d);
  ASSERT_TRUE(r.saved());
  EXPECT_EQ(r.eunq, "000000007");
  // 4 x 2.5 = 10.00 replaces the old amount. The category becomes the product's T12, neither the
  // stored F00 nor the G05 passed in, while the sales bill columns keep their values although the
  // line carried SB-77.
  EXPECT_EQ(line("tpurl", "000000007", {"qty", "oldrate", "amt", "discon", "f_mstcat", "sr_bn", "sr_bndt", "desa"}),
            (std::vector<std::string>{"4.00000", "2.50000", "10.00", "P", "T12", "KEEP", "20240101", "REMARK"}));
  // An other line: quantity and rates are not its fields.
  add("twsll", {{"unq", "000002"}, {"eunq", "000000008"}, {"qty", 7}, {"rate", 3}, {"hsncode", "KEEP"}});
  const MoneyLineResult o =
      saveMoneyLine(session, context(DocumentKind::SCR), "000002", "000000008", other("freight", "9965", "12.5", "G05"));
  ASSERT_TRUE(o.saved());
  // The party's HSN goes to shsncode, so hsncode keeps its mark, and the old quantity 7 and rate 3
  // stay although the line has none. The particular is stored in capitals.
  EXPECT_EQ(line("twsll", "000000008", {"desa", "shsncode", "hsncode", "amt", "f_mstcat", "qty", "rate", "sr_bn",
                                        "sr_bndt", "ttype"}),
            (std::vector<std::string>{"FREIGHT", "9965", "KEEP", "12.50", "G05", "7.00000", "3.00000", "SB-9", "20240602",
                                      "O"}));
  // A line that has gone is not written again.
  EXPECT_EQ(saveMoneyLine(session, context(DocumentKind::SCR), "000002", "000000099", other("X", "", "1", "G05"))
                .outcome,
            MoneyLineOutcome::NotFound);
}

// Unlike the product kinds, an Other line may have a zero or negative amount and a blank
// particular. A blank category is filled from the list for the note's date, whose first entry is
// T12; a chosen one, such as G12 in the second case, is kept.
TEST_F(MoneyLines, AnOtherLineRefusesNothingAndTakesTheFirstOfferedCategory) {
  struct Case {
    const char* name;
    DocumentKind book;
    const char* unq;
    MoneyLine line;
    std::vector<std::string> want;  // desa, shsncode, hsncode, amt, f_mstcat, sr_bn, sr_bndt
  };
  const std::vector<Case> cases = {
      {"blank particular and 0, no category: the first GST one by name", DocumentKind::SCR, "000002",
       other("", "", "0", ""), {"", "", "", "0.00", "T12", "SB-9", "20240602"}},
      {"supplier: hsncode of 15, no sales bill", DocumentKind::PCR, "000004",
       other("Packing", "998599123456789", "-40", "G12"), {"PACKING", "", "998599123456789", "-40.00", "G12", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MoneyLineResult r = saveMoneyLine(session, context(c.book), c.unq, "..", c.line);
    ASSERT_TRUE(r.saved());
    // Both HSN columns are read in each case, so a code written to the other book's column would
    // be noticed.
    EXPECT_EQ(line(c.book == DocumentKind::SCR ? "twsll" : "tpurl", r.eunq,
                   {"desa", "shsncode", "hsncode", "amt", "f_mstcat", "sr_bn", "sr_bndt"}),
              c.want);
  }
  EXPECT_TRUE(messages().empty());
}

// The line and the totals succeed or fail together. The exception must reach the caller, and the
// line must be gone by then; otherwise the note would hold a line that its footer doesn't count.
TEST_F(MoneyLines, AFailingTotalsRunTakesTheLineBackWithIt) {
  // Keeps the rows whose first character, the deletion mark, is blank. A line taken back may
  // remain in the table as a deleted row, so comparing the whole table would be too strict.
  const auto visible = [this] {
    std::vector<std::string> out;
    for (const std::string& r : inv::testing::wholeTable(session, "twsll"))
      if (r.front() == ' ') out.push_back(r);
    return out;
  };
  const auto before = visible();
  EXPECT_THROW(saveMoneyLine(session, context(DocumentKind::SCR), "000001", "..",
                             discount("2", "5", "0", DiscountMode::PerPiece),
                             [](Session&, const inv::DocumentContext&, std::string_view) {
                               throw std::runtime_error("disk full");
                             }),
               std::runtime_error);
  EXPECT_EQ(visible(), before);
}

// GST-era notes made of money lines through the save and the note's totals:
// a discount to a party (5 % on 10 chargers at 500) and a supplier's rate
// difference and discount, whose lines carry the product's own category, so
// that the note has its summary rows and its posting balances.
TEST_F(MoneyLines, GstNotesOfMoneyLinesPostBalanced) {
  struct Case {
    const char* name;
    DocumentKind book;
    const char* unq;
    MoneyLine line;
    const char* billamt;  // PCR
    const char* partyAmt; // the party's row: credit positive
    const char* tax;      // the summary row's tax; the tax accounts' rows take it against the party
  };
  // Each figure is the line amount with 12 % tax. Party discount: 250.00 + 30.00 = 280.00 to the
  // party's credit. Rate difference: 16.50 + 1.98 = 18.48. Supplier discount: 4 x 25 = 100.00, +
  // 12.00 = 112.00. The supplier's rows are debits and so negative, with the tax on the opposite
  // side.
  const std::vector<Case> cases = {
      {"party discount", DocumentKind::SCR, "000005", discount("10", "5", "500", DiscountMode::Percentage), "",
       "280.00", "-30.00"},
      {"supplier rate difference", DocumentKind::PCR, "000006", rateDiff("3", "105.50", "100"), "18.48", "-18.48",
       "1.98"},
      {"supplier discount", DocumentKind::PCR, "000007", discount("4", "25", "0", DiscountMode::PerPiece), "112.00",
       "-112.00", "12.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool party = c.book == DocumentKind::SCR;
    // Every case gets a header of its own, since the posted rows are found by the note's key. The
    // kind in the header must match the kind of the line.
    if (party) partyNote(c.unq, 2, "20240610");
    else supplierNote(c.unq, c.line.kind == MoneyLineKind::Discount ? 2 : 3, "20240610", c.billamt);
    // Taken after the header is added, so the comparison at the end covers just the save, its
    // totals and the posting.
    const auto stockBefore = stock();
    // Here the real totals run is passed instead of a stub, because the summary and ledger rows
    // checked below come out of it.
    const MoneyLineResult r = saveMoneyLine(session, context(c.book), c.unq, "..", c.line, storedFooterTotals);
    ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
    EXPECT_EQ(line(party ? "twsll" : "tpurl", r.eunq, {"f_mstcat"}), std::vector<std::string>{"T12"});
    // Ledger rows are keyed by book and unq together, for instance SCR000005, as both books number
    // their notes alike.
    const std::string key = std::string(party ? "SCR" : "PCR") + c.unq;
    const pt::Snapshot posted = rowsOf(key);
    ASSERT_FALSE(posted.ledger.empty()) << ::testing::PrintToString(messages());
    EXPECT_NEAR(balanceOf(key), 0, 0.001);
    Amount partyRows, taxRows;
    const std::string cat = "T12";
    // The tax is summed over the category's four tax accounts, so the check holds however the
    // amount is split between them.
    for (const pt::Row& row : posted.ledger) {
      if (row.account == (party ? pt::kRam : pt::kSupplier)) partyRows += Amount::ofNumber(row.amt);
      for (char k : {'1', '2', '3', 'T'})
        if (row.account == pt::acc(k, cat)) taxRows += Amount::ofNumber(row.amt);
    }
    EXPECT_EQ(partyRows, A(c.partyAmt));
    EXPECT_EQ(taxRows, A(c.tax));
    const auto summary =
        inv::testing::rowsWhere(session, party ? "twslh2" : "tpurh2", "unq", c.unq, {"f_mstcat", "lstamt"});
    // One line of one category must give exactly one summary row. A line left without its category
    // would fail here.
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(engine::trim(summary[0][0].asText()), cat);
    // The summary keeps the tax without a sign, while the ledger rows carry one: 30.00 here
    // against -30.00 there for the party discount.
    EXPECT_EQ(Amount::ofNumber(summary[0][1].asNumber()), A(c.tax).magnitude());
    EXPECT_EQ(stock(), stockBefore);
  }
}

// A GST note of any kind but a return, on goods taxed 28 % with a 12 % cess:
// the cess the totals work out goes to the category's cess account, the
// contra row takes the note's value alone, and the rows balance.
TEST_F(MoneyLines, ACessOnANoteOtherThanAReturnGoesToItsCategorysCessAccount) {
  const std::string cat = "T28";
  // 28 % tax and 12 % cess, each with accounts of its own. The cess account, built with 'Z', is
  // the one the test reads; a cess posted to a tax account or to the contra would leave it at
  // zero.
  add("stc", {{"code", cat}, {"name", "GST 28 + CESS 12"}, {"ftype", "G"}, {"strate", 28}, {"scst", 12},
              {"f_mass", pt::acc('S', cat)}, {"f_masr", pt::acc('R', cat)}, {"f_mascess", pt::acc('Z', cat)},
              {"f_massgst", pt::acc('1', cat)}, {"f_mascgst", pt::acc('2', cat)}, {"f_masigst", pt::acc('3', cat)}});
  MoneyLine byPiece = discount("1", "1000", "0", DiscountMode::PerPiece);
  // Replaces the helper's T12. The party's book stores the category chosen on the line, so the
  // charger's own category doesn't interfere.
  byPiece.category = cat;
  // With no new rate the whole old rate is the difference, so this line is worth 1,000 like the
  // others.
  MoneyLine byRate = rateDiff("1", "1000", "0");
  byRate.category = cat;
  struct Case {
    const char* name;
    const char* unq;
    int kind;
    MoneyLine line;
    const char* cess;    // the cess account's row: debit negative
    const char* contra;  // the contra row
    const char* party;   // the party's row
  };
  // All notes are worth 1,000: tax 280 and cess 120 make 1,400 for the party. Kinds 2 to 4 credit
  // the party and debit the contra and the cess; kind 5, the debit note, turns each sign around.
  const std::vector<Case> cases = {
      {"discount note of 1,000", "000011", 2, byPiece, "-120.00", "-1000.00", "1400.00"},
      {"rate difference note of 1,000", "000012", 3, byRate, "-120.00", "-1000.00", "1400.00"},
      {"other note of 1,000", "000013", 4, other("ALLOWANCE", "", "1000", cat.c_str()), "-120.00", "-1000.00",
       "1400.00"},
      {"debit note of 1,000", "000014", 5, other("INTEREST", "", "1000", cat.c_str()), "120.00", "1000.00",
       "-1400.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    partyNote(c.unq, c.kind, "20240610");
    const MoneyLineResult r = saveMoneyLine(session, context(DocumentKind::SCR), c.unq, "..", c.line,
                                            storedFooterTotals);
    ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
    const std::string key = std::string("SCR") + c.unq;
    const pt::Snapshot posted = rowsOf(key);
    ASSERT_FALSE(posted.ledger.empty()) << ::testing::PrintToString(messages());
    // The three named accounts are summed apart, and total takes in every row, also the tax rows
    // not checked by name: 1,400 - 1,000 - 120 leaves 280, which the tax accounts must take for
    // the total to be zero.
    Amount cess, contra, party, total;
    for (const pt::Row& row : posted.ledger) {
      const Amount amt = Amount::ofNumber(row.amt);
      total += amt;
      if (row.account == pt::acc('Z', cat)) cess += amt;
      if (row.account == pt::kContra) contra += amt;
      if (row.account == pt::kRam) party += amt;
    }
    EXPECT_EQ(cess, A(c.cess));
    EXPECT_EQ(contra, A(c.contra));
    EXPECT_EQ(party, A(c.party));
    EXPECT_EQ(total, Amount()) << "the note's rows balance";
  }
}

}  // namespace
}  // namespace orv::programs::notes
