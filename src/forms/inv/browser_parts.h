#pragma once
// What the document browser (`invshow`) and the note browser
// (`scrinvshow`) build and do alike: the read-only boxes, captions and
// buttons they are made of, the grids of footer boxes by header field, the
// A/c Ledger page and its account list, the moves in the list snapshot,
// the finds, and the browser keys seen before the controls. What differs
// between the two (widths, captions, spans, names) is passed in.
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv::browser_parts {

controls::lbl* label(QWidget* parent, const char* name, const char* caption);
// A read-only box reached only by the mouse; `width` (above 0) its least.
controls::txt* shownBox(QWidget* parent, const char* name, int width = 0);
controls::btn* button(QWidget* parent, const char* name, const char* caption);

// A date box's text (blank unless it holds a date or a text).
std::string dateText(const controls::txt* box);

// A grid of captioned boxes, `columns` pairs a row, one box a header field
// (kept in `boxes` by field). Names: "lbl"/"txt" + `namePrefix` + field.
struct FieldGridShape {
  std::string namePrefix;
  int margin = 0;
};
using Fields = std::vector<std::pair<const char*, const char*>>;  // caption, field
QWidget* fieldGrid(QWidget* parent, const char* name, const Fields& fields,
                   std::map<std::string, controls::txt*>& boxes, int columns, const FieldGridShape& shape);

// The A/c Ledger page: its button, and the box it shows with the account,
// the period, View, the opening and closing balances and the ledger rows.
struct LedgerPageShape {
  const char* buttonCaption;
  const char* viewCaption;
  int accountWidth;
  int accountSpan;
  int closingSpan;
  bool rowsStretch;            // the ledger rows take the height left
  Qt::Alignment buttonAlign;   // within the page
};
struct LedgerPage {
  QWidget* page;
  QWidget* box;
  controls::btn *toggle, *view;
  controls::dropdownlst* account;
  controls::txt *from, *to, *opening, *closing;
  controls::clist* rows;
};
LedgerPage ledgerPage(QWidget* parent, const LedgerPageShape& shape);

// The account list of the ledger page: every account by name, with its
// address and city.
void accountList(controls::dropdownlst* list, const char* ialias, const char* widths);

// The ledger period starts as the financial year and is kept while the
// browser is open.
void ledgerPeriodOnce(bool& set, const data::CompanyGlobals& company, controls::txt* from, controls::txt* to);

// The stored header row of document `unq` as it is now (no row when `unq`
// is blank or gone): the list may be older than the row.
struct StoredHeader {
  engine::Table* table = nullptr;
  std::optional<engine::Record> row;
  bool has(const char* field) const { return row && table->hasField(field); }
  std::string text(const char* field) const { return has(field) ? row->trimmed(field) : std::string(); }
  // dd/mm/yyyy; blank for no date.
  std::string date(const char* field) const;
};
StoredHeader storedHeader(Session& s, const programs::inv::DocumentContext& context, const std::string& unq);

// The place before `pos` in a list of `size` (the last from after the end).
std::size_t previousPlace(std::size_t pos, std::size_t size);

// The list's place of `unq` (the last place when it is blank or gone).
std::size_t placeOf(const std::vector<programs::inv::ListedDocument>& list, const std::string& unq);

// A find's answer: the place, or `notFound` said and nullopt.
std::optional<std::size_t> foundOrSaid(Session& s, std::optional<std::size_t> at, const char* notFound);

// The browser keys seen before the controls: true when `event` is one of
// `keys` and was handed to `press` (F2 and F3 stay with a drop-down list
// that has the focus, for its master in place).
bool browserKey(QObject* screen, QObject* watched, QEvent* event, std::initializer_list<int> keys,
                const std::function<void(QKeyEvent*)>& press);

}  // namespace orv::forms::inv::browser_parts
