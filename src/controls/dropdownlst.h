#pragma once
// `dropdownlst`: the code picker wherever a field refers to a master record.
// Collapsed it is a one-line box showing the chosen row's name with a down
// button, which keeps its height in every layout and is never moved;
// focused, its list of the query cursor's rows opens over the screen below
// the box (above it when there is not room below, in a window of its own
// when the screen's window has not room for kMinRows rows). Typing searches
// the rows by prefix and the open list shows the row found; the chosen
// row's code is `seleval()`. A list whose screen assigned no code by the
// time it shows takes the last choice, else the first row.
//
//     auto* party = new dropdownlst(page, "cmbparty");
//     party->source = [](Session& s) { return partiesByName(s); };  // a Cursor
//     party->ialias = "cparty";      // the cursor's alias in the workspace
//     party->iorder = "name";        // shown and searched
//     party->codevalue = "code";     // the value
//     party->invokemaster = true;    // F2 adds, F3 edits through `masters`
//     party->invokealias = "acc";
//     party->setSourcetype(3);       // loads the list
//     party->setSeleval(doc.party);  // showing or editing a row
//     ...
//     prepareNewEntry(screen);       // a new entry: the last choice, else the first row
//
// Choosing a code (setSeleval / setSelevalNew):
//   - a code the list holds (compared ignoring case and trailing blanks; the
//     first of repeated codes) becomes the current row;
//   - for a NEW entry (setSelevalNew, prepareNewEntry) a code not held falls
//     back to the code chosen last on this control (kept in the look store),
//     then to the first row, and seleval() returns that code;
//   - when SHOWING OR EDITING a row (setSeleval) a code not held leaves no
//     row current, the box shows the code with "(Not Found)", and seleval()
//     returns the code unchanged, so a save stores what the row held.
// The last choice is written to the look store when the control is left
// while preparing a new entry. The cursor `ialias` is closed with the control.
//
// Keys in the box: Up / Down (row up / down, focus to the list), F5
// (refresh), F2/F3 (add or edit the master; F3 on a blank choice adds, so it
// needs the add right), Enter/Tab (take the row, go to the next control),
// printable keys (prefix search; a prefix that matches nothing says "Not
// Found" beside the box for a second without taking the keys, and keeps the
// previous row). In the list: F5, Enter/Tab (take the row and move on),
// F2/F3, and for multiple choice Space (tick the row) and F10 (tick all,
// again: untick all); the ticks are the control's own (see `tikfile`). Esc
// is the screen's.
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "controls/lst.h"
#include "controls/screen.h"
#include "engine/table.h"

namespace orv::controls {

class dropdownlst : public QWidget, public OwnControl {
  Q_OBJECT
 public:
  dropdownlst(QWidget* parent, const QString& name);
  ~dropdownlst() override;

  // ---- properties
  // The query: a cursor of the open company's tables, in the order to show.
  std::function<std::unique_ptr<engine::Cursor>(Session&)> source;
  int cols = 1;            // columns shown: the cursor's first `cols` fields
  std::string colwidth;    // "200,60"
  std::string ialias;      // the cursor's alias in the workspace
  std::string iorder = "name";     // the order; shown and searched unless `dispvalue` names another field
  std::string codevalue = "code";  // the value
  bool codesele = true;
  std::string dispvalue;   // the field shown and searched (blank: `iorder`)
  // Sizes. A control whose `lostheight` is 25 or more always shows its list
  // inside itself (getheight while focused, lostheight otherwise). Any other
  // control is a one-line box that keeps its size in every layout; focused,
  // its list opens over the screen below the box (above it when there is
  // not room below) with at least kMinRows rows, `getheight` (when set)
  // giving the list's height and `getwidth` its width. The control is never
  // moved: `origtop` is recorded only.
  int getwidth = 0, getheight = 0, lostwidth = 0, lostheight = 0, origtop = 0;
  static constexpr int kMinRows = 8;
  std::string nextfocus;   // kept for the screen, not acted on
  bool invokemaster = false;
  std::string invokealias;
  std::string prdcode;     // handed to the serial master
  bool multisele = false;
  // Multiple choice: the stem of the tick table (a company table with `code`
  // and `tik`); ticking is on when it is set. The ticks are this control's
  // own (one seat's choice): they show as "#" in the `tik` column of the
  // control's cursor and are never written to the table, which every seat
  // shares.
  std::string tikfile;
  bool tikall = false;     // F10 ticked all
  bool keyprs = false;     // a key handler runs

  // ---- hooks of the screen
  std::function<void()> interchange;  // after every change of the current row
  std::function<void()> initproc;     // the last step of the start
  std::function<void()> Refresh;      // F5 and after ticking, before the reload

  // ---- operations
  int sourcetype() const { return sourcetype_; }
  void setSourcetype(int type);  // stores it and loads the list
  std::string seleval();         // the chosen code (follows the current row)
  void setSeleval(const std::string& code);           // showing or editing a row
  void setSelevalNew(const std::string& code = "");   // preparing a new entry
  bool notFound() const { return notFound_; }
  void multiseleevt(bool all);
  bool ticked(const std::string& code) const;      // ignoring case and trailing blanks
  std::vector<std::string> tickedCodes() const;    // in the list's order
  void gotevent();
  void lostevent();
  void refresh() override;          // Refresh hook, then the query again
  void prepareNewEntry() override;  // setSelevalNew(the present code)

  LookKey key() const { return lookKey(this, "dropdownlst"); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // True when the list is open (the control has the focus).
  bool expanded() const { return expanded_; }
  // True when the list lives inside the control (lostheight 25 or more).
  bool inlineList() const { return lostheight >= 25; }
  // The rows the open list shows on its screen, whole rows only (0 when
  // it is not open).
  int visibleRows() const;
  engine::Table* cursor() const;
  QLineEdit* Text1;
  QPointer<lst> List1;  // lives on the screen's window while it pops up
  QToolButton* downbtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void init();
  void load();
  void choose(const std::string& code, bool fallback);
  int findCode(const std::string& code) const;
  int findPrefix(const std::string& prefix) const;
  void setCurrent(int row, bool byUser);
  void interactiveChange();
  void showRow();
  void collapse();
  void placeList();
  void leaveForward();
  bool holdsFocus(const QWidget* w) const;
  int rowHeight() const;
  int boxHeight() const;
  void invokeMaster(bool add, bool fromList);
  bool textKey(QKeyEvent* k);
  bool listKey(QKeyEvent* k);
  std::string codeAt(int row) const;
  bool initialised_ = false;
  bool expanded_ = false;
  bool newEntry_ = false;
  bool assigned_ = false;  // the screen has assigned a code
  bool notFound_ = false;
  bool internalFocus_ = false;
  int sourcetype_ = 0;
  Session* session_ = nullptr;
  std::string selevalinternal_;
  bool inInterchange_ = false;  // the interchange hook is running
  std::vector<std::uint32_t> recnos_;
  std::vector<std::string> codes_, names_;
  std::set<std::string> ticked_;  // codes, upper case, trimmed
};

}  // namespace orv::controls
