#pragma once
// The work list of the invoice print screen: one row per document of the
// book at the working branch, highest number first, with a tick per row,
// and the selections that tick rows (by number, by date, by agent, by
// transporter) and print the ticked ones. Ticks live in this list only, so
// seats printing the same book never disturb each other.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/print/invoice_fill.h"
#include "programs/print/invoice_print.h"

namespace orv::programs::print {

struct InvoiceListRow {
  std::string bn;      // the last seven characters of the number
  std::string date;    // dd/mm/yyyy
  std::string netamt;  // twelve wide, two decimals
  std::string name, city;
  bool tik = false;
  std::string unq, f_mas, f_magt, f_mtpt;
  std::string storedDate;  // yyyymmdd, for the date ranges
};

class InvoiceWorkList {
 public:
  // The documents of `bookCode` at `branchcode` in the family's header
  // table, by number descending, then date descending; none ticked.
  static InvoiceWorkList build(Session& session, const DocumentFamily& family,
                               const std::string& bookCode, const std::string& branchcode);

  // The name and city of each row from its party's account (`mas` by
  // f_mas), as the note print lists them; a row whose party has no account
  // row leaves the list.
  void takePartiesFromAccounts(Session& session);

  const std::vector<InvoiceListRow>& rows() const { return rows_; }
  // Toggles the tick of the row with that key.
  void toggle(const std::string& unq);
  void clearTicks();

  // "Select" of the number page: refuses with "Inv. No Upto cant be less
  // than Inv.No. From" (ORV:Error) and returns false when upto < from;
  // otherwise clears every tick and ticks, for each number of the range,
  // the first row whose number has that value (a blank number counts 0).
  bool selectByNumber(Session& session, long from, long upto);
  // "Select" of the date page (dates yyyymmdd, both days included).
  bool selectByDate(Session& session, const std::string& from, const std::string& upto);
  // "Select" of the agent or transporter page: dates as above, then "No
  // Agent/S.Man Selected" or "No Transport Selected" for an empty code;
  // ticks the rows of the range with that code and returns them (the
  // page's own list) through `selected`.
  bool selectByAgent(Session& session, const std::string& agent, const std::string& from,
                     const std::string& upto, std::vector<InvoiceListRow>& selected);
  bool selectByTransporter(Session& session, const std::string& transporter,
                           const std::string& from, const std::string& upto,
                           std::vector<InvoiceListRow>& selected);

  // The rows sorted by party name, then number and date descending.
  std::vector<InvoiceListRow> partyList() const;
  // The keys of the ticked rows in list order.
  std::vector<std::string> ticked() const;

 private:
  bool selectByCode(Session& session, const std::string& code, const char* field,
                    const char* refusal, const std::string& from, const std::string& upto,
                    std::vector<InvoiceListRow>& selected);
  std::vector<InvoiceListRow> rows_;
};

// "Print Selected": "No Invoice selected to print" (ORV:Error) when nothing
// is ticked; otherwise prints each ticked document in list order, a missing
// template stopping only that one. Returns the key of the last document
// printed, which becomes the screen's current document ("" when none).
// `mode` is print for the screen's button; show lets a caller see each copy.
std::string printSelected(Session& session, const InvoiceWorkList& list,
                          const InvoicePrintRequest& base, PrintMode mode = PrintMode::Print);

// The value of a document number as the number range reads it: its
// leading digits after blanks (0 for none).
long numberValue(const std::string& bn);

}  // namespace orv::programs::print
