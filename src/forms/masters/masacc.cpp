/*
 * Shows the accounts as a searchable list beside a panel of the highlighted account's particulars.
 * The constructor takes the base screen's layout apart and rebuilds it around the list. A list row
 * holds just name and code, so rowChanged() looks the account up again by code and fills the panel
 * from the table. The panel is keyed by label text: a label in the two column arrays, in
 * rowChanged() and in a panelValue() call must be spelled alike, or the value does not appear.
 * Editing, printing and the log each run in a modal screen of their own.
 */
#include "forms/masters/masacc.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLayout>
#include <algorithm>

#include "forms/masters/masacc_list.h"
#include "forms/masters/masaccadd.h"
#include "forms/masters/master_log.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/kinds.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

namespace {

// The name of `code` in the master under `alias`; blank when none.
std::string nameIn(Session& session, const char* alias, const std::string& code) {
  // Stays blank if the work area is not found, the code is blank or no row matches. The blank code
  // is turned away before the scan, as it would match a row whose own code is blank.
  std::string name;
  engine::Table* table = session.workspace().byAlias(alias);
  if (table == nullptr || code.empty()) return name;
  pm::withRow(*table, [&](const engine::Record& r) { return r.trimmed("code") == code; },
              [&](const engine::Record& r) { name = r.trimmed("name"); });
  return name;
}

// The panel's rows in two columns; "Bank Address" is shown as "Address".
const char* const kPanelLeft[] = {"Account", "Short Name", "Schedule", "Address", "City", "District", "PIN",
                                  "A/c Group", "Agent", "Transport", "Hyp Mas", "Cr. Days", "Credit Limit",
                                  "Activate Limit", "Outstanding Method", "Rate of Int.", "Phone", "e-mail",
                                  "Station"};
const char* const kPanelRight[] = {"TIN", "CST", "Bank", "Bank Address", "Treat Account As", "Reference",
                                   "D.L.No", "KMS", "Out Of State", "Is Loan A/c", "Vat Dealer", "GSTIN",
                                   "GST Tax A/c", "Salary A/c", "Salary", "Leave With Pay", "Sunday Holiday",
                                   "Resigned", "Call Charge"};
// In the order of the stored numbers, which start at 1: `gstaxac` 1 is the first caption, 5 the
// last.
const char* const kGstKinds[] = {"Other", "SGST Tax A/c", "CGST Tax A/c", "IGST Tax A/c", "CESS on GST Tax A/c"};

}  // namespace

