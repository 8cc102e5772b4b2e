#pragma once
// The entry screen shared by the small code masters: its boxes, "Save" and
// "Exit". Opened with the hand-over values: `addmode` (add or edit the row
// `code21`), `frmmaster` (opened from the master's list: stay open for the
// next entry after an add). After a save `code21` holds the saved row's key.
// The rules of the save live in programs/masters/code_masters.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/masters/accounts.h"

namespace orv::forms::masters {

struct EntryField {
  std::string field;   // the master's field
  std::string label;
  controls::txt::Kind kind = controls::txt::Kind::Text;
  int maxLength = 0;   // 0: the field's width
  std::string lookup;  // alias of a master chosen from a drop-down list (by name, code as value)
  bool yesNo = false;  // a logical typed as Y or N
};

class CodeMasterEntry : public QDialog {
 public:
  struct Layout {
    std::string object;
    std::string scx;
    std::string caption;
    std::string alias;  // the master's work area
    std::vector<EntryField> fields;  // the first is the name
  };
  CodeMasterEntry(Shell& shell, const Layout& layout);

  // Fills the boxes: start values for an add, the row for an edit. Each
  // screen calls it last in its constructor.
  void start() { load(); }
  // Save as the button does; true when a row was written.
  bool save();
  controls::txt* box(const std::string& field) const;
  controls::dropdownlst* choice(const std::string& field) const;
  void setText(const std::string& field, const std::string& value);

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
};

}  // namespace orv::forms::masters
