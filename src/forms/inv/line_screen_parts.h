#pragma once
// What the line entry screens of the inventory books build alike: the
// figure boxes and how a figure is read from and put into one, the
// discount-type lists, the tax category list, the caption grid they are laid
// out on, the Save/Exit row, the leave handling of the chain, the F2/F3
// master keys of the batch/serial and price lists, and the price list
// itself. Each screen keeps its own fields, order and captions; these only
// do the same steps the same way.
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "engine/table.h"
#include "forms/dispatch.h"
#include "lib/amount.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_prices.h"

namespace orv::forms::inv::line_parts {

// The work area's table of `alias`, or null when it is not open.
engine::Table* tableOr(Session& s, const char* alias);

// A number box showing 0 with `decimals` places; `whole` (when above 0)
// limits the digits before the point.
controls::txt* numberBox(QWidget* parent, const char* name, int decimals, int whole = 0);

// A box's figure exactly as it shows it (0 for a blank or unreadable text).
Decimal boxDecimal(const controls::txt* box);

// A figure in its box with the box's decimals, exactly.
void putFigure(controls::txt* box, const Decimal& d);

// The list a discount-type or scheme-type list reads: its three captions
// with codes 1..3, in a cursor the screen shapes.
using ListCursorMaker = std::function<std::unique_ptr<engine::Cursor>(const std::string& name)>;
// `byName`: the list is ordered by its caption and gives the code column.
controls::dropdownlst* discountTypeList(QWidget* parent, const char* name, ListCursorMaker cursor, bool byName);

// The tax categories of the GST or of the older tax, by name.
std::unique_ptr<engine::Cursor> categoryCursor(Session& s, bool gst);

// The document header's `field` (blank when the header or the field is
// not there).
std::string headerField(Session& s, const programs::inv::DocumentContext& context, const std::string& unq,
                        const char* field);

// `field` of the document's last stored line (blank for none).
std::string lastLineField(Session& s, const programs::inv::DocumentContext& context, const char* field);

// A code with the name its master gives it (the code itself when the
// master has no row for it).
struct CodeName {
  std::string code, name;
};
// The products `keep` lets through, by name, with their HSN code and item
// code where the product master has them (and `fields`, when given, lets
// them through), and the branch's stock.
struct ProductRow {
  std::string code, name, hsn, icode;
  double stock = 0;
};
std::vector<ProductRow> productRows(Session& s, const std::function<bool(const engine::Record&)>& keep,
                                    const std::vector<std::string>& fields = {});

// The packs of `product`, in the order the product's pack rows stand.
std::vector<CodeName> productPacks(Session& s, const std::string& product);
// The units of `product` in `pack`, in the order their rows stand.
std::vector<CodeName> packUnits(Session& s, const std::string& product, const std::string& pack);
// The branch's stock of `product` (0 when there is no row).
double branchStock(Session& s, const std::string& product);

// A return line's figure box: `whole` digits, `decimals` places, no minus
// sign (the save makes the quantities negative itself).
void returnFigureBox(controls::txt* box, int whole, int decimals);

// A box's figure as its value reads it.
Decimal boxValue(const controls::txt* box);

// The tax category of `product` as the product master names it, with the
// category's rates (found: the category row is there).
struct ProductCategory {
  bool found = false;
  std::string code, name;
  Decimal strate, cst;
};
ProductCategory productCategory(Session& s, const std::string& product);

// The batch (serial, chassis) of the first detail row of line `eunq`
// (blank for none).
std::string firstDetailBatch(Session& s, const programs::inv::DocumentContext& context, const std::string& eunq);

// Stored figures of a line put into their boxes, exactly.
void putStored(const engine::Record& r, std::initializer_list<std::pair<controls::txt*, const char*>> boxes);

// The line's stored discount and scheme types chosen in their lists.
void chooseStoredTypes(const engine::Record& r, controls::dropdownlst* discType, controls::dropdownlst* schType);

// `leave` runs when the focus leaves its list (or anything inside it) for
// a widget outside.
using Leaving = std::vector<std::pair<QWidget*, std::function<void()>>>;
void whenLeft(QObject* owner, Leaving leaving);
// The same for a list the screen keeps (and may add to after).
void whenLeftOf(QObject* owner, const Leaving* leaving);

// `control` out of the tab order, reached by its own `key` (which puts the
// focus on `focus`, while the control is enabled).
void ownKey(QWidget* owner, QWidget* control, QWidget* focus, const QKeySequence& key);

// Tab goes through `order` as given.
void tabChain(std::initializer_list<QWidget*> order);

// Buttons centred in a row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);

// The screens' two-pair grid: a caption with its control at a column, rows
// counted as they are filled.
class CaptionGrid {
 public:
  explicit CaptionGrid(QWidget* owner) : owner_(owner), grid_(new QGridLayout) {}
  QLabel* place(const QString& caption, QWidget* w, int col);
  // A row of one or two pairs (at columns 0 and 2), then the next row.
  void line(const QString& caption, QWidget* w, const QString& caption2 = {}, QWidget* w2 = nullptr);
  // A widget without caption on the current row.
  void put(QWidget* w, int col, int span = 1) { grid_->addWidget(w, row_, col, 1, span); }
  // The caption placed beside `w` (null for none).
  QLabel* labelOf(const QWidget* w) const;
  // Every control placed with its caption, in the order placed.
  const std::vector<std::pair<const QWidget*, QLabel*>>& labels() const { return labels_; }
  void next() { ++row_; }
  int row() const { return row_; }
  QGridLayout* layout() const { return grid_; }