masacc::masacc(Shell& shell)
    : MasterListScreen(shell, {"masacc", "MASACC.SCX", "amas", "Account Master", "Account Master", "", "Name",
                               "300", 1}) {
  // The list with its search box on the left, the panel in two columns on
  // the right, the buttons under both.
  auto* box = static_cast<QBoxLayout*>(layout());
  // Taken out of the base's box so that it can go into the left column; removeWidget only ends the
  // layout's hold, the widget itself lives on.
  box->removeWidget(list);
  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  txtsearch = new controls::txt(this, "txtsearch");
  connect(txtsearch, &QLineEdit::textEdited, this, [this](const QString& t) { search(t.toStdString()); });
  left->addWidget(txtsearch);
  left->addWidget(new controls::lbl(this, "lblhint", "Doble Click or Enter to View Detail"));
  left->addWidget(list, 1);
  middle->addLayout(left, 2);
  // Counts on through both columns, so object names stay unique: the left column takes lblvalue1
  // to lblvalue19 and "TIN" becomes lblvalue20. The caption reuses the number its value has just
  // been given.
  int n = 0;
  const bool financiers = pm::carriesFinanciers(pm::businessTypeOf(shell.company.BUSSTYPE));
  for (const auto* column : {&kPanelLeft, &kPanelRight}) {
    auto* panel = new QFormLayout;
    panel->setVerticalSpacing(2);
    for (const char* label : *column) {
      auto* value = new controls::lbl(this, QString("lblvalue%1").arg(++n), "");
      const std::string shown = std::string(label) == "Bank Address" ? "Address" : label;
      auto* caption = new controls::lbl(this, QString("lblpanel%1").arg(n), QString::fromStdString(shown));
      panel->addRow(caption, value);
      // Hidden rather than left out: the row keeps its number and its place in `panel_`, and
      // rowChanged() fills it like the others.
      if (std::string(label) == "Hyp Mas") {
        caption->setVisible(financiers);
        value->setVisible(financiers);
      }
      // Stored under the array's label, not the shown caption; otherwise the two "Address" rows
      // would share a key and each would receive the other's text.
      panel_.emplace_back(label, value);
    }
    middle->addLayout(panel, 2);
  }
  box->insertLayout(1, middle, 1);
  cmdlist = new controls::btn(this, "cmdlist", "Master List");
  cmdlog = new controls::btn(this, "cmdlog", "Log");
  // Relies on the row of buttons being the last item of the box. Position 3 is filled before 4, so
  // "Master List" comes just before "Log", after the row's first three items.
  auto* buttons = static_cast<QBoxLayout*>(box->itemAt(box->count() - 1)->layout());
  buttons->insertWidget(3, cmdlist);
  buttons->insertWidget(4, cmdlog);
  connect(cmdlist, &QPushButton::clicked, this, [this] { masterList(); });
  connect(cmdlog, &QPushButton::clicked, this, [this] { showLog(); });
  // Tab as the screen reads: the search box, the list, the buttons left to right.
  {
    QWidget* chain[] = {txtsearch, list->list1, cmdadd, cmdedit, cmddel, cmdlist, cmdlog, cmdexit};
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  }
  // Last, when the panel and the search box exist. Virtual calls made from here reach this class's
  // own query() and rowChanged(), which they could not do from the base constructor.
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
  // search() takes the first match in row order, so this sort decides which account it lands on.
  std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.name < b.name; });
  return rows;
}

void masacc::search(const std::string& text) {
  // The typed text is compared as a value with each name (names are stored
  // in capitals).
  const std::string wanted = pm::trimmed(QString::fromStdString(text).toUpper().toStdString());
  // Without this an empty box would match the first name, since every name begins with nothing;
  // the highlight stays where it is.
  if (wanted.empty()) return;
  // With AJAY, RAJ and RAMESH listed, typing "ra" selects RAJ and "ram" moves on to RAMESH. A name
  // shorter than the typed text compares unequal, and when nothing matches the selection is left
  // alone.
  for (int i = 0; i < rowCount(); ++i)
    if (rows_[static_cast<std::size_t>(i)].name.compare(0, wanted.size(), wanted) == 0) {
      selectRow(i);
      return;
    }
}

std::string masacc::panelValue(const std::string& label) const {
  // Gives the text as shown, so a number comes back formatted and a logical as "Yes" or "No"; an
  // unknown label gives a blank.
  for (const auto& [name, value] : panel_)
    if (name == label) return value->text().toStdString();
  return {};
}

