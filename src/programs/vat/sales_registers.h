#pragma once
// The VAT 08 Part I bill-wise sales registers of the later and the earlier
// layout (`vat08new1`, rates 5, 14, 14.5 and 15 % when the company has a
// 15 % category, optionally one party; `vat08new`, rates 1, 4 and 12.5 %):
// one row per sales bill with its buyer, gross amount, tax-paid and
// exempted values, sales and VAT at each rate of the layout, total tax,
// discount, other charges and net amount, optionally the bill's
// commodities, and a totals row. Computed from the bill scan into a grid,
// then written; nothing is written to the company's tables.
//
// Also the pieces the tax-type-wise sales register shares with them: the
// party set, the buyer of a bill and the header sums.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/vat/annexures.h"
#include "programs/vat/bill_reports.h"
#include "programs/vat/bill_scan.h"
#include "programs/vat/dealer_list.h"
#include "programs/vat/register_grid.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

enum class PartOneRegister { Earlier, Later };  // `vat08new`, `vat08new1`

struct PartOneChoice {
  std::string from, to;  // yyyymmdd
  // The earlier register has two choices: anything but VatDealers is
  // "Other Than Vat Dealers".
  DealerChoice dealers = DealerChoice::VatDealers;
  std::optional<std::string> branch{};  // Branch Wise: the branch's code
  bool printSchedule = false;         // the commodity columns and rows
  std::optional<std::string> party{};   // Party Wise (the later register): the account's code
};

// A register computed: its grid, how it is written, and the run's outcome
// (bills listed, columns, VAT at rates without a column).
struct RegisterRun {
  Grid grid;
  GridPrint print;
  BillRun run;
};

RegisterRun partOneRegister(Session& session, PartOneRegister which, const PartOneChoice& choice);

// Computes and writes the register into `x` (the caller writes the workbook
// with xmlshow) and leaves the period in the company's globals.
BillRun printPartOneRegister(Session& session, report::xmlobj& x, PartOneRegister which, const PartOneChoice& choice,
                             long lastRow = report::kLastRow);

// --- shared with the tax-type-wise sales register ---

// The second heading line of the VAT 08 Part I registers for a choice.
std::string dealerHeading(DealerChoice choice);

// Whether a sales bill's party is in the register's party set: with a
// chosen party that account alone; otherwise an account of the master
// whose own TIN (`rstno`) is not blank for VatDealers, blank for
// OtherThanVatDealers, any for All. The cash sales account counts by its
// own TIN, whatever TIN its bills carry.
bool inPartySet(const DealerParty* party, const Bill& bill, DealerChoice choice,
                const std::optional<std::string>& chosen);

// The buyer shown: the bill's own name and TIN on a bill of the cash sales
// account (type 11) that carries a name, else the account's name and TIN.
struct Buyer {
  std::string name, tin;
};
Buyer buyerOf(const DealerParty* party, const Bill& bill);

// The debit and credit adjustments of each bill's header (`dramt1`,
// `cramt1`), which the bill scan does not keep, read by record number.
struct Adjustments {
  Amount debit, credit;
};
std::vector<Adjustments> salesAdjustments(Session& session, const std::vector<const Bill*>& bills);

// The bill number of these registers: the series rule of the bill-wise
// reports (seriesBillNo), except that a bill whose book is missing from
// the book master shows "/" and the number's last five characters.
std::string registerBillNo(const Bill& bill, bool bookKnown);
// The codes of the book master (trimmed).
std::unordered_set<std::string> bookCodes(Session& session);

// DISCOUNT and OTHER of a sales bill in these registers.
Amount salesDiscount(const Bill& bill);
Amount salesOther(const Bill& bill, const Adjustments& adjustments);

}  // namespace orv::programs::vat
