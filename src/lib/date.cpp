/*
 * Turns stored yyyymmdd texts into calendar days and back, and does month, week and clock
 * arithmetic. Text enters through fromStored, fromDisplay or fromTyped, which split it into
 * numbers and leave it to the year, month, day constructor to turn down days that do not exist.
 * Unreadable input becomes the empty date, and the functions that return a Date hand an empty one
 * on instead of raising an error. The stored-to-shown conversions take another path: they move
 * characters by position without building a Date, so an impossible day is shown as it stands.
 */
#include "lib/date.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "lib/number_format.h"

namespace orv {

namespace chr = std::chrono;

namespace {

// The stored text padded or cut to its eight places, so that positions can
// be taken without checks.
std::string eight(std::string_view stored) {
  std::string s(stored.substr(0, 8));
  s.resize(8, ' ');
  return s;
}

// A run of digits as a number; -1 when the text is not all digits.
int digits(std::string_view text) {
  // Without this an empty piece would read as 0 and pass for a number.
  if (text.empty()) return -1;
  int n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

const char* const kMonthAbbrev[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};

}  // namespace

Date::Date(int year, int month, int day) {
  chr::year_month_day ymd{chr::year(year), chr::month(static_cast<unsigned>(month)),
                          chr::day(static_cast<unsigned>(day))};
  // The plain ints are tested as well as ymd, because chrono keeps month and day in a narrow type
  // where a large number could wrap into a valid one.
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && ymd.ok()) {
    set_ = true;
    days_ = chr::sys_days(ymd);
  }
}

Date::Date(chr::year_month_day ymd) {
  if (ymd.ok()) {
    set_ = true;
    days_ = chr::sys_days(ymd);
  }
}

Date Date::fromStored(std::string_view yyyymmdd) {
  std::string s = eight(yyyymmdd);
  int y = digits(std::string_view(s).substr(0, 4));
  int m = digits(std::string_view(s).substr(4, 2));
  int d = digits(std::string_view(s).substr(6, 2));
  // Year 0 has to be refused here: chrono counts it as a real year, so the constructor would
  // accept it. A month or day of 0 needs no test, since the constructor turns it down.
  if (y < 1 || m < 0 || d < 0) return {};
  return Date(y, m, d);
}

namespace {

// Day, month and year of `text` between the separators the date setting
// accepts ('/', '-', '.'), blanks around the whole ignored: their values
// and their widths. False unless there are three pieces of digits.
bool datePieces(std::string_view text, int (&number)[3], std::size_t (&width)[3]) {
  const size_t b = text.find_first_not_of(' ');
  const size_t e = text.find_last_not_of(' ');
  if (b == std::string_view::npos) return false;
  text = text.substr(b, e - b + 1);
  int n = 0;
  size_t start = 0;
  // Runs one step past the end so that the last piece, which no separator follows, is closed by
  // the same branch.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
      // A fourth piece stops here, before it could be written past the end of the two arrays.
      if (n == 3) return false;
      const std::string_view piece = text.substr(start, i - start);
      if (piece.empty()) return false;
      width[n] = piece.size();
      number[n] = digits(piece);
      if (number[n++] < 0) return false;
      start = i + 1;
    }
  }
  return n == 3;
}

}  // namespace

Date Date::fromDisplay(std::string_view text) {
  // Day and month of up to two digits, the year of four.
  int number[3];
  std::size_t width[3];
  if (!datePieces(text, number, width) || width[0] > 2 || width[1] > 2 || width[2] != 4 || number[2] < 1) return {};
  return Date(number[2], number[1], number[0]);
}

Date Date::fromTyped(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string_view::npos) return {};
  text = text.substr(b, e - b + 1);
  // A two-digit year is the one of 1950 to 2049 it ends.
  auto fullYear = [](int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; };
  // Digits alone: day and month two digits each, then the year of two or
  // four ("010426", "01042026").
  if (digits(text) >= 0) {
    // Other lengths cannot be split without guessing: "1126" could be 1/1/26 or 11/2/6.
    if (text.size() != 6 && text.size() != 8) return {};
    const int day = digits(text.substr(0, 2));
    const int month = digits(text.substr(2, 2));
    const int year = text.size() == 6 ? fullYear(digits(text.substr(4, 2))) : digits(text.substr(4, 4));
    if (year < 1) return {};
    return Date(year, month, day);
  }
  // Day, month and year between separators, the year of two or four digits.
  int number[3];
  std::size_t width[3];
  if (!datePieces(text, number, width) || width[0] > 2 || width[1] > 2 || (width[2] != 2 && width[2] != 4)) return {};
  // The width decides, not the value: "26" becomes 2026, while "0026" stays the year 26.
  const int year = width[2] == 2 ? fullYear(number[2]) : number[2];
  if (year < 1) return {};
  return Date(year, number[1], number[0]);
}

