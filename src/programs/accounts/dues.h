#pragma once
// Outstanding dues of chosen parties as on a date, receivable (customers)
// or payable (suppliers), worked out in memory: per party its open bills
// with the amount still due, the advances not set against a bill, and per
// row the overdue days, the credit days allowed, the interest and the
// ageing slab.
//
// Two methods, chosen per party: first in, first out from the general
// ledger (receipts consume the oldest bills first) when the setting `FIFO`
// is on or the party's `outvw` is off; bill by bill from the outstanding
// table `olgr` otherwise (each bill keeps what was adjusted against it).
// On-account rows of `olgr` are set off among themselves after either.
//
// Read only: nothing is written to any table. The pending challans the
// options screen "posts" are handed in as the seat's own lines and join the
// parties' FIFO lines; rows of the shared ledger keyed "SIP" or "CSH" (left
// there by another program or an older version) are passed over.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/fixed_text.h"
#include "lib/session.h"
#include "programs/accounts/ledger.h"

namespace orv::programs::accounts {

struct DuesOptions {
  bool rcvbl = true;  // receivable dues; false payable
  // The filters ticked and the codes ticked in their lists (in the lists'
  // order). Agent, party, area, group, financier: the first ticked chooses
  // the party loop; with installation code KQ1110 or KQ1114 an agent loop is
  // narrowed by the ticked groups and areas, an area loop by the groups.
  bool agtwise = false, maswise = false, agmwise = false, arawise = false, hypwise = false;
  std::vector<std::string> agents, parties, groups, areas, financiers;  // codes
  std::string date;     // as on, yyyymmdd
  bool bybndt = true;   // "Outstanding By" bill date; false due date
  bool odp = true;      // "Over Due Days Print": days net of credit days
  bool crdayfrm = false;  // credit days from the party's master row
  int crdays = 0;       // typed credit days
  int ag1 = 30, ag2 = 60, ag3 = 90;  // upper bounds of the first three slabs
  int abdue = 0;        // "Above Due Days": only rows overdue by more (0: all)
  bool allParty = false;          // parties with a credit (advance) total too
  bool allpartywithzero = false;  // and zero rows and zero totals
  bool sumonly = false;           // one row per party
  std::string instsrno;           // installation code
  TemporaryLines pending;         // the seat's pending-challan lines ("SIP")
  // How the dues are printed: "Output Style" 1 to 4, "Interest Print",
  // "Due Date Print" ("Over Due Days Print" is `odp`).
  int style = 1;
  bool intp = false, dudp = false;
};

// One row of the dues: an open bill, an advance or an on-account amount.
struct DueRow {
  // Codes and dates are held in place: a firm's dues run to hundreds of
  // thousands of rows.
  FixedText<6> f_mas, f_magt, f_magm, f_mhyp;  // party and its master's codes
  std::string area;      // the party's city
  FixedText<12> unq;     // key of the row it came from; "OPB------" the opening balance
  std::string bn;        // bill number ("Op.Bal" the opening balance)
  FixedText<8> bndt;     // yyyymmdd
  FixedText<8> date;     // yyyymmdd, of the row the amount came from
  FixedText<8> duedate;  // yyyymmdd or blank
  Amount amt;           // still due in the party's view (negative: advance)
  int oday = 0;         // overdue days
  Amount oamt;          // the source document's amount in the party's view
  Amount ag1, ag2, ag3, ago;  // the amount in the slab it falls in
  Amount intr;          // whole rupees
  int crday = 0;        // credit days applied
};

// The box a bad option names, and the message that says so; nothing when
// the options can be computed.
struct DuesRefusal {
  std::string box;
  std::string message;
};
std::optional<DuesRefusal> checkDuesOptions(const DuesOptions& options);

// The dues of the options' parties in the selection's order, each party's
// rows in the method's order. The options must pass checkDuesOptions
// (std::invalid_argument otherwise). No filter ticked: no rows.
std::vector<DueRow> computeDues(Session& session, const DuesOptions& options);

// A line handed in rather than read from the ledger: a signed amount of a
// party (negative debit, positive credit), its date (yyyymmdd), bill number,
// key and due date (either may be blank).
struct GivenDueLine {
  std::string account, date, bn, unq, duedate;
  Amount amt;
};
// The dues of the options' parties worked out first in, first out from
// `lines` alone, whatever the setting FIFO and the parties' `outvw` say: the
// ledger and the outstanding table are not read. Each party's company
// opening (`mas.opbal`) comes first, then its lines in the order given (not
// by date); receipts consume the bills in that order. Days count from a
// line's own date; a row's `oamt` is its open amount. Other options as in
// computeDues.
std::vector<DueRow> computeGivenDues(Session& session, const DuesOptions& options,
                                     const std::vector<GivenDueLine>& lines);
// The same over lines kept in place (hand-overs of hundreds of thousands of
// lines): a party's code, the date, the bill number and the signed amount;
// no key or due date.
struct GivenDueRow {
  FixedText<6> f_mas;
  FixedText<8> date;
  FixedText<10> bn;
  Amount amt;
};
std::vector<DueRow> computeGivenDues(Session& session, const DuesOptions& options,
                                     const std::vector<GivenDueRow>& lines);

// Interest on `amount` at `rate` percent a year for `days` of 365, in whole
// rupees, reckoned exactly and rounded once half away from zero (2875.00 at
// 18 % for 73 days is 103.50: 104). A negative amount gives negative
// interest; no days or no rate give 0.
Amount dueInterest(const Amount& amount, const Decimal& rate, long days);

// The five filter boxes of the options screen.
enum class DuesFilter { Agent, Party, Group, Area, Hyp };
// The boxes a change of `changed` clears: "Party Wise" clears the other
// three of agent, group and area; each of agent, group, area and Hyp clears
// "Party Wise" and, unless the installation code is KQ1110 or KQ1114
// (where agents, groups and areas combine), the other two of agent, group
// and area. No box clears "Hyp Wise".
std::vector<DuesFilter> filtersClearedBy(DuesFilter changed, const std::string& instsrno);

// "Post Due Challan To Ledger": one debit line per sales challan not yet
// billed (blank `bunq`), of every branch, in the table's record order:
// key "SIP" + the challan's key, its date and party, minus its net amount
// (a challan of zero gets its zero line), "CHALLAN NO. :" + the trimmed
// challan number, the working branch. Reads only.
TemporaryLines pendingChallanLines(Session& session);

}  // namespace orv::programs::accounts
