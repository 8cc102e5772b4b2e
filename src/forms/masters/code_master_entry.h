#pragma once
// The entry screen shared by the small code masters: its boxes, "Save" and
// "Exit". Opened with the hand-over values: `addmode` (add or edit the row
// `code21`), `frmmaster` (opened from the master's list: stay open for the
// next entry after an add). After a save `code21` holds the saved row's key.
// The rules of the save live in programs/masters/code_masters.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/masters/accounts.h"

namespace orv::forms::masters {

// How a field is chosen when it is not typed.
enum class Choose {
  Typed,    // a text box (or the drop-down list of `lookup`)
  Tick,     // a logical as a tick box (`yesNo` fields are ticks)
  Options,  // a number as option buttons, one per caption, the first worth `firstValue`
  List,     // a number as a list of captions, the first worth `firstValue`, or a
            // logical as a list of two captions (true, false)
};

struct EntryField {
  EntryField(std::string field_, std::string label_, controls::txt::Kind kind_ = controls::txt::Kind::Text,
             int maxLength_ = 0, std::string lookup_ = "", bool yesNo_ = false)
      : field(std::move(field_)), label(std::move(label_)), kind(kind_), maxLength(maxLength_),
        lookup(std::move(lookup_)), yesNo(yesNo_) {}
  std::string field;   // the master's field
  std::string label;
  controls::txt::Kind kind = controls::txt::Kind::Text;
  int maxLength = 0;   // 0: the field's width
  std::string lookup;  // alias of a master chosen from a drop-down list (by name, code as value)
  bool yesNo = false;  // a logical: a tick, or a list of two captions
  Choose choose = Choose::Typed;
  std::vector<std::string> captions;  // Options and List
  int firstValue = 1;
  std::string section;  // the group box the field sits in (blank: the first)
  std::string invoke;   // the master key F2/F3 of the drop-down list opens (blank: none)
};

// Enter leaves a box for the next control as Tab does, and presses a
// focused button; no button is pressed by an Enter typed in a box.
void enterMovesOn(QDialog* screen);

// Whether every visible control of `screen`, laid out at its size hint
// (its full size when maximised on a `screenSize` desktop), lies inside the
// screen and the dialog fits `screenSize`.
bool fitsScreen(QDialog& screen, const QSize& screenSize, std::string* why = nullptr);

class CodeMasterEntry : public QDialog {
 public:
  struct Layout {
    Layout(std::string object_, std::string scx_, std::string caption_, std::string alias_,
           std::vector<EntryField> fields_)
        : object(std::move(object_)), scx(std::move(scx_)), caption(std::move(caption_)), alias(std::move(alias_)),
          fields(std::move(fields_)) {}
    std::string object;
    std::string scx;
    std::string caption;
    std::string alias;  // the master's work area
    std::vector<EntryField> fields;  // the first is the name
    // The sections of each column, left to right; a section is a group box
    // titled with its name. Empty: one column of every field.
    std::vector<std::vector<std::string>> columns;
    bool maximised = false;  // a maximised screen without a title bar
  };
  CodeMasterEntry(Shell& shell, const Layout& layout);

  // Fills the boxes: start values for an add, the row for an edit. Each
  // screen calls it last in its constructor.
  void start() { load(); }
  // Save as the button does; true when a row was written.
  bool save();
  controls::txt* box(const std::string& field) const;
  controls::dropdownlst* choice(const std::string& field) const;
  QCheckBox* tick(const std::string& field) const;
  QButtonGroup* options(const std::string& field) const;  // ids are the stored values
  QComboBox* picklist(const std::string& field) const;
  // Sets a box's text; a tick takes "Y" as ticked, a list or option group
  // the text of its stored value ("Y"/"N" for a logical list).
  void setText(const std::string& field, const std::string& value);
  // The stored value a choice shows (a number; 1/0 for logicals).
  int chosen(const std::string& field) const;
  void choose(const std::string& field, int value);
  // The label beside the buttons telling what the last save stored.
  controls::lbl* lblsaved = nullptr;
  // The widget of `field`, whatever kind it is.
  QWidget* control(const std::string& field) const;

  bool addmode = true;
  std::string code;  // the row being edited; blank while adding
  bool frmmaster = false;
  controls::btn* cmdsave = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  // Writes the row; the saved key, nullopt when refused.
  virtual std::optional<std::string> write(const programs::masters::RowValues& values) = 0;
  // The hand-over key after a save (the code by default).
  virtual std::string keyAfterSave(const std::string& saved) const { return saved; }
  // Loads the row being edited.
  virtual void load();
  // After an add from the list: ready for the next entry (the name box
  // emptied, the other boxes as they were).
  virtual void nextEntry();
  programs::masters::RowValues values() const;

  Shell shell_;
  controls::ScreenContext ctx_;
  Layout layout_;
  std::vector<controls::txt*> boxes_;
  std::vector<controls::dropdownlst*> choices_;
  std::vector<QWidget*> controls_;  // per field: the widget shown
  std::vector<QButtonGroup*> groups_;
  // Where each section's rows go.
  std::vector<std::pair<std::string, QFormLayout*>> sections_;
  QFormLayout* sectionForm(const std::string& name) const;
};

}  // namespace orv::forms::masters
