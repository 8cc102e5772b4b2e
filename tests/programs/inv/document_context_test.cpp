/*
 * Checks how a document kind and its book are turned into the context the document programs work
 * with: table names, book type, reverse-charge flag and menu start. Most tests use the overloads
 * that take plain values, so tables of cases can run without a company. The last one opens a
 * company and goes through the session overload, which adds the book row and the table paths.
 * Separate tests cover the GST date rule and the conversion between kinds and their codes.
 */
#include "programs/inv/document_context.h"

#include <gtest/gtest.h>

#include <string>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/test_company.h"

namespace orv::programs::inv {
namespace {

// One expected route: the kind and book that go in and the six table names that must come out. An
// empty hh or ht says that the family has no such table.
struct RouteCase {
  DocumentKind kind;
  const char* book;
  const char* h;
  const char* h2;
  const char* l;
  const char* ld;
  const char* hh;
  const char* ht;
};

TEST(DocumentContext, EachKindRoutesToItsFamilyTables) {
  const RouteCase cases[] = {
      {DocumentKind::SLI, "S45", "twslh", "twslh2", "twsll", "twsld", "twslhh", "twslht"},
      {DocumentKind::STI, "STI", "twslh", "twslh2", "twsll", "twsld", "twslhh", "twslht"},
      {DocumentKind::SRI, "SRI", "twslh", "twslh2", "twsll", "twsld", "twslhh", "twslht"},
      {DocumentKind::SIP, "S45", "topenh", "topnh2", "topenl", "topnld", "topnhh", "topnht"},
      // Job cards have neither an HSN summary nor a consignee record.
      {DocumentKind::SJC, "S02", "tjobh", "tjobh2", "tjobl", "tjobld", "", ""},
      {DocumentKind::PUR, "P07", "tpurh", "tpurh2", "tpurl", "tpurld", "tpurhh", ""},
      {DocumentKind::PTR, "PTR", "tpurh", "tpurh2", "tpurl", "tpurld", "tpurhh", ""},
      {DocumentKind::POB, "POB", "tpurh", "tpurh2", "tpurl", "tpurld", "tpurhh", ""},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(std::string(kindCode(c.kind)) + " " + c.book);
    // The business type 1 and division 0 are mere fillers here, since the table names depend on
    // the kind and book.
    const DocumentContext ctx = routeDocument(c.kind, c.book, BookRow{}, 1, 0);
    EXPECT_EQ(ctx.invflh, c.h);
    EXPECT_EQ(ctx.invflh2, c.h2);
    EXPECT_EQ(ctx.invfll, c.l);
    EXPECT_EQ(ctx.invflld, c.ld);
    EXPECT_EQ(ctx.InvFlhH, c.hh);
    EXPECT_EQ(ctx.InvFlhT, c.ht);
    // The expected flag is derived from the same column as the name, so a context cannot report a
    // table while its name is empty, or the other way round.
    EXPECT_EQ(ctx.hasHsnSummary(), *c.hh != '\0');
    EXPECT_EQ(ctx.hasConsignee(), *c.ht != '\0');
    EXPECT_EQ(ctx.bksub, kindCode(c.kind));
    EXPECT_EQ(ctx.bkcode21, c.book);
    EXPECT_EQ(ctx.locateUnq21, "..");
  }
}

// Each code must survive the trip to a kind and back unchanged. Unknown codes give an empty
// optional, whereas a kind paired with a book of the wrong letter, such as PUR with S01, is a
// caller's mistake and throws.
TEST(DocumentContext, KindCodesRoundTripAndUnknownCodesAreRefused) {
  for (const char* code : {"SLI", "SIP", "SJC", "PUR", "STI", "SRI", "PTR", "POB"}) {
    const auto kind = kindFromCode(code);
    ASSERT_TRUE(kind.has_value()) << code;
    EXPECT_EQ(kindCode(*kind), code);
  }
  EXPECT_FALSE(kindFromCode("PDI").has_value());
  EXPECT_FALSE(kindFromCode("").has_value());
  EXPECT_THROW((void)familyFor(DocumentKind::PUR, "S01"), std::invalid_argument);
}

// The test is on the form alone: the right letter, then exactly two digits. S45 passes without any
// book of that code existing, SIP fails on its second character, S4 is too short, and P45 is
// refused as a sales book for its letter.
TEST(DocumentContext, NumberedBooksAreTheLetterAndTwoDigitsWhateverTheNumber) {
  EXPECT_TRUE(isNumberedSalesBook("S45"));
  EXPECT_TRUE(isNumberedSalesBook("S01"));
  EXPECT_TRUE(isNumberedPurchaseBook("P99"));
  EXPECT_FALSE(isNumberedSalesBook("SIP"));
  EXPECT_FALSE(isNumberedSalesBook("P45"));
  EXPECT_FALSE(isNumberedPurchaseBook("PTR"));
  EXPECT_FALSE(isNumberedPurchaseBook("POB"));
  EXPECT_FALSE(isNumberedSalesBook("S4"));
}

// The inputs that decide a book type, namely the kind, the type stored in the book, the business
// type and its division, with the type they must give.
struct BookTypeCase {
  DocumentKind kind;
  int bookBktype;
  int busstype;
  int bussdiv;
  int expected;
};

// Sales, challan, job card and purchase kinds keep the type of their book, while the stock kinds
// ignore it and follow the business. With business type 3, an STI whose book says 1 gets 3, but an
// SLI whose book says 1 stays at 1.
TEST(DocumentContext, BookTypeFollowsTheBookOrTheBusinessType) {
  const BookTypeCase cases[] = {
      // Automobile, parts division: stock out, stock in, opening stock 5; rental issue 4.
      {DocumentKind::STI, 0, 4, 0, 5},
      {DocumentKind::PTR, 0, 4, 0, 5},
      {DocumentKind::POB, 0, 4, 0, 5},
      {DocumentKind::SRI, 0, 4, 0, 4},
      // Vehicles division: all four get 4.
      {DocumentKind::STI, 0, 4, 1, 4},
      {DocumentKind::PTR, 0, 4, 1, 4},
      {DocumentKind::POB, 0, 4, 1, 4},
      {DocumentKind::SRI, 0, 4, 1, 4},
      {DocumentKind::STI, 0, 4, 3, 4},
      // Medical business: stock documents get 3, a sales book of type 1 keeps 1.
      {DocumentKind::STI, 1, 3, 0, 3},
      {DocumentKind::POB, 2, 3, 0, 3},
      {DocumentKind::SLI, 1, 3, 0, 1},
      {DocumentKind::SIP, 2, 3, 0, 2},
      {DocumentKind::SJC, 5, 3, 0, 5},
      {DocumentKind::PUR, 4, 1, 0, 4},
      // A business type with no layout of its own is passed on as it is.
      {DocumentKind::PTR, 0, 6, 0, 6},
  };
  for (const BookTypeCase& c : cases) {
    SCOPED_TRACE(std::string(kindCode(c.kind)) + " busstype " + std::to_string(c.busstype) + " div " +
                 std::to_string(c.bussdiv));
    BookRow book;
    book.bktype = c.bookBktype;
    EXPECT_EQ(bookTypeFor(c.kind, book, c.busstype, c.bussdiv), c.expected);
  }
}

// The same flagged book row is given to three kinds, so the difference in the results can come
// only from the kind.
TEST(DocumentContext, ReverseChargeFlagComesFromTheBookOfTheBookKindsOnly) {
  BookRow reverse;
  reverse.gstrev = 1;
  EXPECT_TRUE(routeDocument(DocumentKind::PUR, "P03", reverse, 1, 0).revbook);
  EXPECT_TRUE(routeDocument(DocumentKind::SLI, "S03", reverse, 1, 0).revbook);
  EXPECT_FALSE(routeDocument(DocumentKind::PUR, "P03", BookRow{}, 1, 0).revbook);
  // A stock kind never takes the flag, whatever a row under its code says.
  EXPECT_FALSE(routeDocument(DocumentKind::PTR, "PTR", reverse, 1, 0).revbook);
}

struct EraCase {
  bool gstApply;
  const char* gstDate;
  const char* docDate;
  bool gst;
};

// Dates are year, month and day as eight digits, so their order as text is their order in time:
// 20170630 sorts before 20170701. The boundary day itself already belongs to the era, and a blank
// on either side means no.
TEST(DocumentContext, GstEraNeedsTheSettingADateAndADocumentOnOrAfterIt) {
  const EraCase cases[] = {
      {true, "20170701", "20170701", true},   // on the day itself
      {true, "20170701", "20170702", true},
      {true, "20170701", "20170630", false},
      {true, "", "20240101", false},          // no date set
      {false, "20170701", "20240101", false}, // setting off
      {true, "20170701", "", false},          // a document without a date
      {true, " 20170701 ", "20170701", true}, // blanks around the stored texts
  };
  for (const EraCase& c : cases) {
    SCOPED_TRACE(std::string(c.gstDate) + " / " + c.docDate);
    EXPECT_EQ(isGstEra(c.gstApply, c.gstDate, c.docDate), c.gst);
    // The overload that takes the settings must give the same answer as the one with the single
    // values, so each case goes through both.
    data::Settings s;
    s.GSTAPPLY = c.gstApply;
    s.GSTDATE = c.gstDate;
    EXPECT_EQ(isGstEra(s, c.docDate), c.gst);
  }
}

// Items for numbered books give the book's first letter, leave the code blank and ask for a
// selection. Items for stock documents bring a fixed code and skip the selection. An id that is
// not a document menu yields no start.
TEST(DocumentContext, MenuItemsStartTheirKindsAndBooks) {
  struct MenuCase {
    const char* id;
    DocumentKind kind;
    const char* bk1;
    const char* book;
    bool select;
  } cases[] = {
      {"salinv", DocumentKind::SLI, "S", "", true},   {"challan", DocumentKind::SIP, "S", "", true},
      {"jobcard", DocumentKind::SJC, "S", "", true},  {"incombill", DocumentKind::PUR, "P", "", true},
      {"chtoinv", DocumentKind::SIP, "S", "", true},  {"stkin", DocumentKind::PTR, "", "PTR", false},
      {"stkout", DocumentKind::STI, "", "STI", false}, {"rentissue", DocumentKind::SRI, "", "SRI", false},
      {"opstk", DocumentKind::POB, "", "POB", false},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.id);
    const auto start = documentMenuStart(c.id);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->kind, c.kind);
    EXPECT_EQ(start->bk1, c.bk1);
    EXPECT_EQ(start->bkcode21, c.book);
    EXPECT_EQ(start->selectBook, c.select);
  }
  EXPECT_FALSE(documentMenuStart("masacc").has_value());
}

