/*
 * Pins the date helpers with tables of literal inputs and expected results: conversion of stored,
 * displayed and typed text to and from Date, month arithmetic, and the time between two clock
 * readings. Several tests walk a local array of cases and stream the input into the expectation,
 * so a failing row can be told apart; the typed dates are a parameterized suite, so each row there
 * is a test of its own. Text that names no day is expected to come back as an empty Date rather
 * than as an error.
 */
#include "lib/date.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(StoredDate, RoundTripsThroughStoredAndDisplayForms) {
  struct Case { const char* stored; const char* display; bool empty; };
  const Case cases[] = {
      {"20190405", "05/04/2019", false},
      {"20240229", "29/02/2024", false},
      {"        ", "  /  /    ", true},
      {"20190230", "  /  /    ", true},   // 30 February names no day
      {"20231301", "  /  /    ", true},   // no 13th month
      {"2019", "  /  /    ", true},
  };
  for (const auto& c : cases) {
    Date d = Date::fromStored(c.stored);
    EXPECT_EQ(d.empty(), c.empty) << c.stored;
    EXPECT_EQ(d.display(), c.display) << c.stored;
    // Only real dates can round-trip: "2019" and "20190230" both collapse into the one empty date,
    // whose stored form is eight blanks, so the original text is gone.
    if (!c.empty) {
      EXPECT_EQ(d.stored(), c.stored);
      EXPECT_EQ(Date::fromDisplay(c.display), d);
    } else {
      EXPECT_EQ(d.stored(), "        ");
    }
  }
  EXPECT_TRUE(Date::fromDisplay("30/02/2019").empty());
  EXPECT_TRUE(Date::fromDisplay("  /  /    ").empty());
  EXPECT_EQ(Date::fromDisplay("5/4/2019"), Date(2019, 4, 5));
  EXPECT_LT(Date(), Date(1900, 1, 1));  // empty sorts first, as blanks do
}

// Dates as a user types them into a date box.
struct TypedCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters and digits.
  const char* name;
  const char* typed;
  const char* stored;  // "" when it names no day
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TypedCase; without it a failure would print the struct's raw bytes.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

// Bare digits are cut by position into day, month and year, so only six or eight of them are read:
// 010426 is 1 April 2026, while five or seven are refused. With separators a day or month may have
// one digit, and the year two or four. A two-digit year of 49 means 2049 and 50 means 1950.
const TypedCase kTyped[] = {
    {"SixDigits", "010426", "20260401"},
    {"EightDigits", "01042026", "20260401"},
    {"SlashesAndAShortYear", "1/4/26", "20260401"},
    {"TheDisplayForm", "01/04/2026", "20260401"},
    {"OneDigitDayAndMonth", "5/4/2019", "20190405"},
    {"DashesAndAShortYear", "31-3-27", "20270331"},
    {"DotsAndAShortYear", "01.04.26", "20260401"},
    {"BlanksAround", "  010426 ", "20260401"},
    {"LeapDayAsDigits", "29022024", "20240229"},
    {"ShortYear49IsThisCentury", "311249", "20491231"},
    {"ShortYear50IsTheLastCentury", "010150", "19500101"},
    {"ThirtiethFebruaryAsDigits", "300226", ""},
    {"ThirteenthMonthAsDigits", "011326", ""},
    {"DayZeroAsDigits", "000426", ""},
    {"FourDigits", "0104", ""},
    {"FiveDigits", "01042", ""},
    {"SevenDigits", "0104202", ""},
    {"NineDigits", "010420261", ""},
    {"ThreeDigitYear", "1/4/202", ""},
    {"ThreeDigitDay", "001/4/2026", ""},
    {"TwoPiecesOnly", "01/04", ""},
    {"FourPieces", "01/04/20/26", ""},
    {"LettersInTheDigits", "01O426", ""},
    {"MonthInLetters", "01-apr-26", ""},
    {"NothingTyped", "", ""},
    {"TheEmptyMask", "  /  /    ", ""},
};

class TypedDate : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedDate, IsTheDayItSpellsOrNone) {
  const TypedCase& c = GetParam();
  const Date d = Date::fromTyped(c.typed);
  if (*c.stored == 0) {
    // Streams the day that was read, so a failure shows what a text that should be refused was
    // taken for.
    EXPECT_TRUE(d.empty()) << c.typed << " read as " << d.stored();
  } else {
    EXPECT_EQ(d.stored(), c.stored) << c.typed;
  }
}

// The last argument names each test after its row instead of its index, giving names that end in
// /SixDigits.
INSTANTIATE_TEST_SUITE_P(AsTyped, TypedDate, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<TypedCase>& i) { return std::string(i.param.name); });

