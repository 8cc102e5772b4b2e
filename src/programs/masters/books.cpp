/*
 * Saves and deletes books, keeping a cash or bank book in step with two companion rows: its own
 * account in `mas` and its opening line in `tcbl`. A save writes the book first and lets its lock
 * go, then writes the account, then the opening line, and finally takes the book lock again to
 * store the line's number. That number is what lets the next save find the same line instead of
 * adding another. Sales and purchase books stop after the first step. Deleting works through a
 * guard that is handed the removal of the companions as a callback.
 */
#include "programs/masters/books.h"

#include <optional>

#include <cmath>
#include <cstdio>
#include <optional>

#include "data/company_globals.h"
#include "engine/error.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::masters {

namespace {

// Returns 0 when no row matches. Only the row's side is trimmed, so `code` must come in trimmed
// already.
std::uint32_t rowWithCode(engine::Table& table, std::string_view field, const std::string& code) {
  return findRow(table, [&](const engine::Record& r) { return r.trimmed(field) == code; });
}

std::string fieldText(const RowValues& fields, std::string_view name) {
  for (const auto& [field, value] : fields)
    if (field == name) return trimmed(value.asText());
  return {};
}

// The book's own account: added when missing, else its name, schedule and
// opening balance follow the book.
void keepBookAccount(Session& session, const std::string& book, const std::string& name,
                     const std::string& schedule, double opbal) {
  engine::Table& accounts = openMaster(session, "mas");
  // Book "C01" gives "C01BBB", the form isBookAccount recognises and saveAccount refuses to edit.
  const std::string code = book + "BBB";
  TableLock lock(session, accounts);
  // The account takes the balance with the book's own sign; only the opening line turns it round.
  const RowValues values = {{"name", name}, {"f_msch", schedule}, {"opbal", opbal}};
  if (const std::uint32_t recno = rowWithCode(accounts, "code", code); recno != 0) {
    accounts.go(recno);
    accounts.replace(values);
  } else {
    RowValues row = values;
    row.insert(row.begin(), {"code", code});
    accounts.appendRecord(row);
  }
  accounts.flush();
}

// The opening line: the one the book's `unq` names when it is still the
// book's own line, else a new one. Returns its number.
std::string keepOpeningLine(Session& session, const std::string& book, const std::string& storedUnq,
                            double opbal) {
  engine::Table& lines = openMaster(session, "tcbl");
  const std::string account = book + "BBB";
  TableLock lock(session, lines);
  // The stored number is trusted only if line, account and book all fit; otherwise the amount
  // could be written over a line that belongs to something else.
  if (!storedUnq.empty()) {
    const std::uint32_t recno = findRow(lines, [&](const engine::Record& r) {
      return r.trimmed("unq") == storedUnq && r.trimmed("f_mas") == account && r.trimmed("f_mbook") == book;
    });
    if (recno != 0) {
      lines.go(recno);
      // A credit of 750 on the book becomes -750 on the line. Only the amount follows the book;
      // the line keeps its date.
      lines.replace("amt", -opbal);
      lines.flush();
      return storedUnq;
    }
  }
  // Number and line are made under the same table lock, so two seats cannot take one number.
  const std::optional<std::string> unq = nextCode(session, lines, "unq", 6);
  if (!unq) throw engine::ValueError("tcbl: no free line number for the opening of " + book);
  const std::string first = data::companyGlobals(session).dtbegfyr;
  lines.appendRecord({{"unq", *unq},
                      {"f_mas", account},
                      {"f_mbook", book},
                      {"date", first},
                      {"clrdate", engine::Value::date(first)},
                      {"amt", -opbal}});
  lines.flush();
  return *unq;
}

}  // namespace

