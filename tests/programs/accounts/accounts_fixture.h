/*
 * Gives account tests a company to fill, run and read back. Rows go in through add and the helpers
 * built on it, the code under test then works on the session, and the readers fetch stored
 * balances and schedules by code. In signed amounts a debit is negative and a credit positive.
 */
#pragma once
// A company opened as the desktop program opens it, with the account-side
// masters emptied so that each test writes exactly the accounts, schedules,
// books, tax categories, ledger and cash-book rows it talks about.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/money.h"
#include "support/test_company.h"

namespace orv::programs::accounts::testing {

using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

// A derived fixture that overrides SetUp must call this one first, since the helpers need the
// company's tables open.
class AccountsCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
    for (const char* alias : {"mas", "sch", "stc", "bk", "lgr", "tcbl"}) clear(alias);
    // Drops whatever was recorded while opening the company, so a test counts only its own
    // messages.
    ui.calls.clear();
  }
  void TearDown() override { session.workspace().closeAll(); }

  data::CompanyGlobals& globals() { return data::companyGlobals(session); }
  engine::Table& table(const char* alias) { return companyTable(session, alias); }
  // Deletes row by row and leaves the table open with its fields, so add can append to it right
  // away.
  void clear(const char* alias) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
  }
  void add(const char* alias, const Row& row) { table(alias).appendRecord(row); }

  // A negative opbal is an opening debit. Without a name, code R00001 becomes ACCOUNT R00001.
  void account(const std::string& code, const std::string& schedule, double opbal = 0,
               const std::string& name = "") {
    add("mas", {{"code", Value(code)}, {"name", Value(name.empty() ? "ACCOUNT " + code : name)},
                {"f_msch", Value(schedule)}, {"opbal", Value(opbal)}});
  }
  // altsch names the schedule that takes over an account whose balance falls on the opposite side,
  // such as a creditor in debit.
  void schedule(const std::string& code, const std::string& altsch = "", int pschtype = 0,
                const std::string& name = "") {
    add("sch", {{"code", Value(code)}, {"name", Value(name.empty() ? "SCHEDULE " + code : name)},
                {"altsch", Value(altsch)}, {"pschtype", Value(pschtype)}});
  }
  void category(const std::string& code, const std::string& closingAccount, double clstock) {
    add("stc", {{"code", Value(code)}, {"name", Value("CATEGORY " + code)},
                {"f_masc", Value(closingAccount)}, {"clstock", Value(clstock)}});
  }
  void book(const std::string& code) { add("bk", {{"code", Value(code)}, {"name", Value("BOOK " + code)}}); }
  // The side and book are derived, so they cannot disagree with the rest of the row: the side
  // follows the sign of amt, with zero counted as C, and the book is the first three characters of
  // unq, J01 for J01000001.
  void ledger(const std::string& account, const std::string& date, double amt, const std::string& unq = "J01000001",
              const std::string& branch = "000000", const std::string& desa = "") {
    add("lgr", {{"unq", Value(unq)}, {"date", Value(date)}, {"f_mas", Value(account)}, {"amt", Value(amt)},
                {"cd", Value(amt < 0 ? "D" : "C")}, {"f_mbrnch", Value(branch)}, {"f_mbook", Value(unq.substr(0, 3))},
                {"desa", Value(desa)}});
  }
  // The row's account is the book code followed by BBB, so book C01 needs an account C01BBB for
  // its cash to show up.
  void cash(const std::string& bookCode, const std::string& date, double amt) {
    add("tcbl", {{"unq", Value("000001")}, {"f_mbook", Value(bookCode)}, {"date", Value(date)},
                 {"amt", Value(amt)}, {"f_mas", Value(bookCode + "BBB")}});
  }

  // A master row's field by code; throws when there is no such row.
  engine::Record rowOf(const char* alias, const std::string& code) {
    // Moves the table's current row and stops at the first match, so a test must not rely on its
    // earlier position in that table.
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.record();
    throw std::runtime_error(std::string(alias) + " has no row " + code);
  }
  double clbal(const std::string& code) { return rowOf("mas", code).number("clbal"); }
  std::string reportSchedule(const std::string& code) { return rowOf("mas", code).trimmed("f_asch"); }
  double scheduleTotal(const std::string& code) { return rowOf("sch", code).number("clbal"); }
  // The sum of every account's closing balance: the trial balance difference.
  double difference() {
    // Added up in whole paise, so that binary fractions cannot leave a tiny difference in a
    // balanced set of books.
    Paise sum;
    engine::Table& t = table("mas");
    for (t.goTop(); !t.eof(); t.skip()) sum += paiseOf(t.number("clbal"));
    return rupees(sum);
  }

  // Declared before the session so that it is destroyed after it; the session is working in this
  // company's folder.
  orv::testing::TestCompany company{"orv_accounts"};
  ScriptedUi ui;
  Session session{ui};
};

}  // namespace orv::programs::accounts::testing
