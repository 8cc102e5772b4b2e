#pragma once
// What the document entry screen (`invshowadd`) and the note entry screen
// (`scrinvshowadd`) do alike: their typed boxes, the account and master
// lists by name, a refusal told once, opening the line screen of a name,
// the totals run when a footer list is left, and the screen keys (F2 add
// a line, F3 edit it, F4 delete it, Esc) seen before the controls.
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QMargins>
#include <map>
#include <tuple>
#include <algorithm>
#include <vector>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "engine/table.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv::entry_parts {

using ListSource = std::function<std::unique_ptr<engine::Cursor>(Session&)>;

// A typed box at least `width` wide.
controls::txt* entryBox(QWidget* parent, const char* name, int width,
                        controls::txt::Kind kind = controls::txt::Kind::Text);

// The table open under `alias`, by name, showing name and code.
ListSource byName(std::string alias);

// The accounts `keep` lets through, by name, with address and city.
ListSource accountsWhere(std::function<bool(Session&, const engine::Record&)> keep);

// The settings of a header's drop-down list, which it then reads: its
// cursor's alias, the columns shown and their widths, the master its F2/F3
// open in place (null: none), its least width.
void listSettings(controls::dropdownlst& list, const char* ialias, int cols, const char* widths, const char* master,
                  int minWidth);

// The parties a sales-side entry offers: accounts of the debtors' or
// creditors' schedules, and the cash sale and cash purchase accounts
// (account types 11 and 12).
bool salesSideParty(Session& s, const engine::Record& account);

// A grid of captioned amount boxes, `perRow` pairs a row, kept in `boxes`
// by field (box and caption named by the field); `makeBox` makes a box,
// computed ones read-only. `margins` (when given) the grid's.
using AmountItems = std::initializer_list<std::tuple<std::string, const char*, bool>>;  // caption, field, computed
using AmountBoxMaker = std::function<controls::txt*(QWidget* parent, const char* field, bool computed)>;
QGridLayout* amountGrid(QWidget* box, std::map<std::string, controls::txt*>& boxes, AmountItems items, int perRow,
                        const AmountBoxMaker& makeBox, const QMargins* margins = nullptr);

// `refusal` told once until it changes (the totals run at every box left);
// a blank refusal clears what was told.
void tellOnce(Session& s, std::string& told, const std::string& refusal);

// The line screen registered as `name` opened on the document; false (and
// "not available" said) when there is none.
bool openLineScreen(Shell& shell, const programs::inv::DocumentContext& context, const std::string& name,
                    const LineHandOver& handOver);

// On a focus leaving the text of one of `lists` (judged once the focus has
// settled: moving into the list's own pop-up is not leaving it), `left`
// runs unless the screen is `closing`.
void whenListLeft(QDialog* screen, QObject* watched, QEvent* event, std::initializer_list<controls::dropdownlst*> lists,
                  const bool& closing, std::function<void()> left);

// The widget a key press inside `screen` came to, when the screen takes
// its keys: not while another screen is open over it, nor (but for Esc)
// inside an open drop-down list, which keeps its own F2/F3. Null
// otherwise.
QWidget* screenKeyTarget(QDialog* screen, QObject* watched, QEvent* event);

// A line list filled with `rows` (each row's cells as given, up to the
// headings), its columns headed and sized.
void fillTextList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
                  const std::vector<std::vector<std::string>>& rows);
// Rows that carry a sort text and a key put in sort order (equal texts
// keep their order): their cells, with `keys` their keys in the same order.
template <class Row>
std::vector<std::vector<std::string>> sortedCells(std::vector<Row>& rows, std::vector<std::string>& keys) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sort < b.sort; });
  std::vector<std::vector<std::string>> cells;
  keys.clear();
  for (const Row& row : rows) {
    cells.push_back(row.cells);
    keys.push_back(row.key);
  }
  return cells;
}
// A line list filled with such rows in sort order.
template <class Row>
void fillSortedList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
                    std::vector<Row>& rows, std::vector<std::string>& keys) {
  fillTextList(list, headings, widths, sortedCells(rows, keys));
}

// The line keys: F2 add, F3 edit, F4 delete (each while its button is
// enabled), Esc `escape`. True when `key` was one of them.
struct LineKeys {
  controls::btn *add, *edit, *del;
  std::function<void()> onAdd, onEdit, onDel;
  std::function<void(QWidget*)> escape;
};
bool lineKey(int key, QWidget* from, const LineKeys& keys);

}  // namespace orv::forms::inv::entry_parts
