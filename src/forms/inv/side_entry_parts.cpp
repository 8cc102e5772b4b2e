#include "forms/inv/side_entry_parts.h"

#include "engine/text.h"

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

Amount amountOf(const controls::txt* t) { return Amount::parse(boxText(t)).value_or(Amount()); }
Decimal decimalOf(const controls::txt* t) { return Decimal::parse(boxText(t)).value_or(Decimal()); }
std::int64_t wholeOf(const controls::txt* t) {
  const Decimal d = decimalOf(t).rounded(0);
  return d.scale() == 0 ? d.units() : static_cast<std::int64_t>(d.toNumber());
}

void showAmount(controls::txt* t, const Amount& a) { t->setText(QString::fromStdString(a.text())); }

void showDecimal(controls::txt* t, const Decimal& d, int decimals) {
  const Decimal shown = d.rounded(decimals);
  std::string text = shown.text();
  if (shown.scale() < decimals) {
    if (text.find('.') == std::string::npos) text += ".";
    text.append(static_cast<std::size_t>(decimals - shown.scale()), '0');
  }
  t->setText(QString::fromStdString(text));
}

}  // namespace orv::forms::inv::side_entry
