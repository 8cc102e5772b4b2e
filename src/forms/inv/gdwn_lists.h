#pragma once
// The drop-down lists the godown storage screens share: the owner parties
// and godowns, the products and packs by name, and the issue lines a
// receipt or the stock at a godown is looked up by.
#include <QGridLayout>
#include <QHBoxLayout>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "engine/table.h"
#include "lib/session.h"
#include "programs/stock/godown_storage.h"

namespace orv::forms::inv::gdwn_lists {

// Accounts of a debtors' or creditors' schedule or of type 11 or 12, by
// name: "name  add1  city" (`withAddress`) or "name  city", and the code.
std::unique_ptr<engine::Cursor> partyCursor(Session& session, bool withAddress);
// Every product by name: name and code.
std::unique_ptr<engine::Cursor> productCursor(Session& session);
// Every pack in stored order: name, rate and code.
std::unique_ptr<engine::Cursor> packCursor(Session& session);
// Issue lines as rows of one text column (`line`) and the line key.
std::unique_ptr<engine::Cursor> lineCursor(const std::vector<std::string>& texts,
                                           const std::vector<programs::stock::GodownHolding>& rows);

// The memo's line list "Item Details": the headings, the widths and a row
// a line (challan, item, qty and weight with three decimals, stamp, owner).
extern const std::vector<std::string> kLineHeadings;
extern const char* const kLineWidths;
std::vector<std::vector<std::string>> lineRows(const std::vector<programs::stock::GodownStorageLine>& lines);
// `value` with three decimals, right-aligned in `width` characters.
std::string threeDecimals(const Decimal& value, std::size_t width);

// A one-column list over `alias`, shown and searched by `order`, `width` wide.
void listOf(controls::dropdownlst* list, const char* alias, const char* order, int width);
// A read-only box of `bytes` characters, skipped by Tab.
controls::txt* readOnlyBox(QWidget* parent, const char* name, int bytes);
// A text box of at most `bytes` characters.
controls::txt* textBox(QWidget* parent, const char* name, int bytes, int width);

// A line screen's form: a caption (label name, caption) and its box a row.
using CaptionedBox = std::tuple<const char*, const char*, QWidget*>;
QGridLayout* captionedGrid(QWidget* parent, std::initializer_list<CaptionedBox> rows);
// The buttons at the bottom right, each taking Enter.
QHBoxLayout* buttonRow(std::initializer_list<controls::btn*> buttons);

// The row of `rows` whose key `list` has chosen (a list just rebuilt
// stands on its first row); null when none.
const programs::stock::GodownHolding* chosenLine(controls::dropdownlst* list,
                                                 const std::vector<programs::stock::GodownHolding>& rows);

}  // namespace orv::forms::inv::gdwn_lists