std::optional<std::string> saveBook(Session& session, const BookEntry& entry) {
  engine::Table& books = openMaster(session, "bk");
  const std::string name = trimmed(entry.name);
  std::string code = trimmed(entry.code);
  const bool adding = code.empty();
  std::string storedUnq;
  // On an edit the kind is the first letter of the code, and `entry.kind` is ignored.
  const char kindLetter = adding ? entry.kind : (code.empty() ? ' ' : code[0]);
  // Runs before anything is written, and the first bad field ends the save. A `bktype` of 0, for
  // example, passes on a cash book and is refused on a sales book.
  for (const auto& [field, value] : entry.fields)
    if ((field == "bktype" || field == "cmnl" || field == "invtype" || field == "cscr") &&
        !bookCodeInRange(kindLetter, field, value.asNumber())) {
      session.ui().message(field + " " + value.asText() + " is not one of the book's choices", "ORV:Error",
                           MsgIcon::Stop);
      return std::nullopt;
    }
  // The refusal is shown with no lock held; the name is checked again
  // under the lock, where another seat may just have added it.
  const std::string duplicate = name + " Already Exists, Duplicate Entry Not Aceptable";
  if (adding && sameNameExists(books, name, "")) {
    session.ui().message(duplicate, "Duplicate Entry");
    return std::nullopt;
  }
  {
    // Optional so that it can be released early: a message waits for an answer, and no other seat
    // should wait with it. The block's end releases it before the companion tables are locked.
    std::optional<TableLock> lock(std::in_place, session, books);
    if (adding) {
      if (sameNameExists(books, name, "")) {
        lock.reset();
        session.ui().message(duplicate, "Duplicate Entry");
        return std::nullopt;
      }
      const std::optional<std::string> next = nextBookCode(session, books, entry.kind);
      if (!next) return std::nullopt;
      code = *next;
    }
    RowValues row = {{"name", name}};
    // These four are left out because the save decides them itself: the code and name are worked
    // out above, the balance goes to cash and bank books only, and `unq` is stored at the very
    // end.
    for (const auto& f : entry.fields)
      if (f.first != "code" && f.first != "name" && f.first != "opbal" && f.first != "unq") row.push_back(f);
    const char kind = code[0];
    if (kind == 'C' || kind == 'B') row.emplace_back("opbal", entry.opbal);
    if (kind == 'P') {
      // A reverse-charge book always asks the debit account and is amount-wise.
      bool reverse = false;
      for (const auto& f : entry.fields)
        if (f.first == "gstrev") reverse = f.second.asNumber() == 1;
      // The typed choices are removed before the fixed ones are added, so no field stands twice in
      // the write. Without reverse charge, `retbus` and `cmnl` stay as chosen.
      std::erase_if(row, [&](const auto& f) {
        return f.first == "cscr" || (reverse && (f.first == "retbus" || f.first == "cmnl"));
      });
      row.emplace_back("cscr", 1);
      if (reverse) {
        row.emplace_back("retbus", true);
        row.emplace_back("cmnl", 3);
      }
    }
    if (adding) {
      row.insert(row.begin(), {"code", code});
      books.appendRecord(row);
    } else {
      const std::uint32_t recno = rowWithCode(books, "code", code);
      if (recno == 0) throw engine::ValueError("mbook: no book " + code);
      books.go(recno);
      // Picked up while the table stands on the book; keepOpeningLine needs it to find the
      // existing line. It stays empty for a new book.
      storedUnq = books.trimmed("unq");
      books.replace(row);
    }
    books.flush();
  }
  if (code[0] == 'C' || code[0] == 'B') {
    // The fields need to include `f_msch` on every cash or bank save: a missing one reads as blank
    // and blanks the account's schedule.
    keepBookAccount(session, code, name, fieldText(entry.fields, "f_msch"), entry.opbal);
    const std::string unq = keepOpeningLine(session, code, storedUnq, entry.opbal);
    // The book was unlocked in between, so its row is searched again. If it has gone by now, the
    // number is simply not stored.
    TableLock lock(session, books);
    if (const std::uint32_t recno = rowWithCode(books, "code", code); recno != 0) {
      books.go(recno);
      books.replace("unq", unq);
      books.flush();
    }
  }
  return code;
}

bool bookCodeInRange(char kind, std::string_view field, double value) {
  // The range is tested first, so the cast sees only small numbers; the cast then refuses
  // fractions such as 1.5.
  auto within = [&](int low, int high) { return value >= low && value <= high && static_cast<int>(value) == value; };
  // A bank book has no limits on this field.
  if (field == "bktype") return kind == 'C' ? within(0, 1) : (kind == 'S' || kind == 'P') ? within(1, 5) : true;
  if (field == "cmnl") return within(1, 3);
  if (field == "invtype") return within(1, 4);
  if (field == "cscr") return within(0, 2);  // 0: no choice made, read as Credit
  return true;
}

std::string bookBalanceText(double opbal) {
  const Amount a = Amount::ofNumber(opbal);
  if (a.isZero()) return std::string(15, ' ');
  std::string amount = a.text();
  // 750 gives "750.00", six characters, padded with six blanks to 12; " CR" brings it to 15, the
  // width of the blank text for zero. A longer amount is not cut and widens the column.
  if (amount.size() < 12) amount.insert(0, 12 - amount.size(), ' ');
  return amount + (a.positive() ? " CR" : " DR");
}

bool deleteBook(Session& session, std::string_view code) {
  engine::Table& books = openMaster(session, "bk");
  const std::string book = trimmed(code);
  // The empty test comes first, as a blank code has no first letter to look at.
  const bool ownAccount = !book.empty() && (book[0] == 'C' || book[0] == 'B');
  return deleteGuarded(session, books, "code", book, bookSearches(book), [&] {
    if (!ownAccount) return;
    const std::string account = book + "BBB";
    engine::Table& accounts = openMaster(session, "mas");
    TableLock accountLock(session, accounts);
    deleteRows(session, "mas", [&](const engine::Record& r) { return r.trimmed("code") == account; });
    // Both fields must match: the book alone would also take lines it holds against other
    // accounts.
    deleteRows(session, "tcbl", [&](const engine::Record& r) {
      return r.trimmed("f_mbook") == book && r.trimmed("f_mas") == account;
    });
  });
}

}  // namespace orv::programs::masters
