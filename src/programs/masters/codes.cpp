/*
 * Draws new codes by scanning the stored ones and then trying candidates upward until codeTaken
 * finds one that no row holds. Codes made only of digits go through nextCode, accounts start from
 * the row count, and schedules, books and demat accounts share nextLetterCode. Nothing is written
 * or reserved here: a drawn code stays free to others until the caller appends its row.
 */
#include "programs/masters/codes.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "lib/text.h"

namespace orv::programs::masters {

namespace {

// Visits every row of the table, those marked deleted included, in record
// order; the table's position is restored afterwards.
void forEveryRow(engine::Table& table, const std::function<void(const engine::Record&)>& visit) {
  const std::uint32_t saved = table.recno();
  const std::uint32_t rows = table.recordCount();
  for (std::uint32_t n = 1; n <= rows; ++n) {
    table.go(n);
    visit(table.record());
  }
  const std::uint32_t now = table.recordCount();
  // A position one past the last row is accepted too, so a table that stood at its end is put back
  // there; any other position outside the rows is left alone.
  if (saved >= 1 && saved <= now + 1) table.go(saved);
}

std::string trimmedView(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string zeroFilled(long number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

void refuseFull(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop);
}

// The letter-and-two-digits codes (schedules, books): the highest number in
// characters 2 and 3 over every row, whatever the letter, + 1.
std::optional<std::string> nextLetterCode(Session& session, engine::Table& table, char letter,
                                          const std::string& fullText) {
  long highest = 0;
  forEveryRow(table, [&](const engine::Record& r) {
    const std::string code = r.trimmed("code");
    // The size and digit tests must come before std::stol, which throws on text without a number.
    // "B07" counts as 7, while "B7" and "BX7" are passed over.
    if (code.size() >= 3 && allDigits(std::string_view(code).substr(1, 2)))
      highest = std::max(highest, std::stol(code.substr(1, 2)));
  });
  // Numbers below the highest are not reused: with only "A02" and "C05" stored, head 'A' gives
  // "A06". Once any row holds 99 the loop does not run and the draw is refused, even if lower
  // numbers are free.
  for (long n = highest + 1; n <= 99; ++n) {
    const std::string code = std::string(1, letter) + zeroFilled(n, 2);
    if (!codeTaken(table, "code", code)) return code;
  }
  refuseFull(session, fullText);
  return std::nullopt;
}

}  // namespace

bool codeTaken(engine::Table& table, std::string_view field, std::string_view code) {
  const std::string wanted = trimmedView(code);
  bool taken = false;
  forEveryRow(table, [&](const engine::Record& r) {
    if (!taken && r.trimmed(field) == wanted) taken = true;
  });
  return taken;
}

std::optional<std::string> nextCode(Session& session, engine::Table& table, std::string_view field,
                                    int width) {
  long highest = 0;
  forEveryRow(table, [&](const engine::Record& r) {
    const std::string code = r.trimmed(field);
    // Longer digit codes are left out, so with width 3 a stored "1000" does not push the start
    // past the limit, and std::stol gets no more than width digits. A short code such as "7" still
    // counts as 7.
    if (allDigits(code) && static_cast<int>(code.size()) <= width)
      highest = std::max(highest, std::stol(code));
  });
  // The limit is 10 to the power of width, so width 3 gives 1000 and the last code that can be
  // drawn is "999".
  long limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  for (long n = highest + 1; n < limit; ++n) {
    const std::string code = zeroFilled(n, width);
    if (!codeTaken(table, field, code)) return code;
  }
  refuseFull(session, "No more codes are free in " + table.name());
  return std::nullopt;
}

std::optional<std::string> nextAccountCode(Session& session, engine::Table& accounts,
                                           std::string_view name) {
  const std::string trimmed = trimmedView(name);
  const std::string letter = trimmed.empty() ? std::string(" ") : trimmed.substr(0, 1);
  // The count is only a starting point: 12 rows and the name "Steel" give "S10013" first, then
  // "S10014" if that is held. The number does not depend on the letter, but the test is on the
  // whole code.
  for (long n = static_cast<long>(accounts.recordCount()) + 10001; n <= 99999; ++n) {
    const std::string code = letter + zeroFilled(n, 5);
    if (!codeTaken(accounts, "code", code)) return code;
  }
  refuseFull(session, "No more account codes are free for " + letter);
  return std::nullopt;
}

std::optional<std::string> nextScheduleCode(Session& session, engine::Table& schedules, char head) {
  return nextLetterCode(session, schedules, head, "No more schedule codes are free");
}

std::optional<std::string> nextBookCode(Session& session, engine::Table& books, char kind) {
  return nextLetterCode(session, books, kind, "No more book codes are free");
}

std::optional<std::string> nextDematCode(Session& session, engine::Table& accounts) {
  return nextLetterCode(session, accounts, 'X', "No more Demat A/c codes are free");
}

}  // namespace orv::programs::masters
