#pragma once
// What the fills of sales-side documents and of notes to parties share: the
// rows they read (a master or document row that may be missing), the item
// row writer and the tax summary, whose sums are taken per tax category
// from the document's tax-category rows and written one row per category.
#include <string>
#include <string_view>
#include <utility>
#include <optional>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "report/xlobj.h"

namespace orv::programs::print::fill {

// One master or document row, or none: every getter of a missing row gives
// an empty text or a zero, so a fill goes on past a master that is gone.
class Row {
 public:
  Row() = default;
  explicit Row(engine::Record r) : r_(std::move(r)) {}
  explicit operator bool() const { return r_.has_value(); }
  // The stored text without its trailing blanks (leading blanks, which a
  // description row may use to indent, are kept).
  std::string text(std::string_view f) const;
  std::string trimmed(std::string_view f) const { return r_ ? r_->trimmed(f) : std::string(); }
  double number(std::string_view f) const { return r_ ? r_->number(f) : 0.0; }
  bool logical(std::string_view f) const { return r_ ? r_->logical(f) : false; }
  std::string date(std::string_view f) const { return r_ ? r_->date(f) : std::string(); }
  // A money field through its stored decimal text (zero for a missing row).
  Amount amount(std::string_view f) const { return r_ ? Amount::ofStored(r_->text(f)) : Amount(); }
  // The stored text at its full width, trailing blanks included.
  std::string r_text_full(std::string_view f) const;

 private:
  std::optional<engine::Record> r_;
};

engine::Table* tableOf(Session& s, std::string_view alias);
// The first visible row of `alias` whose `field` is `value` (none for a
// blank value or a table that is not open).
Row lookup(Session& s, std::string_view alias, std::string_view value, std::string_view field = "code");
// Every visible row of `t` whose `field` is `value`, in stored order.
std::vector<Row> rowsOf(engine::Table* t, std::string_view field, std::string_view value);
std::vector<Row> rowsOf(Session& s, std::string_view alias, std::string_view field, std::string_view value);

// Where the company and the recipient of a GST document are: the company's
// state by the first two digits of its GSTIN; the recipient's by its
// account's state (not for a cash account, type 11, which stands for
// walk-in buyers), else by the first two digits of `gstin`, else the
// company's (a recipient with neither is supplied where the company is).
struct GstPlaces {
  Row company;  // state master rows (name, tincode), or none
  Row party;
};
GstPlaces gstPlaces(Session& s, std::string_view companyGstin, const Row& account, std::string_view gstin);
// Writes COMPCITY, CSTATE, CSTCODE, PSTATE, PSTCODE, POS ("MAHARASHTRA (27)")
// and RCM ("No": a dealer's supply of goods is not under reverse charge),
// each only where the template defines it, so a firm's own template works.
void writeGstPlaces(report::xlobj& x, const std::string& compcity, const GstPlaces& places);

// The cells of one item row, by column letter, written in this order.
using RowCells = std::vector<std::pair<std::string, engine::Value>>;
void writeRow(report::xlobj& x, long row, const RowCells& cells);

// One tax category's sums of a document.
struct CategorySum {
  std::string code, name;
  bool free = false;  // code beginning "F": tax free, its tax printed blank
  Amount taxable, tax, sgst, cgst, igst;
  double rate = 0;    // the category's whole rate, per cent (as the master stores it)
};

// The sums of the document's tax-category rows (`taxesAlias` rows of `unq`,
// in stored order) by category: `firstRowExtra` joins the taxable value of
// the first row only; a row whose category has no master row adds nothing.
// The categories whose taxable sum is not zero, in order of category name.
std::vector<CategorySum> categorySums(Session& s, std::string_view taxesAlias, std::string_view unq,
                                      Amount firstRowExtra);

struct SummaryColumns {
  bool split = true;   // U, V, W: SGST, CGST, IGST
  bool rates = false;  // AN, AO, AP: the SGST, CGST and IGST rates
};
// Writes one row per category from `firstRow`: R the name, S the taxable
// sum, T the tax (a blank for a tax-free category) and the columns asked
// for. Returns the row after the last one written.
long writeTaxSummary(report::xlobj& x, long firstRow, const std::vector<CategorySum>& sums,
                     SummaryColumns columns);

}  // namespace orv::programs::print::fill