Date Date::today() {
  auto now = chr::system_clock::now();
  return Date(chr::year_month_day(chr::floor<chr::days>(now)));
}

int Date::year() const { return set_ ? static_cast<int>(chr::year_month_day(days_).year()) : 0; }
int Date::month() const {
  return set_ ? static_cast<int>(static_cast<unsigned>(chr::year_month_day(days_).month())) : 0;
}
int Date::day() const {
  return set_ ? static_cast<int>(static_cast<unsigned>(chr::year_month_day(days_).day())) : 0;
}
int Date::weekday() const {
  return set_ ? static_cast<int>(chr::weekday(days_).c_encoding()) : -1;
}

std::string Date::stored() const {
  if (!set_) return std::string(8, ' ');
  return strz(year(), 4) + strz(month(), 2) + strz(day(), 2);
}

std::string Date::display() const {
  if (!set_) return "  /  /    ";
  return strz(day(), 2) + "/" + strz(month(), 2) + "/" + strz(year(), 4);
}

Date Date::addDays(long days) const {
  // Returning a fresh Date keeps days_ at its default, so all empty dates stay equal under the
  // defaulted comparison, which looks at days_ too.
  if (!set_) return {};
  Date out = *this;
  out.days_ += chr::days(days);
  return out;
}

long Date::daysSince(const Date& other) const {
  // An empty date holds 1 January 1970 in days_ and would be counted from there, so test empty()
  // first, as WEEK does.
  return static_cast<long>((days_ - other.days_).count());
}

Date c8tod(std::string_view stored) { return Date::fromStored(stored); }
Date strctod(std::string_view stored) { return c8tod(stored); }
Date gctod(std::string_view stored) { return c8tod(stored); }

namespace {
// dd, mm and the year's last `yearDigits` places of a stored date, joined
// by `mark`; places the text lacks read as blanks.
std::string shownDate(std::string_view stored, char mark, int yearDigits) {
  char s[8];
  for (std::size_t i = 0; i < 8; ++i) s[i] = i < stored.size() ? stored[i] : ' ';
  std::string out;
  out.reserve(6 + static_cast<std::size_t>(yearDigits));
  // The year is taken backwards from position 4: for "20240131" four digits start at 0 and give
  // 31/01/2024, two start at 2 and give 31/01/24.
  out.append(s + 6, 2).append(1, mark).append(s + 4, 2).append(1, mark).append(s + 4 - yearDigits, yearDigits);
  return out;
}
}  // namespace

std::string c8toc(std::string_view stored) { return shownDate(stored, '/', 4); }
std::string strctoc(std::string_view stored) { return c8toc(stored); }
std::string gctoc(std::string_view stored) { return c8toc(stored); }

std::string c8toc8(std::string_view stored) { return shownDate(stored, '/', 2); }
std::string ctoc8(std::string_view stored) { return c8toc8(stored); }

