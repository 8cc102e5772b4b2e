#include "forms/masters/masacc.h"

#include <QFormLayout>
#include <QLayout>
#include <algorithm>

#include "forms/masters/masacc_list.h"
#include "forms/masters/masaccadd.h"
#include "forms/masters/master_log.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

namespace {

// The name of `code` in the master under `alias`; blank when none.
std::string nameIn(Session& session, const char* alias, const std::string& code) {
  std::string name;
  engine::Table* table = session.workspace().byAlias(alias);
  if (table == nullptr || code.empty()) return name;
  pm::withRow(*table, [&](const engine::Record& r) { return r.trimmed("code") == code; },
              [&](const engine::Record& r) { name = r.trimmed("name"); });
  return name;
}

const char* const kPanel[] = {"Account", "Short Name", "Schedule", "Address", "City", "District", "PIN",
                              "A/c Group", "Agent", "Transport", "Phone", "GSTIN", "Out Of State",
                              "Outstanding Method", "Treat Account As"};

}  // namespace

masacc::masacc(Shell& shell)
    : MasterListScreen(shell, {"masacc", "MASACC.SCX", "amas", "Account Master", "Account Master", "", "Name",
                               "300", 1}) {
  txtsearch = new controls::txt(this, "txtsearch");
  connect(txtsearch, &QLineEdit::textEdited, this, [this](const QString& t) { search(t.toStdString()); });
  layout()->addWidget(txtsearch);
  layout()->addWidget(new controls::lbl(this, "lblhint", "Doble Click or Enter to View Detail"));
  auto* panel = new QFormLayout;
  int n = 0;
  for (const char* label : kPanel) {
    auto* value = new controls::lbl(this, QString("lblvalue%1").arg(++n), "");
    panel->addRow(new controls::lbl(this, QString("lblpanel%1").arg(n), label), value);
    panel_.emplace_back(label, value);
  }
  static_cast<QBoxLayout*>(layout())->addLayout(panel);
  cmdlist = new controls::btn(this, "cmdlist", "Master List");
  cmdlog = new controls::btn(this, "cmdlog", "Log");
  layout()->addWidget(cmdlist);
  layout()->addWidget(cmdlog);
  connect(cmdlist, &QPushButton::clicked, this, [this] { masterList(); });
  connect(cmdlog, &QPushButton::clicked, this, [this] { showLog(); });
  refreshList();
}

std::vector<ListRow> masacc::query() {
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  std::vector<ListRow> rows;
  pm::eachRow(accounts, [&](const engine::Record& r) {
    ListRow row;
    row.name = r.trimmed("name");
    row.code = r.trimmed("code");
    row.cells = {row.name};
    rows.push_back(std::move(row));
  });
  std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.name < b.name; });
  return rows;
}

void masacc::search(const std::string& text) {
  // The typed text is compared as a value with each name (names are stored
  // in capitals).
  const std::string wanted = pm::trimmed(QString::fromStdString(text).toUpper().toStdString());
  if (wanted.empty()) return;
  for (int i = 0; i < rowCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].name.compare(0, wanted.size(), wanted) == 0) {
      selectRow(i);
      return;
    }
}

std::string masacc::panelValue(const std::string& label) const {
  for (const auto& [name, value] : panel_)
    if (name == label) return value->text().toStdString();
  return {};
}

void masacc::rowChanged() {
  const ListRow* row = currentRow();
  for (auto& p : panel_) p.second->setText("");
  if (row == nullptr) return;
  // An account shown with no type is given the first type.
  const int type = pm::settleAccountType(shell_.session, row->code);
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  pm::withRow(accounts, [&](const engine::Record& r) { return r.trimmed("code") == row->code; },
              [&](const engine::Record& r) {
                auto set = [&](const std::string& label, const std::string& value) {
                  for (auto& p : panel_)
                    if (p.first == label) p.second->setText(QString::fromStdString(value));
                };
                set("Account", r.trimmed("name"));
                set("Short Name", r.trimmed("shrtnm"));
                set("Schedule", nameIn(shell_.session, "sch", r.trimmed("f_msch")));
                set("Address", r.trimmed("add1") + " " + r.trimmed("add2") + " " + r.trimmed("add3"));
                set("City", r.trimmed("city"));
                set("District", r.trimmed("disct"));
                set("PIN", r.trimmed("pin"));
                set("A/c Group", nameIn(shell_.session, "agm", r.trimmed("f_magm")));
                set("Agent", nameIn(shell_.session, "agt", r.trimmed("f_magt")));
                set("Transport", nameIn(shell_.session, "tpt", r.trimmed("f_mtpt")));
                set("Phone", r.trimmed("phone1") + " " + r.trimmed("phone2"));
                set("GSTIN", r.trimmed("gstin"));
                set("Out Of State", r.logical("outofstat") ? "Yes" : "No");
                set("Outstanding Method", r.logical("outvw") ? "Bill-To-Bill" : "Fifo");
                const auto& types = shell_.company.actypes;
                if (type >= 1 && type <= static_cast<int>(types.size()))
                  set("Treat Account As", types[static_cast<std::size_t>(type - 1)]);
              });
}

bool masacc::allowEditOrDelete(const ListRow& row, bool deleting) {
  if (deleting || row.code.size() != 6 || row.code.compare(3, 3, "BBB") != 0) return true;
  shell_.session.ui().message("ACCOUNT BOOKS CAN'T EDIT", "ORV:Error", MsgIcon::Stop);
  return false;
}

void masacc::openEntry(bool, const std::string&) {
  masaccadd screen(shell_);
  runModal(shell_.session, screen);
  if (txtsearch) txtsearch->setFocus();
}

bool masacc::deleteRow(const ListRow& row) {
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  return pm::deleteGuarded(shell_.session, accounts, "code", row.code, pm::accountSearches(row.code));
}

void masacc::masterList() {
  masacc_list screen(shell_);
  runModal(shell_.session, screen);
}

void masacc::showLog() {
  const ListRow* row = currentRow();
  controls::masterHandover(shell_.session).code21 = row ? row->code : std::string();
  master_log screen(shell_, "amas", row ? row->code : std::string());
  runModal(shell_.session, screen);
}

void openmasacc(Shell& shell) {
  masacc screen(shell);
  screen.exec();
}

}  // namespace orv::forms::masters
