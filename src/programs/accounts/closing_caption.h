#pragma once
// The text a statement's closing row carries, by the first letter of the
// account's schedule code: the balance sheet heads ("A" liabilities, "B"
// assets) carry their balance forward, the profit and loss head ("D") and
// every other account (trading head "C", or no schedule) transfer it.
#include <string>

namespace orv::programs::accounts {

inline std::string closingCaption(const std::string& schedule) {
  const char head = schedule.empty() ? ' ' : schedule[0];
  if (head == 'A' || head == 'B') return " CLOSING BALANCE C/F ";
  if (head == 'D') return " BALANCE Tr. TO P&L A/c ";
  return " BALANCE Tr. TO TRADING A/c ";
}

}  // namespace orv::programs::accounts
