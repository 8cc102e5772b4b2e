#pragma once
// Two purchase lists of the VAT centre: the VAT 07-A tax-wise party
// summary (`vat07a_taxwise`: within-state purchases per party account,
// split into tax-paid, exempted and the 5, 14 and 15 % purchases and VAT)
// and the C form request list (`vatcformrequestform`: the bills of
// out-of-state suppliers chosen by the tax categories they bought or by
// the bills' debit account). Each is computed into a grid, then written;
// nothing is written to the company's tables.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/vat/bill_reports.h"
#include "programs/vat/register_grid.h"
#include "programs/vat/sales_registers.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

// --- VAT 07-A tax-wise ---

// One row per party account, the accounts in the order of their name,
// city and code (two accounts of one name and city are two rows, never
// interleaved by their bills' dates); 16 columns when the master has a
// 15 % category, else 14. VAT at rates without a column is in `run`.
RegisterRun vat07aTaxWise(Session& session, const std::string& from, const std::string& to);
BillRun printVat07aTaxWise(Session& session, report::xmlobj& x, const std::string& from, const std::string& to,
                           long lastRow = report::kLastRow);

// --- C form request list ---

struct CFormChoice {
  std::string from, to;  // yyyymmdd
  bool byCategory = true;  // "Select Tax Category"
  bool byAccount = false;  // "Select Debit A/c"
  std::vector<std::string> categories;  // the ticked categories' codes
  std::string account;                  // the chosen debit account's code
};

enum class CFormRefusal { None, NoWay, NoCategory, NoTransaction };
// The refusal's message and title ("" for None).
std::string cformRefusalText(CFormRefusal refusal);
std::string cformRefusalTitle(CFormRefusal refusal);

struct CFormList {
  CFormRefusal refusal = CFormRefusal::None;
  RegisterRun reg;  // empty when refused
};

// By category: the suppliers are the accounts standing as party on a
// purchase-side line of a ticked category (any book or date), their bills
// every bill of theirs; by account: the bills whose debit account is the
// chosen one. Listed: dated in the range, of a book beginning P0 to P4,
// from an out-of-state account; by the supplier's bill date, then number.
CFormList cformList(Session& session, const CFormChoice& choice);
// Refusals show their message and write nothing; the caller writes the
// workbook only when `refusal` is None.
CFormList printCFormList(Session& session, report::xmlobj& x, const CFormChoice& choice,
                         long lastRow = report::kLastRow);

}  // namespace orv::programs::vat
