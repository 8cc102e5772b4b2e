#pragma once
// The dealer-wise VAT annexures and the per-category summaries of the VAT
// return: VAT 07-A (purchases by selling dealer), VAT 07 NEW (its bill by
// bill variant with the goods' schedules), VAT 07-A of 14-7-2014, VAT 08 A
// (sales by buyer), and the VAT 07 and VAT 08 summaries (one line per tax
// category). Each report is computed from the bill scan (bill_scan.h) into
// plain figures, then written through the report writer; none writes a
// company table.
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/vat/bill_scan.h"
#include "programs/vat/dealer_list.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

// The buyers of the sales reports: those with a TIN (the bill's own TIN for
// the cash sales account, the party's `rstno` otherwise), those without
// one, or all.
enum class DealerChoice { VatDealers = 1, OtherThanVatDealers = 2, All = 3 };

// What a run left out on the way, for the message after it.
struct RunNotes {
  long zeroValueBills = 0;   // bills with VAT but a counted value of zero: not listed
  Amount zeroValueVat;       // their VAT
  long labourBills = 0;      // bills whose labour and freight amount found no category
  Amount labourAmount;       // that amount
};
// "" when nothing was left out.
std::string runNotesText(const RunNotes& notes);

// --- dealer-wise annexures ---

struct DealerAnnexure {
  std::vector<DealerRow> rows;  // one per dealer, in dealer text order
  Amount value, vat;            // the sums of the rows
  RunNotes notes;
};

struct Vat07aChoice {
  std::string from, to;  // yyyymmdd
  GoodsKind goods = GoodsKind::OtherThanCapital;  // OtherThanCapital or Capital
  PurchaseType type = PurchaseType::WithinState;
  std::optional<std::string> branch{};  // Branch Wise: the branch's code
  bool includeExempted = true;
};
DealerAnnexure vat07a(Session& session, const Vat07aChoice& choice);

struct Vat07a140714Choice {
  std::string from, to;
  GoodsKind goods = GoodsKind::All;
  PurchaseType type = PurchaseType::WithinState;
  InputCredit credit = InputCredit::Allowed;
  std::optional<std::string> branch{};
  bool includeExempted = true;
};
DealerAnnexure vat07a140714(Session& session, const Vat07a140714Choice& choice);

struct Vat08aChoice {
  std::string from, to;
  DealerChoice dealers = DealerChoice::VatDealers;
  std::optional<std::string> branch{};
  bool includeExempted = true;
};
// Reads VATONLBR from the company's settings.
DealerAnnexure vat08a(Session& session, const Vat08aChoice& choice);

// --- VAT 07 NEW: bill by bill ---

struct Schedule {
  std::string name, number;  // the group's `schname`, `schno`
};

// The schedule groups of the bills `unqs` names, from their lines in
// `linesAlias` (`tpurl` or `twsll`): per bill, its products' groups known
// to the group master, in group code order, each once.
std::unordered_map<std::string, std::vector<Schedule>> billSchedules(Session& session,
                                                                     const std::set<std::string>& unqs,
                                                                     const char* linesAlias = "tpurl");

struct Vat07NewBill {
  std::string unq, bn, date;  // bn trimmed; date yyyymmdd
  DealerKey supplier;
  std::vector<Schedule> schedules;  // the bill's groups by group code (Print Schedule No only)
  Amount gross, vat, billamt;
};

struct Vat07New {
  std::vector<Vat07NewBill> bills;  // in date order, a date's bills in the table's order
  Amount gross, vat, billamt;
};

struct Vat07NewChoice {
  std::string from, to;
  GoodsKind goods = GoodsKind::OtherThanCapital;
  PurchaseType type = PurchaseType::WithinState;
  std::optional<std::string> branch{};
  bool printSchedule = false;
};
Vat07New vat07new(Session& session, const Vat07NewChoice& choice);

// --- the per-category summaries ---

struct CategoryLine {
  std::string name;  // the category's name
  Amount value, vat, addLess;
  Amount trading() const { return value + addLess; }
};

struct CategorySummary {
  std::vector<CategoryLine> lines;  // categories with a value or VAT, by name
  Amount value, vat, addLess;       // the sums of the lines
  bool addLessColumns = false;      // VAT 07 summary with OPURSEPPST off
  RunNotes notes;
};

struct Vat07SummaryChoice {
  std::string from, to;
  GoodsKind goods = GoodsKind::OtherThanCapital;
};
// Reads OPURSEPPST from the company's settings.
CategorySummary vat07Summary(Session& session, const Vat07SummaryChoice& choice);

struct Vat08SummaryChoice {
  std::string from, to;
  DealerChoice dealers = DealerChoice::VatDealers;
  std::optional<std::string> branch{};
  std::optional<std::string> book{};  // Book Wise: the book's code
};
// Reads VATONLBR from the company's settings.
CategorySummary vat08Summary(Session& session, const Vat08SummaryChoice& choice);

// --- printing: each fills `x` (the caller writes it with xmlshow) and
// leaves the period in the company's globals ---

DealerAnnexure printVat07a(Session& session, report::xmlobj& x, const Vat07aChoice& choice,
    long lastRow = report::kLastRow);
DealerAnnexure printVat07a140714(Session& session, report::xmlobj& x, const Vat07a140714Choice& choice,
    long lastRow = report::kLastRow);
DealerAnnexure printVat08a(Session& session, report::xmlobj& x, const Vat08aChoice& choice,
    long lastRow = report::kLastRow);
Vat07New printVat07new(Session& session, report::xmlobj& x, const Vat07NewChoice& choice,
    long lastRow = report::kLastRow);
CategorySummary printVat07Summary(Session& session, report::xmlobj& x, const Vat07SummaryChoice& choice,
    long lastRow = report::kLastRow);
CategorySummary printVat08Summary(Session& session, report::xmlobj& x, const Vat08SummaryChoice& choice,
    long lastRow = report::kLastRow);

// The sales books of the VAT 08 summary's Book Wise list: code and name of
// every book whose code begins with S, by name.
std::vector<std::pair<std::string, std::string>> salesBookList(Session& session);

}  // namespace orv::programs::vat
