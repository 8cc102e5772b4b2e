/*
 * Lets the user pick a demat account and passes it to the share document browser, both directly
 * and through the shell's menu state. A choice writes the account's code to menu.bkcode21;
 * proceed() adds the document type and the stock sign, then runs s_inv modally while this dialog
 * stays open for the next account. The type is copied from the menu at construction, so each
 * browser opened from here gets the same one.
 */
#include "forms/shares/s_bkslc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "forms/masters/code_master_entry.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_inv.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::shares {

namespace pm = programs::masters;

s_bkslc::s_bkslc(Shell& shell) : shell_(shell), type_(shell.menu.bktyp.empty() ? "T" : shell.menu.bktyp) {
  setObjectName("s_bkslc");
  setWindowTitle("Demat A/c Selection");
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel("Select Demat A/C", this));
  cbodemat = new QComboBox(this);
  cbodemat->setObjectName("cbodemat");
  cbodemat->setMinimumWidth(260);
  std::vector<std::pair<std::string, std::string>> rows;
  pm::eachRow(pm::openMaster(shell.session, "smbook"),
              [&](const engine::Record& r) { rows.emplace_back(r.trimmed("name"), r.trimmed("code")); });
  // Pairs compare by name and then by code, so accounts that share a name are listed in order of
  // code.
  std::stable_sort(rows.begin(), rows.end());
  for (const auto& [name, code] : rows) cbodemat->addItem(QString::fromStdString(name), QString::fromStdString(code));
  // The first item added becomes current by itself, so it is cleared here to make the user choose.
  // The handler is connected only afterwards, which leaves menu.bkcode21 untouched by this.
  cbodemat->setCurrentIndex(-1);
  box->addWidget(cbodemat);
  auto* buttons = new QHBoxLayout;
  cmdcontinue = new controls::btn(this, "cmdcontinue", "&Continue");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdcontinue);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  cmdcontinue->setEnabled(false);
  connect(cbodemat, &QComboBox::currentIndexChanged, this, [this] {
    shell_.menu.bkcode21 = cbodemat->currentData().toString().toStdString();
    cmdcontinue->setEnabled(!shell_.menu.bkcode21.empty());
  });
  connect(cmdcontinue, &QPushButton::clicked, this, [this] { proceed(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  masters::enterMovesOn(this);
  cbodemat->setFocus();
}

void s_bkslc::proceed() {
  const std::string code = cbodemat->currentData().toString().toStdString();
  if (code.empty()) return;
  shell_.menu.bkcode21 = code;
  shell_.menu.bktyp = type_;
  // Type "O" gives -1 and the others 1, the fallback "T" included. The menu fields are set before
  // the browser is built, as its constructor receives the shell.
  shell_.menu.stockfactor21 = type_ == "O" ? -1 : 1;
  s_inv browser(shell_, code, type_);
  masters::runModal(shell_.session, browser);
  cbodemat->setFocus();
}

void opens_bkslc(Shell& shell) {
  s_bkslc screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::shares