TEST(DocumentContext, RoutingInTheCompanyReadsTheBookRowAndTheTablePaths) {
  orv::testing::TestCompany company("orv_ctx");
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = company.open(session);
  // The business type is set before routing because the stock kind below takes its book type from
  // it: PTR must get 1, while P45 gets the 2 of its own row.
  g.BUSSTYPE = 1;
  engine::Table* books = session.workspace().byAlias("bk");
  ASSERT_NE(books, nullptr);
  books->appendRecord({{"code", "P45"}, {"name", "REVERSE PURCHASE"}, {"bktype", 2}, {"gstrev", 1},
                       {"gstbook", 1}, {"retbus", true}, {"cmnl", 3}});
  books->flush();

  const DocumentContext pur = routeDocument(session, DocumentKind::PUR, "P45", "incombill");
  EXPECT_TRUE(pur.book.found);
  EXPECT_EQ(pur.book.name, "REVERSE PURCHASE");
  EXPECT_EQ(pur.bkType, 2);
  EXPECT_TRUE(pur.revbook);
  EXPECT_EQ(pur.menuid1, "incombill");
  EXPECT_EQ(pur.bk1, "P");
  // The session overload also fills in the file paths, which must be the ones the company itself
  // gives for these tables.
  EXPECT_EQ(pur.hd, g.file("tpurh"));
  EXPECT_EQ(pur.iln, g.file("tpurl"));

  // A stock kind's fixed code has no row: flags read as blank and zero.
  const DocumentContext ptr = routeDocument(session, DocumentKind::PTR, "PTR");
  EXPECT_FALSE(ptr.book.found);
  EXPECT_EQ(ptr.book.code, "PTR");
  EXPECT_EQ(ptr.bkType, 1);
  EXPECT_FALSE(ptr.revbook);
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::inv
