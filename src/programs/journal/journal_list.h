#pragma once
// The journal lines as the journal browser and the journal entry list them:
// each line with its account's name, address and city and the names of its
// discount and TDS accounts. A line whose account is missing from the
// account master is listed under its code (it still counts in its
// voucher's totals). Read only.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::journal {

struct JournalListLine {
  std::string key;      // the voucher key
  std::string date;     // yyyymmdd
  std::int64_t dvn = 0;
  std::string account;  // code
  std::string name;     // the account's name, or its code when it is missing
  bool known = true;    // the account is in the master
  std::string add1, add2, city;
  std::string branch;
  Amount amt;           // signed, credit positive
  std::string narration[4];
  Amount disc, intrs, tds;
  std::string discountName, tdsName;  // blank when the line has none
};

// The journal lines of `branch`, by date, daily number and voucher key
// (lines of one voucher in the order stored). One pass over `tjll` and one
// over the account master.
std::vector<JournalListLine> journalBranchLines(Session& session, const std::string& branch);

// The lines of voucher `key`, every branch, in the order stored.
std::vector<JournalListLine> journalVoucherLines(Session& session, const std::string& key);

// The list's columns: "By" for a credit line, "To" otherwise; the unsigned
// amount in 12 places with two decimals under Debit or Credit (the other
// blank); the daily number in three places.
std::string sideWord(const Amount& amt);
std::string debitColumn(const Amount& amt);
std::string creditColumn(const Amount& amt);
std::string dvnColumn(std::int64_t dvn);

// The debit and credit totals of lines (both as positive amounts).
struct JournalTotals {
  Amount debit, credit;
};
JournalTotals journalTotals(const std::vector<JournalListLine>& lines);

// The first line dated `date`, or -1.
int firstLineOf(const std::vector<JournalListLine>& lines, const std::string& date);

}  // namespace orv::programs::journal