void masacc::rowChanged() {
  const ListRow* row = currentRow();
  // Cleared before anything else, so that no highlighted row, or an account no longer found,
  // leaves an empty panel and not the previous account's values.
  for (auto& p : panel_) p.second->setText("");
  if (row == nullptr) return;
  // Showing writes nothing: an account with no type yet is shown with the
  // first type, and keeps 0 until it is saved.
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  pm::withRow(accounts, [&](const engine::Record& r) { return r.trimmed("code") == row->code; },
              [&](const engine::Record& r) {
                auto set = [&](const std::string& label, const std::string& value) {
                  for (auto& p : panel_)
                    if (p.first == label) p.second->setText(QString::fromStdString(value));
                };
                auto yes = [&](const char* field) { return r.logical(field) ? "Yes" : "No"; };
                auto number = [&](const char* field) {
                  // Uses the decimals the table defines for the field: 1500 in a field of two
                  // decimals shows as 1500.00. The field must exist, as its index is used
                  // directly.
                  return QString::number(r.number(field), 'f', accounts.fields()[accounts.fieldIndex(field)].decimals)
                      .toStdString();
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
                set("Hyp Mas", nameIn(shell_.session, "hyp", r.trimmed("f_mhyp")));
                set("Cr. Days", number("crday"));
                set("Credit Limit", number("crlimit"));
                set("Activate Limit", yes("lmtvalid"));
                set("Outstanding Method", r.logical("outvw") ? "Bill-To-Bill" : "Fifo");
                set("Rate of Int.", number("intrate"));
                set("Phone", r.trimmed("phone1") + " " + r.trimmed("phone2"));
                set("e-mail", r.trimmed("email"));
                set("Station", r.trimmed("station"));
                set("TIN", r.trimmed("rstno"));
                set("CST", r.trimmed("cstno"));
                set("Bank", r.trimmed("bank"));
                set("Bank Address", r.trimmed("badd"));
                set("Reference", r.trimmed("con_prsn") + " " + r.trimmed("refphno") + " " + r.trimmed("refadd1") +
                                     " " + r.trimmed("refadd2"));
                set("D.L.No", r.trimmed("dlno1"));
                set("KMS", number("kms"));
                set("Out Of State", yes("outofstat"));
                set("Is Loan A/c", yes("instac"));
                set("Vat Dealer", yes("vatdealer"));
                set("GSTIN", r.trimmed("gstin"));
                // Captions count from 0 and stored kinds from 1: kind 3 reads caption 2, "CGST Tax
                // A/c". Anything outside 1 to 5, such as the 0 of an account never given a kind,
                // shows "Other".
                const int kind = static_cast<int>(r.number("gstaxac"));
                set("GST Tax A/c", kGstKinds[kind >= 1 && kind <= 5 ? kind - 1 : 0]);
                set("Salary A/c", yes("salaryac"));
                set("Salary", number("salary"));
                set("Leave With Pay", number("l_pay"));
                set("Sunday Holiday", yes("sunday"));
                set("Resigned", yes("resigned"));
                set("Call Charge", number("callcharge"));
                int type = static_cast<int>(r.number("atype"));
                if (type == 0) type = 1;
                const auto& types = shell_.company.actypes;
                // The company's type names are counted from 1 as well; a number beyond them leaves
                // the row blank, as cleared above.
                if (type >= 1 && type <= static_cast<int>(types.size()))
                  set("Treat Account As", types[static_cast<std::size_t>(type - 1)]);
              });
}

bool masacc::allowEditOrDelete(const ListRow& row, bool deleting) {
  // Refuses only the edit of a six-character code ending in "BBB", such as "001BBB"; a delete
  // passes here and is left to the guard in deleteRow(). The length is tested first because
  // compare() throws when its start lies past the end of the string.
  if (deleting || row.code.size() != 6 || row.code.compare(3, 3, "BBB") != 0) return true;
  shell_.session.ui().message("ACCOUNT BOOKS CAN'T EDIT", "ORV:Error", MsgIcon::Stop);
  return false;
}

void masacc::openEntry(bool, const std::string&) {
  masaccadd screen(shell_);
  runModal(shell_.session, screen);
  // Back to the search box after the entry screen closes, ready for the next name to be typed.
  if (txtsearch) txtsearch->setFocus();
}

bool masacc::deleteRow(const ListRow& row) {
  engine::Table& accounts = pm::openMaster(shell_.session, "mas");
  // The searches are built from the account's code, not its name, so accounts of the same name are
  // told apart.
  return pm::deleteGuarded(shell_.session, accounts, "code", row.code, pm::accountSearches(row.code));
}

void masacc::masterList() {
  masacc_list screen(shell_);
  runModal(shell_.session, screen);
}

void masacc::showLog() {
  const ListRow* row = currentRow();
  // The log screen gets the account both as the hand-over key and as an argument. With no row
  // highlighted both are blank, so a key left from an earlier screen is not carried over.
  controls::masterHandover(shell_.session).code21 = row ? row->code : std::string();
  master_log screen(shell_, "amas", row ? row->code : std::string());
  runModal(shell_.session, screen);
}

void openmasacc(Shell& shell) {
  masacc screen(shell);
  openSized(screen);
}

}  // namespace orv::forms::masters
