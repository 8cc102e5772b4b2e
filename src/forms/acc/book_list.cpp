#include "forms/acc/book_list.h"

#include "engine/table.h"
#include "lib/date.h"

namespace orv::forms::acc {

const std::vector<std::string>& bookColumns() {
  static const std::vector<std::string> columns = {"Date",     "V.No.",    "Account", "Address",
                                                   "City",     "Receipts", "Payments", "Balance"};
  return columns;
}

std::vector<std::vector<std::string>> bookLines(const programs::vouchers::BookListing& listing, bool clearingDate) {
  std::vector<std::vector<std::string>> out;
  out.reserve(listing.rows.size());
  for (std::size_t i = 0; i < listing.rows.size(); ++i) {
    const programs::vouchers::BookRow& r = listing.rows[i];
    const programs::vouchers::AccountFacts& a = listing.account(i);
    out.push_back({c8toc(clearingDate ? r.clearingDate : r.date), r.number == 0 ? "" : std::to_string(r.number),
                   a.name, a.address, a.city, r.amt.positive() ? r.amt.text() : "",
                   r.amt.negative() ? r.amt.magnitude().text() : "", r.bal.text()});
  }
  return out;
}

void fillList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
              const std::vector<std::vector<std::string>>& rows) {
  std::vector<engine::Field> fields;
  for (std::size_t i = 0; i < headings.size(); ++i) fields.push_back({"c" + std::to_string(i + 1), 'C', 60, 0});
  engine::Cursor cursor(fields);
  for (const auto& row : rows) {
    std::vector<std::pair<std::string, engine::Value>> values;
    for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i)
      values.emplace_back(fields[i].name, engine::Value(row[i]));
    cursor.appendRecord(values);
  }
  std::string joined;
  for (const auto& h : headings) joined += (joined.empty() ? "" : ",") + h;
  list->setColnos(static_cast<int>(headings.size()));
  list->setColwdth(widths);
  list->setColhdng(joined);
  list->list1->setRows(cursor);
  list->list1->setColumnWidths(widths);
}

}  // namespace orv::forms::acc
