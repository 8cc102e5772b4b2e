/*
 * Gives the side entry screens their common building blocks: number boxes, conversions between box
 * text and exact figures, and ready-made form rows. The row helpers share an EntryGrid, whose two
 * counters say where the next row goes, so the order of the calls is the order on the screen. New
 * widgets get the page as parent, which owns them.
 */
#include "forms/inv/side_entry_parts.h"

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/acc/account_lists.h"

namespace orv::forms::inv::side_entry {

namespace {
std::string boxText(const controls::txt* t) { return std::string(engine::trim(t->text().toStdString())); }
}  // namespace

controls::txt* numberBox(QWidget* parent, const char* name, int digits, int decimals) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Number);
  t->setDecimals(decimals);
  t->setIntegerDigits(digits);
  t->setAlignment(Qt::AlignRight);
  t->setMaximumWidth(130);
  return t;
}

controls::txt* shownNumber(QWidget* parent, const char* name) {
  auto* t = new controls::txt(parent, name, controls::txt::Kind::Number);
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::NoFocus);
  t->setAlignment(Qt::AlignRight);
  t->setMaximumWidth(130);
  return t;
}

// Blank and unreadable text both give zero, so a caller cannot tell them from a typed 0.
Amount amountOf(const controls::txt* t) { return Amount::parse(boxText(t)).value_or(Amount()); }
Decimal decimalOf(const controls::txt* t) { return Decimal::parse(boxText(t)).value_or(Decimal()); }
std::int64_t wholeOf(const controls::txt* t) {
  // "12.6" gives 13. At scale 0 the units are the whole number itself and are returned exactly;
  // any other scale goes through a floating-point number.
  const Decimal d = decimalOf(t).rounded(0);
  return d.scale() == 0 ? d.units() : static_cast<std::int64_t>(d.toNumber());
}

void showAmount(controls::txt* t, const Amount& a) { t->setText(QString::fromStdString(a.text())); }

void showDecimal(controls::txt* t, const Decimal& d, int decimals) {
  const Decimal shown = d.rounded(decimals);
  std::string text = shown.text();
  // Pads with zeros where the figure has fewer decimals than asked for. With two decimals, 12.5
  // has scale 1 and gains one zero, "12.50"; 12 gains the point and two zeros, "12.00".
  if (shown.scale() < decimals) {
    if (text.find('.') == std::string::npos) text += ".";
    text.append(static_cast<std::size_t>(decimals - shown.scale()), '0');
  }
  t->setText(QString::fromStdString(text));
}

// Creating the grid with the page as parent installs it as the page's layout, so the page must not
// have one already.
EntryGrid::EntryGrid(QWidget* p) : page(p), grid(new QGridLayout(p)) {}

void EntryGrid::label(const char* name, const char* caption, int atRow, int column) {
  grid->addWidget(new controls::lbl(page, name, caption), atRow, column);
}

void EntryGrid::wide(const char* name, const char* caption, QWidget* box) {
  label(name, caption, row, 0);
  grid->addWidget(box, row, 1, 1, 3);
  ++row;
}

// Counts its rows apart from `row`, so the figures stack up beside the form however many rows that
// has.
void EntryGrid::figure(const char* name, const char* caption, QWidget* box) {
  label(name, caption, figureRow, 4);
  grid->addWidget(box, figureRow, 5);
  ++figureRow;
}

// The new boxes are handed back through the reference parameters.
void addSerialAndDate(EntryGrid& form, controls::txt*& slno, controls::txt*& date) {
  form.label("lblslno", "Serial No.", form.row, 0);
  slno = numberBox(form.page, "txtslno", 7, 0);
  form.grid->addWidget(slno, form.row, 1);
  form.label("lbldate", "Date", form.row, 2);
  date = new controls::txt(form.page, "txtdate", controls::txt::Kind::Date);
  date->setMaximumWidth(110);
  form.grid->addWidget(date, form.row, 3);
  ++form.row;
}

controls::dropdownlst* accountList(QWidget* page, const char* name, const char* alias) {
  auto* l = new controls::dropdownlst(page, name);
  // Copied into a string because `source` runs later, when the caller's pointer may no longer be
  // valid.
  const std::string cursor = alias;
  l->source = [cursor](Session& s) { return acc::accountsByName(s, "", false, cursor.c_str()); };
  l->ialias = alias;
  l->cols = 3;
  l->colwidth = "220,150,100";
  l->setMinimumWidth(300);
  return l;
}

// The controls in `vehicles` must exist before this call, which only places them.
void addVehicleRows(EntryGrid& form, VehicleChoice& vehicles) {
  form.wide("lblmake", "Make", vehicles.make);
  form.wide("lblmodel", "Modal", vehicles.model);
  form.label("lblpdi", "PDI", form.row, 0);
  form.grid->addWidget(vehicles.vehicle, form.row, 1);
  form.grid->addWidget(vehicles.pdiline, form.row, 2, 1, 2);
  ++form.row;
}

void addCustomerRows(EntryGrid& form, controls::txt*& name, controls::txt*& address, controls::txt*& city) {
  form.label("lblcustomer", "Customer", form.row, 0);
  name = new controls::txt(form.page, "txtpname");
  name->setMaxLength(30);
  address = new controls::txt(form.page, "txtpadd1");
  address->setMaxLength(30);
  city = new controls::txt(form.page, "txtpcity");
  city->setMaxLength(20);
  // One caption serves three rows, so the boxes go at offsets 0, 1 and 2 and the counter moves on
  // by three at the end.
  form.grid->addWidget(name, form.row, 1, 1, 3);
  form.grid->addWidget(address, form.row + 1, 1, 1, 3);
  form.grid->addWidget(city, form.row + 2, 1, 1, 3);
  form.row += 3;
}

}  // namespace orv::forms::inv::side_entry
