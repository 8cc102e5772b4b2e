#pragma once
// The previous-year balance transfer `lastbal`: from another year of the
// open company (a row of the installation's year list `progdata/years.dbf`)
// the closings its account master stores become this year's openings, as
// the year end would carry them: the balance-sheet accounts at their
// closing, the trading and profit and loss accounts and the inventory
// account at 0, the year's result on the first capital account, the
// closing stock on the tax categories' opening-stock accounts; a cash or
// bank book's closing on its opening rows in the cash book, branch by
// branch; with several branches each branch's own closing in its `tmas`
// row, else the working branch's.
//
// The other year's folder is only read. Accounts are matched by code and
// name (trimmed, any case); a code whose name differs is a conflict, shown
// and not written; an account this year lacks is found again by its name,
// address and city when an earlier run added it, else added under the first
// letter of its name and the next five-digit number. The plan is made and
// shown first; the transfer then writes it in one unit.
//
// Named kill point (engine::crashStep): "balancetransfer:written" (every
// row written, the unit not committed).
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::util {

// A year of the company's year list, as the screen lists it.
struct ListedYear {
  std::string start, end;  // yyyymmdd
  std::string firmcd;
  std::string datapath;    // as the list holds it
};

// The years of the open company (in the year list, and in the company-year
// list `controls/actyears.dbf`) that end before the open year starts,
// whose data folder is not the open one (compared as resolved folders);
// newest end first. A row whose folder cannot be resolved is listed (the
// transfer names what is wrong with it).
std::vector<ListedYear> earlierYears(Session& session);

struct TransferLine {
  enum class Kind { Set, Added, Conflict, Book };
  Kind kind = Kind::Set;
  std::string otherCode;  // the code in the other year
  std::string code;       // this year's code (the new one for an added account)
  std::string name;       // the other year's name
  std::string thisName;   // this year's name, for a conflict
  std::string schedule;
  Amount carried;         // credit positive
};

struct TransferPlan {
  std::string refusal, title;  // set when the transfer cannot run
  ListedYear year;
  std::vector<TransferLine> lines;  // in the other year's code order
  int set = 0, added = 0, conflicts = 0;
  // Accounts whose closing the other year's ledger (or book rows) now sums
  // to another figure than its stored closing: the other year's trial
  // balance was not built again since.
  int stale = 0;
  // What each branch's `tmas` row gets (account -> branch -> opening) when
  // the company keeps several branches; empty otherwise.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, Amount>>>> branchOpenings;
  // Each book's closing by branch (book -> branch -> closing, debit positive
  // as the book rows hold it).
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, Amount>>>> bookClosings;
  bool branches = false;
};

// Reads the other year and matches its accounts against this year's;
// writes nothing. Messages: "No Prevoius Year Exist or selected, please
// check" for no year, "Error in Previous Year data path" for a blank or
// refused path, "Previou Year Master File not exist" (with the file) for a
// missing master, and one naming the file for a damaged one or one that
// lacks `code`, `name`, `f_msch` or `clbal`; a new code past 99999 too.
TransferPlan planBalanceTransfer(Session& session, const ListedYear* year);

// The question the screen asks before writing (No preselected).
std::string transferQuestion(const TransferPlan& plan);

struct TransferResult {
  bool done = false;
  std::string message;  // why not, when not done
};

// Writes the plan in one unit: `mas` (openings, added accounts), `tmas`,
// the books' opening rows in `tcbl` and the book master's `opbal`.
TransferResult applyBalanceTransfer(Session& session, const TransferPlan& plan);

}  // namespace orv::programs::util
