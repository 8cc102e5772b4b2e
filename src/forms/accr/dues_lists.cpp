/*
 * Builds the lists and amount boxes from which the dues screens are put together. A list is made
 * with its headings, and its rows are gathered in a cursor of text columns, which is then handed
 * over whole. Nothing is kept here between calls.
 */
#include "forms/accr/dues_lists.h"

#include <cstdio>

namespace orv::forms::accr::dues_lists {

using engine::Field;
using engine::Value;

// An amount as the lists show it: two decimals (0.00 for zero), right
// aligned in `width`.
std::string shown(const Amount& a, int width) {
  std::string t = a.text();
  // Text already as wide as `width` is kept whole, and the check also stops the unsigned
  // subtraction wrapping. "1500.00" in 12 places gets five leading spaces.
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<std::size_t>(width) - t.size(), ' ');
  return t;
}

std::string days(int d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", d);
  return buf;
}

controls::clist* titledList(QWidget* parent, const char* name, const std::string& title, int columns,
                            const std::string& widths, const std::string& headings) {
  auto* l = new controls::clist(parent, name);
  l->title = title;
  l->setColnos(columns);
  l->setColwdth(widths);
  l->setColhdng(headings);
  return l;
}

// A cursor of text columns for a list.
engine::Cursor textRows(int columns, const char* name) {
  std::vector<Field> fields;
  // Columns are named c1, c2 and so on, the names `append` writes to, so both loops must number
  // alike.
  for (int i = 1; i <= columns; ++i) fields.push_back({"c" + std::to_string(i), 'C', 60, 0});
  return engine::Cursor(fields, name);
}

void fill(controls::clist* list, engine::Cursor& rows) {
  rows.goTop();
  list->list1->setRows(rows);
}

void append(engine::Cursor& rows, const std::vector<std::string>& texts) {
  std::vector<std::pair<std::string, Value>> r;
  for (std::size_t i = 0; i < texts.size(); ++i) r.emplace_back("c" + std::to_string(i + 1), Value(texts[i]));
  rows.appendRecord(r);
}

controls::txt* totalBox(QWidget* parent, const char* name) {
  auto* t = new controls::txt(parent, name);
  t->setReadOnly(true);
  t->setAlignment(Qt::AlignRight);
  t->setFocusPolicy(Qt::NoFocus);
  t->setMinimumWidth(90);
  t->setMaximumWidth(110);
  // Starts at zero, so the box is not blank before the first totals.
  t->setText(QString::fromStdString(Amount().text()));
  return t;
}


}  // namespace orv::forms::accr::dues_lists
