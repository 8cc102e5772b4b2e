#pragma once
// What the dues screen shows of computed dues rows (dues.h): the summary by
// agent, group, area or financier, the parties of the chosen entry, a
// party's bills, every party's bills, the receipts adjusted against a bill
// and the items of a bill, with their totals. Each list is a function of the
// rows held in memory (and, for receipts and items, of the tables they come
// from), so that other screens listing dues rows can build the same lists.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/ledger.h"

namespace orv::programs::accounts {

// The summary a dues screen opens on: the first ticked filter in the order
// agent, party, area, group, financier.
enum class DuesSummary { Agent, Party, Area, Group, Hyp };
DuesSummary duesSummaryKind(const DuesOptions& options);

// What the lists and prints show of the masters, read once per screen.
struct DuesParty {
  std::string name, city, add1, phone;  // trimmed; `cityStored` keeps its blanks
  std::string cityStored;
};
struct DuesNames {
  std::unordered_map<std::string, DuesParty> parties;                  // by code
  std::unordered_map<std::string, std::string> agents, groups, financiers;  // code -> name
  std::unordered_map<std::string, std::string> areas;                  // name -> name
  // A party's row, or an empty one for a code the master does not hold.
  const DuesParty& party(const std::string& code) const;
  // The name of a row's agent, group, area or financier as its master holds
  // it; "" when the master has no such row.
  std::string nameOf(DuesSummary kind, const DueRow& row) const;
};
DuesNames duesNames(Session& session);

// One entry of the summary list. `key` is the agent, group or financier
// code, or the area's name.
struct SummaryLine {
  std::string key, name;
  Amount amt;
};
struct SummaryList {
  std::string label;  // "AGENT", "GROUP", "AREA", "Hypo.By"; "" for parties
  std::vector<SummaryLine> lines;  // by name
  Amount total;  // "Total Dues"
};
// Rows totalled by the kind's entry; entries without a master row are not
// listed. Party: no lines, and the screen leaves "Total Dues" as it was.
SummaryList duesSummary(const std::vector<DueRow>& rows, DuesSummary kind, const DuesNames& names);

struct PartyLine {
  std::string code, name, city;
  Amount amt;
};
struct PartyList {
  std::vector<PartyLine> lines;  // by name
  Amount total;  // "Party Wise Dues" (not shown for the party summary)
};
// The rows of the summary entry `key` (every row for the party summary)
// totalled per party.
PartyList duesParties(const std::vector<DueRow>& rows, DuesSummary kind, const std::string& key,
                      const DuesNames& names);

// One line of a bill list.
struct BillLine {
  const DueRow* row = nullptr;
  std::string party, city;  // name and city (the All Parties list shows them)
  std::string date;         // shown: the bill date, or for "On" rows the row's date, dd/mm/yyyy
  std::string duedate;      // dd/mm/yyyy or ""
  bool star = false;        // the document amount is not the amount due
};
struct BillList {
  std::vector<BillLine> lines;
  Amount amt, intr, ag1, ag2, ag3, ago;  // "Net Due", "Interest", the slabs' totals
};
// The rows of `party` by bill number (as text). "*" marks a row whose
// document amount differs from its amount, only while the setting FIFO is
// off (`fifoSetting` false).
BillList partyBills(const std::vector<DueRow>& rows, const std::string& party, const DuesNames& names,
                    bool fifoSetting);
// Every row by party name, then bill number; "*" whatever the setting.
BillList allPartyBills(const std::vector<DueRow>& rows, const DuesNames& names);

// "30 Days", "60 Days", "90 Days", "Above 90 Days" for the bounds 30, 60, 90.
std::vector<std::string> ageingHeadings(int ag1, int ag2, int ag3);

// A row's shown bill date: the row's own date for a bill number beginning
// "On" (an on-account amount), else the bill date; yyyymmdd.
std::string shownBillDate(const DueRow& row);

// The receipts adjusted against one bill of a party computed bill by bill:
// the bill's settlement rows in the outstanding table on the receipt side
// (credits for receivable dues, debits for payable), within the as-on limit
// the dues were computed under, by date. The bill's own row is never one.
struct ReceiptLine {
  std::string unq, date;  // the voucher's ledger key; yyyymmdd
  Amount amt;             // magnitude, as received or paid
};
std::vector<ReceiptLine> billReceipts(Session& session, const DuesOptions& options, const std::string& party,
                                      const std::string& bn, const std::string& bndt);

// Double-click on a receipt: nothing at all while the setting FIFO is on
// (nullopt); else the voucher of its key, as the ledgers opened from the
// dues open one (lock date, edit right, automatic entries refused), with
// `receipt` (payrec21) true for receivable dues and false for payable.
struct ReceiptDrill {
  LedgerDrill drill;
  bool receipt = true;
};
std::optional<ReceiptDrill> receiptDrillDown(Session& session, const DuesOptions& options,
                                             const std::string& party, const ReceiptLine& line);

// The items of the document a row's key names, by product name: sales
// books and "SCR" from the sales lines, challans ("SIP", "SCH") from the
// challan lines, purchase books and "PCR" from the purchase lines, matched
// by the key's document number (characters 4 to 9). Vouchers, the opening
// balance and on-account rows have none.
struct ProductLine {
  std::string name;
  Decimal qty, rate;
  Amount damt, amt;
};
std::vector<ProductLine> billProducts(Session& session, const std::string& unq);

}  // namespace orv::programs::accounts
