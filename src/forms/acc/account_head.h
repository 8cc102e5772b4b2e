#pragma once
// The head the account settings windows share: the account's name and city
// on two rows of a grid, shown only (no focus, not editable).
#include <QGridLayout>
#include <QWidget>

#include "controls/lbl.h"
#include "controls/txt.h"

namespace orv::forms::acc {

inline void addAccountHead(QWidget* parent, QGridLayout* grid, controls::txt*& name, controls::txt*& city) {
  grid->addWidget(new controls::lbl(parent, "lblname", "Account"), 0, 0);
  name = new controls::txt(parent, "txtname");
  grid->addWidget(name, 0, 1);
  grid->addWidget(new controls::lbl(parent, "lblcity", "City"), 1, 0);
  city = new controls::txt(parent, "txtcity");
  grid->addWidget(city, 1, 1);
  for (controls::txt* t : {name, city}) {
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setMinimumWidth(300);
  }
}

}  // namespace orv::forms::acc
