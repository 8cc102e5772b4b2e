#pragma once
// The openings of the demo company, entered as the opening balance screens
// enter them: the capital account and the parties get net openings, and a
// party followed bill by bill gets two opening bills, whose sum becomes its
// opening when the bills are closed. Debit and credit openings are equal,
// so the trial balance stays balanced and the opening list shows no
// difference.
#include <string>

#include "lib/amount.h"

namespace orv::programs::accounts {

struct DemoOpenings {
  int accounts = 0;  // accounts given a net opening
  int bills = 0;     // opening bills entered
  Amount debit, credit;  // the company openings by side, without sign
  Amount openingStock;   // the opening stock's value, a debit of kDemoOpeningStockAccount
  int messages = 0;  // messages the saves showed (a refused save)
  std::string firstMessage;
};

// The demo's party followed bill by bill (one of the demo accounts).
inline constexpr const char* kDemoBillWiseParty = "H00001";
// The account the demo's opening stock documents are entered on (schedule
// C06 "OPENING STOCK", on the trading account's debit side).
inline constexpr const char* kDemoOpeningStockAccount = "O00001";

// Adds the openings to the demo installation in `dir` (built by
// data::buildDemo).
DemoOpenings postDemoOpenings(const std::string& dir);

// The opening stock's value as an opening of the accounts, once every
// opening stock of the demo is entered (its last step): the stock
// statement's opening value as on the year's first day, a debit of the
// opening-stock account, with the capital credited as much more, so the
// trading account shows the opening stock and the openings still balance.
// A second run changes nothing.
DemoOpenings postDemoOpeningStockBalance(const std::string& dir);

}  // namespace orv::programs::accounts
