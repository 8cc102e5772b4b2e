#pragma once
// The documents of the demo company: a month of sales invoices, purchase
// bills and challans, saved as the entry screens save them (header and
// lines) and totalled and posted by the same programs the screens call
// (`cmdcalc`, which hands invoices and bills to the posting), so that a new
// user finds figures in the ledger and the trial balance. The month opens
// with an opening-stock document of every product, entered through the
// document and line saves, so that the stock is there for a first sale.
#include <string>

#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::programs::accounts {

struct DemoDocuments {
  int invoices = 0, bills = 0, challans = 0;
  int conversions = 0;  // challans billed into an invoice by the conversion
  int cashSales = 0, cashPurchases = 0;  // cash memos of the sales and purchase books
  bool openingStock = false;  // the opening-stock document was saved with its lines
  int refusedLines = 0;  // lines or serial rows the line save refused
  int serialRows = 0;    // serial rows of the product kept per serial
  int notes = 0;              // credit and debit notes saved and posted
  std::string noteRefusal;    // why a note was not saved or posted
  int messages = 0;  // messages the programs showed (a refused posting)
  std::string firstMessage;
};

// Opens the company of the demo installation in `dir` (its first year of
// the company list) in `session`, as the company selection does.
data::CompanyGlobals& openDemoCompany(Session& session, const std::string& dir);

// Adds the documents to the demo installation in `dir` (built by
// data::buildDemo), dated in the first month of its year.
DemoDocuments postDemoDocuments(const std::string& dir);

}  // namespace orv::programs::accounts
