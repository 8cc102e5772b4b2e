#pragma once
// Dates as the system keeps and shows them.
//
// Stored form: eight characters yyyymmdd (texts sort in date order), eight
// blanks when empty. Display form: dd/mm/yyyy. `Date` is the value: a real
// calendar day or the empty date. The free functions under the system's
// own names convert between the forms; those that take a stored text take
// its characters by position and do not validate it, as the tables expect.
#include <chrono>
#include <string>
#include <string_view>

namespace orv {

class Date {
 public:
  Date() = default;  // the empty date
  // A real day; an impossible one (30 February) gives the empty date.
  Date(int year, int month, int day);
  explicit Date(std::chrono::year_month_day ymd);

  // From the stored form; blanks, a short text or a day that does not exist
  // give the empty date.
  static Date fromStored(std::string_view yyyymmdd);
  // From the display form dd/mm/yyyy (one- or two-digit day and month, "/",
  // "-" or "." between them, a four-digit year);
  // anything that names no real day gives the empty date.
  static Date fromDisplay(std::string_view ddmmyyyy);
  // A date as a user types it into a date box: the display form, the year
  // also of two digits ("1/4/26"), or digits alone, day and month of two
  // each and the year of two or four ("010426", "01042026"). A two-digit
  // year is the one of 1950 to 2049 that it ends. Anything that names no
  // real day gives the empty date.
  static Date fromTyped(std::string_view text);
  static Date today();

  bool empty() const { return !set_; }
  int year() const;
  int month() const;
  int day() const;
  // 0 Sunday .. 6 Saturday; -1 for the empty date.
  int weekday() const;

  // "yyyymmdd", or eight blanks when empty.
  std::string stored() const;
  // "dd/mm/yyyy", or "  /  /    " when empty.
  std::string display() const;

  // The empty date stays empty.
  Date addDays(long days) const;
  // Days from `other` to this date (both must be set).
  long daysSince(const Date& other) const;

  // The empty date sorts first, as its blank stored form does.
  auto operator<=>(const Date& other) const = default;

 private:
  bool set_ = false;
  std::chrono::sys_days days_{};
};

// ---- stored text -> date
Date c8tod(std::string_view stored);
Date strctod(std::string_view stored);
Date gctod(std::string_view stored);

// ---- stored text -> shown text (characters rearranged by position)
std::string c8toc(std::string_view stored);     // dd/mm/yyyy
std::string strctoc(std::string_view stored);
std::string gctoc(std::string_view stored);
std::string c8toc8(std::string_view stored);    // dd/mm/yy
std::string ctoc8(std::string_view stored);
std::string c8tocDash(std::string_view stored); // dd-mm-yyyy
std::string c8toC3MY4(std::string_view stored); // dd-MON-yyyy
// An apostrophe and dd-mm-yyyy: a spreadsheet keeps the cell as text.
std::string xc8toc(std::string_view stored);
// yyyy-mm-dd; "1990-01-01" for an empty text.
std::string getDateServerFormat(std::string_view stored);
std::string gdsf(std::string_view stored);

// ---- month and week arithmetic
// The last day of the month named by the stored text's year and month; the
// empty date when it names no month.
Date lday(std::string_view stored);
Date LastDateOfMonth(const Date& date);
// The next date after `date` with the same day of the month: months that
// lack that day are skipped (31 January -> 31 March).
Date nextMonth(const Date& date);
// `months` calendar months after `date` (before it when negative), on the
// same day of the month or, where the target month is shorter, on its last
// day: 31 January + 1 gives 29 February 2024, and 29 February + 1 gives 29
// March. Unlike nextMonth, no month is ever skipped. The empty date stays
// empty.
Date addMonthsClamped(const Date& date, int months);

// The four variables DatesFromMonth sets in its caller.
struct MonthDates {
  Date date1, date2;           // first and last day of the month
  std::string cdate1, cdate2;  // the same in stored form
};
// Month from the first two characters of `period`, year from its last four
// ("04/2019"); an unreadable period gives empty dates.
MonthDates DatesFromMonth(std::string_view period);

// A date from a text naming its month by the English three-letter
// abbreviation, day first ("05-apr-2019"); the empty date otherwise.
Date StringMonthToDate(std::string_view text);

// Week of the month, weeks running Sunday to Saturday, 1 to 5 (a sixth week
// counts as 1); 0 for the empty date.
int WEEK(const Date& date);

// Elapsed time between two "HH:MM" texts as "HH.MM"; an end earlier than the
// start lies on the next day. (The system passes three more arguments that
// never affected the result; they are left out.)
std::string dtime(std::string_view start, std::string_view end);

}  // namespace orv