TEST(StoredDate, ShownFormsRearrangeCharactersWithoutValidating) {
  struct Case { const char* stored; const char* c8toc; const char* c8toc8; const char* dash;
                const char* mon; const char* x; const char* server; };
  // A blank date keeps its separators in the display forms, but the server form falls back to a
  // real day, 1990-01-01.
  const Case cases[] = {
      {"20190405", "05/04/2019", "05/04/19", "05-04-2019", "05-APR-2019", "'05-04-2019", "2019-04-05"},
      {"20241231", "31/12/2024", "31/12/24", "31-12-2024", "31-DEC-2024", "'31-12-2024", "2024-12-31"},
      {"        ", "  /  /    ", "  /  /  ", "  -  -    ", "  -   -    ", "'  -  -    ", "1990-01-01"},
      {"", "  /  /    ", "  /  /  ", "  -  -    ", "  -   -    ", "'  -  -    ", "1990-01-01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c8toc(c.stored), c.c8toc) << c.stored;
    EXPECT_EQ(strctoc(c.stored), c.c8toc);
    EXPECT_EQ(gctoc(c.stored), c.c8toc);
    EXPECT_EQ(c8toc8(c.stored), c.c8toc8);
    EXPECT_EQ(ctoc8(c.stored), c.c8toc8);
    EXPECT_EQ(c8tocDash(c.stored), c.dash);
    EXPECT_EQ(c8toC3MY4(c.stored), c.mon);
    EXPECT_EQ(xc8toc(c.stored), c.x);
    EXPECT_EQ(getDateServerFormat(c.stored), c.server);
    EXPECT_EQ(gdsf(c.stored), c.server);
  }
  // Unlike the rearranging forms above, these build a Date, so 30 February comes back empty.
  EXPECT_EQ(c8tod("20190405"), Date(2019, 4, 5));
  EXPECT_TRUE(c8tod("20190230").empty());
  EXPECT_TRUE(strctod("        ").empty());
  EXPECT_EQ(gctod("20200101"), Date(2020, 1, 1));
}

TEST(MonthArithmetic, NextMonthSkipsMonthsLackingTheDay) {
  struct Case { Date from, to; };
  // A month without the starting day is passed over, not clamped: 31 January 2023 goes to 31 March
  // because February has 28 days, while 29 January 2024 finds its day in February.
  const Case cases[] = {
      {Date(2023, 1, 31), Date(2023, 3, 31)},
      {Date(2023, 12, 31), Date(2024, 1, 31)},
      {Date(2023, 2, 28), Date(2023, 3, 28)},
      {Date(2023, 1, 30), Date(2023, 3, 30)},
      {Date(2024, 1, 29), Date(2024, 2, 29)},  // leap year
      {Date(2023, 1, 29), Date(2023, 3, 29)},
      {Date(2023, 4, 15), Date(2023, 5, 15)},
  };
  for (const auto& c : cases) EXPECT_EQ(nextMonth(c.from), c.to) << c.from.display();
  EXPECT_TRUE(nextMonth(Date()).empty());
}

TEST(MonthArithmetic, LastDayOfMonth) {
  EXPECT_EQ(lday("20240201"), Date(2024, 2, 29));
  EXPECT_EQ(lday("20240215"), Date(2024, 2, 29));
  EXPECT_EQ(lday("20230210"), Date(2023, 2, 28));
  EXPECT_EQ(lday("20231205"), Date(2023, 12, 31));
  EXPECT_EQ(lday("20230431"), Date(2023, 4, 30));  // only year and month count
  EXPECT_TRUE(lday("        ").empty());
  EXPECT_TRUE(lday("20231301").empty());
  EXPECT_EQ(LastDateOfMonth(Date(2023, 11, 3)), Date(2023, 11, 30));
  EXPECT_TRUE(LastDateOfMonth(Date()).empty());

  // One month text yields both ends of the month, each as a Date and as stored text; a month that
  // cannot be read leaves the date empty.
  MonthDates m = DatesFromMonth("02/2024");
  EXPECT_EQ(m.date1, Date(2024, 2, 1));
  EXPECT_EQ(m.date2, Date(2024, 2, 29));
  EXPECT_EQ(m.cdate1, "20240201");
  EXPECT_EQ(m.cdate2, "20240229");
  EXPECT_TRUE(DatesFromMonth("xx/2024").date1.empty());
}

TEST(MonthArithmetic, WeekOfMonth) {
  struct Case { Date date; int week; };
  // Weeks begin on Sunday and the first may be short. April 2023 starts on a Saturday, so week 1
  // is a single day, 2 April opens week 2 and 29 April closes week 5.
  const Case cases[] = {
      {Date(2023, 4, 1), 1},   // a Saturday that begins its month
      {Date(2023, 4, 2), 2},   // the Sunday after it
      {Date(2023, 4, 29), 5},
      {Date(2023, 4, 30), 1},  // a sixth week counts as 1
      {Date(2024, 5, 1), 1},
      {Date(2024, 5, 4), 1},   // Saturday ending the first week
      {Date(2024, 5, 5), 2},
      {Date(2024, 5, 31), 5},
  };
  for (const auto& c : cases) EXPECT_EQ(WEEK(c.date), c.week) << c.date.display();
  EXPECT_EQ(WEEK(Date()), 0);
}

TEST(MonthArithmetic, MonthNamesInText) {
  EXPECT_EQ(StringMonthToDate("05-apr-2019"), Date(2019, 4, 5));
  EXPECT_EQ(StringMonthToDate("15-DEC-2020"), Date(2020, 12, 15));
  EXPECT_EQ(StringMonthToDate("1/Jan/2021"), Date(2021, 1, 1));
  EXPECT_TRUE(StringMonthToDate("05-march-2019").empty());  // letters are left behind
  EXPECT_TRUE(StringMonthToDate("31-feb-2019").empty());
}

TEST(ElapsedTime, HoursAndMinutesAcrossMidnight) {
  struct Case { const char* from; const char* to; const char* elapsed; };
  // The result is hours and minutes around a dot, not a decimal fraction: 10:30 to 12:15 is 01.45.
  // An end earlier than the start counts as the next day, so 10:30 to 10:15 is 23.45, but equal
  // times give zero, not 24 hours.
  const Case cases[] = {
      {"10:30", "12:15", "01.45"}, {"10:30", "10:15", "23.45"}, {"22:00", "02:30", "04.30"},
      {"09:00", "11:05", "02.05"}, {"22:30", "02:15", "03.45"}, {"08:00", "08:00", "00.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(dtime(c.from, c.to), c.elapsed) << c.from << "-" << c.to;
}

}  // namespace
}  // namespace orv