 private:
  QWidget* owner_;
  QGridLayout* grid_;
  int row_ = 0;
  std::vector<std::pair<const QWidget*, QLabel*>> labels_;
};

// F2 or F3 pressed on `list` (or the text inside it): true, with `add` set
// for F2.
bool masterKey(QObject* watched, QEvent* event, const controls::dropdownlst* list, bool& add);
bool masterKey(QObject* watched, QEvent* event, const QWidget* target, bool& add);

// The batch/serial master entry for `product` and `pack` (F2 a new one, F3
// the one chosen in `list`); the list is read again and the one saved
// chosen. False when F3 found nothing chosen (nothing opened, the list not
// read again).
bool serialMaster(Shell& shell, controls::dropdownlst* list, const std::string& product, const std::string& pack,
                  bool add);

// The price master entry for the product and pack (F2 a new row, F3 the
// highlighted one) under the price master right; true when it was opened.
bool priceMaster(Shell& shell, const std::string& product, const std::string& pack, const char* right,
                 const controls::clist* prices, const std::vector<std::string>& codes, bool add);

// The code of the highlighted price row (blank for none).
std::string highlightedCode(const controls::clist* prices, const std::vector<std::string>& codes);

// The price list filled with `rows`, newest first, and the newest selected
// without being applied (`loading` is set meanwhile so that the list's
// change handler can tell). `codes` gets each row's code.
enum class PriceColumns {
  Numbers,       // nine number columns, less amounts included
  FineNumbers,   // the same nine with four places (medical books)
  WeightNumbers, // five number columns: pv, pvr, svatpaid, sprice, sv (weight books)
  ShortFigures,  // six text columns of two-place figures
  FullFigures,   // nine text columns of two-place figures
};
void fillPrices(controls::clist* prices, const std::vector<programs::lines::PriceRow>& rows, PriceColumns columns,
                std::vector<std::string>& codes, bool& loading);

// Chooses the row whose code is `code` without applying it.
void choosePrice(controls::clist* prices, const std::vector<std::string>& codes, const std::string& code,
                 bool& loading);

// A line screen left by Esc as by its Exit button.
class LineDialog : public QDialog {
 public:
  using QDialog::QDialog;
  virtual void exitScreen() { reject(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The "&Save" and "E&xit" buttons: Save runs `onSave`, Exit exitScreen().
  void saveExitButtons(controls::btn*& save, controls::btn*& exit, std::function<void()> onSave);
};

}  // namespace orv::forms::inv::line_parts
