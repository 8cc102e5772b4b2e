/*
 * Builds the cursors and small Qt parts from which the godown memo and line screens are put
 * together. The cursor functions copy parties, products, packs or holdings into new cursors whose
 * key field is named code, and listOf points a drop-down's codevalue at that same field.
 * chosenLine turns the chosen code back into a holding. Nothing is kept between calls, but the
 * product and pack readers move the shared workspace tables they walk.
 */
#include "forms/inv/gdwn_lists.h"

#include <algorithm>
#include <utility>

#include "controls/lbl.h"
#include "engine/text.h"

namespace orv::forms::inv::gdwn_lists {

namespace ps = programs::stock;

std::unique_ptr<engine::Cursor> partyCursor(Session& session, bool withAddress) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 90, 0}, {"code", 'C', 6, 0}});
  for (const ps::GodownStorageParty& p : ps::godownParties(session))
    out->appendRecord({{"name", p.name + "  " + (withAddress ? p.add1 + "  " : std::string()) + p.city},
                       {"code", p.code}});
  return out;
}

std::unique_ptr<engine::Cursor> productCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 60, 0}, {"code", 'C', 6, 0}});
  // Without a prd table in the workspace the list comes back empty. The walk changes the order of
  // the shared table and leaves it at end of file.
  if (engine::Table* prd = session.workspace().byAlias("prd")) {
    std::vector<std::pair<std::string, std::string>> rows;
    prd->setOrder("");
    for (prd->goTop(); !prd->eof(); prd->skip()) rows.emplace_back(prd->trimmed("name"), prd->trimmed("code"));
    // Pairs compare by name first and then by code, so two products of the same name stand in code
    // order.
    std::stable_sort(rows.begin(), rows.end());
    for (const auto& [name, code] : rows) out->appendRecord({{"name", name}, {"code", code}});
  }
  return out;
}

std::unique_ptr<engine::Cursor> packCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 40, 0}, {"rate", 'C', 14, 0}, {"code", 'C', 6, 0}});
  if (engine::Table* pack = session.workspace().byAlias("mpack")) {
    pack->setOrder("");
    for (pack->goTop(); !pack->eof(); pack->skip())
      out->appendRecord({{"name", pack->trimmed("name")},
                         {"rate", Decimal::ofStored(pack->text("rate")).rounded(2).text()},
                         {"code", pack->trimmed("code")}});
  }
  return out;
}

std::unique_ptr<engine::Cursor> lineCursor(const std::vector<std::string>& texts,
                                           const std::vector<ps::GodownHolding>& rows) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"line", 'C', 200, 0}, {"code", 'C', 9, 0}});
  // Text i belongs to holding i, so both vectors must be in the same order; the loop ends with the
  // shorter one.
  for (std::size_t i = 0; i < rows.size() && i < texts.size(); ++i)
    out->appendRecord({{"line", texts[i]}, {"code", rows[i].eunq}});
  return out;
}

const std::vector<std::string> kLineHeadings = {"Challan No.", "Item", "Qty", "Weight", "Stamp", "For Party"};
const char* const kLineWidths = "80,300,100,100,100,300";

std::string threeDecimals(const Decimal& value, std::size_t width) {
  const Decimal shown = value.rounded(3);
  std::string text = shown.text();
  // Zeros fill up to three decimals: 12.5 with scale 1 gains two and becomes 12.500, while 7 with
  // scale 0 first gets its point and becomes 7.000.
  if (shown.scale() < 3) {
    if (text.find('.') == std::string::npos) text += ".";
    text.append(static_cast<std::size_t>(3 - shown.scale()), '0');
  }
  // Text already wider than the width is returned uncut; 12.500 in width 12 gets six leading
  // blanks.
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The cells are matched to kLineHeadings and kLineWidths by position, so a change in one needs the
// same change in the other two.
std::vector<std::vector<std::string>> lineRows(const std::vector<ps::GodownStorageLine>& lines) {
  std::vector<std::vector<std::string>> rows;
  for (const ps::GodownStorageLine& l : lines)
    rows.push_back({l.challan, l.productName, threeDecimals(l.qty, 12), threeDecimals(l.weight, 12), l.stamp,
                    l.ownerName});
  return rows;
}

void listOf(controls::dropdownlst* list, const char* alias, const char* order, int width) {
  list->ialias = alias;
  list->iorder = order;
  list->codevalue = "code";
  list->cols = 1;
  list->colwidth = std::to_string(width);
  list->setMinimumWidth(width);
}

controls::txt* readOnlyBox(QWidget* parent, const char* name, int bytes) {
  auto* box = new controls::txt(parent, name);
  box->setMaxLength(bytes);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

controls::txt* textBox(QWidget* parent, const char* name, int bytes, int width) {
  auto* box = new controls::txt(parent, name);
  box->setMaxLength(bytes);
  box->setMinimumWidth(width);
  return box;
}

QGridLayout* captionedGrid(QWidget* parent, std::initializer_list<CaptionedBox> rows) {
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& [name, caption, box] : rows) {
    grid->addWidget(new controls::lbl(parent, name, caption), row, 0);
    grid->addWidget(box, row++, 1);
  }
  grid->setColumnStretch(1, 1);
  return grid;
}

QHBoxLayout* buttonRow(std::initializer_list<controls::btn*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (controls::btn* b : buttons) {
    b->setAutoDefault(true);
    row->addWidget(b);
  }
  return row;
}

const ps::GodownHolding* chosenLine(controls::dropdownlst* list, const std::vector<ps::GodownHolding>& rows) {
  std::string code(engine::trim(list->seleval()));
  // With nothing chosen the first holding is taken, while a code that matches no holding gives
  // null. The result points into rows and is valid until that vector changes.
  if (code.empty() && !rows.empty()) code = rows.front().eunq;
  for (const ps::GodownHolding& h : rows)
    if (h.eunq == code) return &h;
  return nullptr;
}

}  // namespace orv::forms::inv::gdwn_lists