std::string c8tocDash(std::string_view stored) { return shownDate(stored, '-', 4); }
std::string c8toC3MY4(std::string_view stored) {
  std::string s = eight(stored);
  int m = digits(std::string_view(s).substr(4, 2));
  // Three blanks stand in for a month that cannot be read, so the result is eleven characters wide
  // either way.
  std::string mon = "   ";
  if (m >= 1 && m <= 12) {
    mon = kMonthAbbrev[m - 1];
    for (char& c : mon) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return s.substr(6, 2) + "-" + mon + "-" + s.substr(0, 4);
}

std::string xc8toc(std::string_view stored) { return "'" + c8tocDash(stored); }

std::string getDateServerFormat(std::string_view stored) {
  // Only a text that is empty or all blanks gets the fixed date; a partly filled one is padded and
  // rearranged unchecked.
  if (stored.find_first_not_of(' ') == std::string_view::npos) return "1990-01-01";
  std::string s = eight(stored);
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}
std::string gdsf(std::string_view stored) { return getDateServerFormat(stored); }

Date LastDateOfMonth(const Date& date) {
  if (date.empty()) return {};
  // Walks forward until the next day falls in another month, so leap years come from the calendar
  // and no table of month lengths is needed.
  Date d = date;
  while (d.addDays(1).month() == d.month()) d = d.addDays(1);
  return d;
}

Date lday(std::string_view stored) {
  std::string s = eight(stored);
  int y = digits(std::string_view(s).substr(0, 4));
  int m = digits(std::string_view(s).substr(4, 2));
  // The day's two characters are never read: "20240299" still gives 29 February 2024.
  if (y < 1 || m < 1 || m > 12) return {};
  return LastDateOfMonth(Date(y, m, 1));
}

Date nextMonth(const Date& date) {
  if (date.empty()) return {};
  // Starts a day later, as the loop would otherwise stop at once on `date` itself. It ends because
  // a month with that day is at most two months away.
  Date d = date.addDays(1);
  while (d.day() != date.day()) d = d.addDays(1);
  return d;
}

Date addMonthsClamped(const Date& date, int months) {
  if (date.empty()) return {};
  // Months are counted from year 0 with January as 0, so crossing a year needs no special case:
  // November 2023 + 3 is 2023 * 12 + 10 + 3 = 24289, which divides back into year 2024, remainder
  // 1, February.
  const int index = date.year() * 12 + (date.month() - 1) + months;
  const int year = index / 12, month = index % 12 + 1;
  const Date last = LastDateOfMonth(Date(year, month, 1));
  return Date(year, month, std::min(date.day(), last.day()));
}

MonthDates DatesFromMonth(std::string_view period) {
  MonthDates out;
  // Six characters keep the month's two and the year's four from overlapping; whatever lies
  // between them is ignored, so "042019" reads like "04/2019". On failure cdate1 and cdate2 are
  // zero-length, not eight blanks.
  if (period.size() < 6) return out;
  int m = digits(period.substr(0, 2));
  int y = digits(period.substr(period.size() - 4));
  if (m < 1 || m > 12 || y < 1) return out;
  out.date1 = Date(y, m, 1);
  out.date2 = LastDateOfMonth(out.date1);
  out.cdate1 = out.date1.stored();
  out.cdate2 = out.date2.stored();
  return out;
}

Date StringMonthToDate(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int m = 0; m < 12; ++m) {
    const std::string abbrev = kMonthAbbrev[m];
    const std::string number = std::to_string(m + 1);
    // Swaps each abbreviation for its month number, so "05-apr-2019" becomes "05-4-2019", which
    // fromDisplay can read. A full name such as "april" leaves "4il" and ends as the empty date.
    for (size_t at = s.find(abbrev); at != std::string::npos; at = s.find(abbrev, at + number.size()))
      s.replace(at, abbrev.size(), number);
  }
  return Date::fromDisplay(s);
}

int WEEK(const Date& date) {
  if (date.empty()) return 0;
  // Both dates are moved to the Saturday closing their week, so their distance is a whole number
  // of weeks.
  Date weekEnd = date.addDays(6 - date.weekday());
  Date first(date.year(), date.month(), 1);
  Date firstWeekEnd = first.addDays(6 - first.weekday());
  int week = static_cast<int>(weekEnd.daysSince(firstWeekEnd) / 7) + 1;
  // 30 June 2024 shows the sixth week: the month's first Saturday is the 1st, the closing one 6
  // July, 35 days on, so week 6 is returned as 1.
  return week > 5 ? 1 : week;
}

std::string dtime(std::string_view start, std::string_view end) {
  auto field = [](std::string_view t, size_t at) {
    // Positions are fixed, so hours need their leading zero; a field that is short or not digits
    // counts as 0.
    int n = t.size() >= at + 2 ? digits(t.substr(at, 2)) : -1;
    return n < 0 ? 0 : n;
  };
  int sh = field(start, 0), sm = field(start, 3);
  int eh = field(end, 0), em = field(end, 3);
  int hours = eh - sh;
  // Past midnight, 22:30 to 01:15 starts as -21 + 24 = 3 hours; the borrow below makes it 2 hours
  // and 45 minutes.
  if (sh > eh) hours += 24;
  int minutes;
  if (sm > em) {
    minutes = em + 60 - sm;
    // Equal hours with an earlier end minute also mean the next day, which the test above does not
    // catch: 10:30 to 10:15 is 23 hours and 45 minutes.
    if (sh == eh)
      hours += 23;
    else
      hours -= 1;
  } else {
    minutes = em - sm;
  }
  // Minutes go in as hundredths, so 2.45 means 2 hours 45 minutes, not a decimal fraction of an
  // hour.
  return strz(hours + minutes / 100.0, 5, 2);
}

}  // namespace orv
