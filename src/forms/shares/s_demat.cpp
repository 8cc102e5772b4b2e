/*
 * Provides the entry dialogs and lists for three share masters: demat accounts, shares and
 * brokers. An entry dialog describes its fields to CodeMasterEntry and overrides write(), which
 * passes the values to a save function and returns its result, empty when the save was refused. A
 * list describes its columns to CodeMasterList and names the entry dialog it runs. Broker rows
 * hold account codes, so their screens look the names up in "mas". The openers at the end are the
 * ways in; openShareEntry() hands over mode and code before it builds a dialog.
 */
#include "forms/shares/s_demat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_map>

#include "controls/masters.h"
#include "lib/date.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"
#include "programs/shares/share_masters.h"

namespace orv::forms::shares {

namespace pm = programs::masters;
namespace ps = programs::shares;
using masters::EntryField;
using Kind = controls::txt::Kind;

namespace {

// Gives the trimmed text of the first value with this name. A field that is not there gives an
// empty string, just like a blank one, so a misspelt name goes unnoticed.
std::string textOf(const pm::RowValues& values, const char* field) {
  for (const auto& [name, value] : values)
    if (name == field) return pm::trimmed(value.asText());
  return {};
}

// Takes a real logical value or the text "1" as true. Other texts, even "Yes", and a field that is
// not there count as false.
bool logicalOf(const pm::RowValues& values, const char* field) {
  for (const auto& [name, value] : values)
    if (name == field) return value.isLogical() ? value.asLogical() : value.asText() == "1";
  return false;
}

std::string today() { return Date::today().stored(); }

// A blank code returns before the table is opened. A code that is not found leaves the name empty,
// so the callers show an empty box.
std::string accountName(Session& session, const std::string& code) {
  std::string name;
  if (code.empty()) return name;
  pm::withRow(
      pm::openMaster(session, "mas"), [&](const engine::Record& r) { return r.trimmed("code") == code; },
      [&](const engine::Record& r) { name = r.trimmed("name"); });
  return name;
}

// The order of the captions matters: "Yes" is index 0, which s_sharemasadd chooses by number.
EntryField yesNoList(std::string field, std::string label) {
  EntryField f(std::move(field), std::move(label), Kind::Text, 0, "", true);
  f.choose = masters::Choose::List;
  f.captions = {"Yes", "No"};
  return f;
}

EntryField accountList(std::string field, std::string label) {
  EntryField f(std::move(field), std::move(label), Kind::Text, 0, "mas");
  f.invoke = "acc";
  return f;
}

}  // namespace

// ---- add and edit screens

s_dematadd::s_dematadd(Shell& shell)
    : CodeMasterEntry(shell, {"s_dematadd",
                              "S_DEMATADD.SCX",
                              "Demat A/c Master",
                              "smbook",
                              {EntryField("name", "Demat A/c", Kind::Text, ps::kDematNameWidth),
                               EntryField("hname", "Demat A/c in ", Kind::Text, ps::kPlaceWidth)}}) {
  frmmaster = false;  // closes after every save
  // Called here and not by the base constructor, because virtual calls made during base
  // construction would not reach the overrides of this class.
  start();
}

std::optional<std::string> s_dematadd::write(const pm::RowValues& values) {
  const std::optional<std::string> saved =
      ps::saveDemat(shell_.session, code, textOf(values, "name"), textOf(values, "hname"), today());
  // A refused save puts the focus on the name, so the user can correct it and save again.
  if (!saved) box("name")->setFocus();
  return saved;
}

s_sharemasadd::s_sharemasadd(Shell& shell)
    : CodeMasterEntry(shell, {"s_sharemasadd",
                              "S_SHAREMASADD.SCX",
                              "Shares Master",
                              "shrmas",
                              {EntryField("name", "Name", Kind::Text, ps::kShareNameWidth),
                               EntryField("listedin", "Listed In", Kind::Text, ps::kPlaceWidth),
                               yesNoList("adjsales", "Purchase Wise Sales")}}) {
  start();
  // A new share starts with "Yes" for purchase-wise sales. An edit is left alone, so that its
  // stored choice is not overwritten.
  if (addmode) choose("adjsales", 0);
}

std::optional<std::string> s_sharemasadd::write(const pm::RowValues& values) {
  const std::optional<std::string> saved = ps::saveShare(
      shell_.session, code, textOf(values, "name"), textOf(values, "listedin"), logicalOf(values, "adjsales"), today());
  if (!saved) box("name")->setFocus();
  return saved;
}

s_taxmasadd::s_taxmasadd(Shell& shell)
    : CodeMasterEntry(shell, {"s_taxmasadd",
                              "S_TAXMASADD.SCX",
                              "Shares Taxation Master",
                              "smtax",
                              {accountList("f_mas", "Broker A/c"), accountList("f_masp", "Posting A/c")}}) {
  // Stands in for the "Broker A/c" list during an edit. Both rows are in the form under the same
  // caption, and load() shows one of them.
  txtaname = new controls::txt(this, "txtaname", Kind::Text);
  txtaname->setReadOnly(true);
  txtaname->setFocusPolicy(Qt::NoFocus);
  QFormLayout* form = sections_.front().second;
  form->insertRow(0, new controls::lbl(this, "lblaname", "Broker A/c"), txtaname);
  // Must follow the creation of txtaname and its row, because load() shows or hides that row and
  // fills the box.
  start();
}

void s_taxmasadd::load() {
  CodeMasterEntry::load();
  QFormLayout* form = sections_.front().second;
  const bool editing = !addmode;
  // A broker row's account can't be changed: an edit shows it, read-only.
  form->setRowVisible(txtaname, editing);
  // The list is only hidden, not removed: write() still passes on the value found under f_mas
  // during an edit.
  form->setRowVisible(choice("f_mas"), !editing);
  if (editing) {
    std::string account;
    pm::withRow(
        pm::openMaster(shell_.session, "smtax"),
        [&](const engine::Record& r) { return r.trimmed("code") == pm::trimmed(code); },
        [&](const engine::Record& r) { account = r.trimmed("f_mas"); });
    txtaname->setText(QString::fromStdString(accountName(shell_.session, account)));
    return;
  }
  // A new broker is offered the posting account of the broker added last.
  const std::string posting = ps::lastPostingAccount(shell_.session);
  // An empty result means there is no account to offer, and the list keeps its state.
  if (!posting.empty()) choice("f_masp")->setSelevalNew(posting);
}

// Puts the focus on the broker list, the first visible row of a new entry.
void s_taxmasadd::nextEntry() { choice("f_mas")->setFocus(); }

std::optional<std::string> s_taxmasadd::write(const pm::RowValues& values) {
  ps::BrokerSaveRefusal refusal;
  const std::optional<std::string> saved =
      ps::saveBroker(shell_.session, code, textOf(values, "f_mas"), textOf(values, "f_masp"), &refusal);
  // The refusal names the box at fault: "broker" leads to f_mas and another name to f_masp. If it
  // names none, the focus stays where it is.
  if (!saved && !refusal.box.empty()) choice(refusal.box == "broker" ? "f_mas" : "f_masp")->setFocus();
  return saved;
}

// ---- the lists

s_demat::s_demat(Shell& shell)
    : CodeMasterList(shell,
                     {"s_demat", "S_DEMAT.SCX", ps::kDematMenu, "Demate A/c Master", "Demate A/c Master", "Demat A/c",
                      "Name,A/c In", "200,300", 2},
                     {"smbook",
                      {"name", "hname"},
                      [](const std::string& code, const std::string&) { return ps::dematSearches(code); },
                      masters::runEntry<s_dematadd>,
                      false}) {
  refreshList();
}

s_sharemas::s_sharemas(Shell& shell)
    : CodeMasterList(shell,
                     {"s_sharemas", "S_SHAREMAS.SCX", ps::kShareMenu, "Shares Master", "Shares Master", "Shares",
                      "Name,Listed In,Current Stock", "250,250,120", 3},
                     {"shrmas",
                      {"name", "listedin", "qty"},
                      [](const std::string& code, const std::string&) { return ps::shareSearches(code); },
                      masters::runEntry<s_sharemasadd>,
                      false}) {
  refreshList();
}

// The fields and searches given to the base are empty here, because query() supplies the rows and
// deleteRow() does the deleting. The column shows an account name, which smtax itself does not
// hold.
s_taxmas::s_taxmas(Shell& shell)
    : CodeMasterList(shell,
                     {"s_taxmas", "S_TAXMAS.SCX", ps::kBrokerMenu, "Share Taxation Master", "Share Taxation Master",
                      "Name", "", "350", 1},
                     {"smtax", {}, {}, masters::runEntry<s_taxmasadd>, false}) {
  auto* details = new QHBoxLayout;
  details->addWidget(new controls::lbl(this, "lblaccount", "Account"));
  txtaccount = new controls::txt(this, "txtaccount", Kind::Text);
  details->addWidget(txtaccount, 1);
  details->addWidget(new controls::lbl(this, "lblposting", "A/c Posting In"));
  txtposting = new controls::txt(this, "txtposting", Kind::Text);
  details->addWidget(txtposting, 1);
  for (controls::txt* t : {txtaccount, txtposting}) {
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
  }
  if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertLayout(2, details);
  // Comes after the two detail boxes are made, since rowChanged() writes to them, and stands in
  // this constructor so that the overrides of this class can be reached.
  refreshList();
}

// Joins smtax to the account names. The names are read into a map first, so that each broker costs
// one lookup and not a search through "mas". If a code occurs twice there, emplace() keeps the
// first name.
std::vector<masters::ListRow> s_taxmas::query() {
  Session& session = shell_.session;
  std::unordered_map<std::string, std::string> names;
  pm::eachRow(pm::openMaster(session, "mas"),
              [&](const engine::Record& r) { names.emplace(r.trimmed("code"), r.trimmed("name")); });
  std::vector<masters::ListRow> rows;
  pm::eachRow(pm::openMaster(session, "smtax"), [&](const engine::Record& r) {
    auto it = names.find(r.trimmed("f_mas"));
    if (it == names.end()) return;  // a broker whose account is gone
    masters::ListRow row;
    row.cells = {it->second};
    // This is the broker row's own code, not the account's, because deleteRow() and rowChanged()
    // find the smtax row by it.
    row.code = r.trimmed("code");
    row.name = it->second;
    rows.push_back(std::move(row));
  });
  // Brokers with equal names keep their order in the table.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const masters::ListRow& a, const masters::ListRow& b) { return a.name < b.name; });
  return rows;
}

// deleteBroker() also needs the account code, which a list row does not carry, so it is read from
// smtax before the row goes.
bool s_taxmas::deleteRow(const masters::ListRow& row) {
  std::string account;
  pm::withRow(
      pm::openMaster(shell_.session, "smtax"), [&](const engine::Record& r) { return r.trimmed("code") == row.code; },
      [&](const engine::Record& r) { account = r.trimmed("f_mas"); });
  return ps::deleteBroker(shell_.session, row.code, account);
}

// Shows the two account names of the current broker. With no current row both codes stay blank and
// accountName() gives empty texts, which clears the boxes instead of leaving the previous broker's
// names.
void s_taxmas::rowChanged() {
  std::string account, posting;
  if (const masters::ListRow* row = currentRow())
    pm::withRow(
        pm::openMaster(shell_.session, "smtax"),
        [&](const engine::Record& r) { return r.trimmed("code") == row->code; },
        [&](const engine::Record& r) {
          account = r.trimmed("f_mas");
          posting = r.trimmed("f_masp");
        });
  txtaccount->setText(QString::fromStdString(accountName(shell_.session, account)));
  txtposting->setText(QString::fromStdString(accountName(shell_.session, posting)));
}

// ---- openers

void openShareEntry(Shell& shell, const std::string& name, const std::string& code) {
  // A blank code means an add, any other an edit of that row. This must come before the dialog is
  // built, because its constructor already calls start() and tests the mode. A name that matches
  // none of the three opens nothing.
  masters::handOver(shell.session, code.empty(), code);
  if (name == "s_dematadd") masters::runEntry<s_dematadd>(shell);
  if (name == "s_taxmasadd") masters::runEntry<s_taxmasadd>(shell);
  if (name == "s_sharemasadd") masters::runEntry<s_sharemasadd>(shell);
}

namespace {

// Builds the list and runs it modally; it lives on the stack, so it is destroyed as soon as
// runModal() returns.
template <class List>
void openList(Shell& shell) {
  List screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace

void opens_demat(Shell& shell) { openList<s_demat>(shell); }
void opens_taxmas(Shell& shell) { openList<s_taxmas>(shell); }
void opens_sharemas(Shell& shell) { openList<s_sharemas>(shell); }

}  // namespace orv::forms::shares
