#pragma once
// `util/prdtrnsfer`: "Product Transfer", one product merged into another:
// every row naming Transfer From is moved to Transfer To, From is deleted,
// and what was done is said (From's serials whose text To already has at
// the end). Asks first; needs the full right of `spcact`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "engine/table.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

// Rows for a picker of the special activity's rewrite screens: text fields
// `columns` (the value among them), the rows in the order given.
std::unique_ptr<engine::Cursor> pickerCursor(const std::vector<std::string>& columns,
                                             const std::vector<std::vector<std::string>>& rows,
                                             const char* alias);
// A code picker over `rows` (as pickerCursor): `cols` columns shown, the
// first searched, `code` the value.
controls::dropdownlst* rewritePicker(QWidget* parent, const char* name, const char* alias, int cols,
                                     const std::string& widths,
                                     std::function<std::unique_ptr<engine::Cursor>(Session&)> rows,
                                     const char* order = "name");
// The rows of the open table `alias` that `keep` chooses (all when empty),
// as picker rows of `fields`, ordered by the first; none when the table is
// not open.
std::vector<std::vector<std::string>> pickerRows(Session& session, const char* alias,
                                                 const std::vector<std::string>& fields,
                                                 const std::function<bool(const engine::Record&)>& keep = {});
// The products of the master by name: name, code.
inline std::vector<std::vector<std::string>> productsByName(
    Session& session, const std::function<bool(const engine::Record&)>& keep = {}) {
  return pickerRows(session, "prd", {"name", "code"}, keep);
}

// The layout of a rewrite screen that takes a From and a To: the two
// pickers under their captions, "&Transfer" and "E&xit" under them, the Tab
// order from From to Exit and the focus on From. Transfer runs `transfer`,
// Exit `leave`; the buttons are handed back.
struct FromToButtons {
  controls::btn* transfer;
  controls::btn* exit;
};
FromToButtons layFromTo(QDialog* screen, controls::dropdownlst* from, controls::dropdownlst* to,
                        const QString& fromCaption, const QString& toCaption, int minimumWidth,
                        std::function<void()> transfer, std::function<void()> leave);

class prdtrnsfer : public controls::ExitOnlyDialog {
 public:
  explicit prdtrnsfer(Shell& shell);

  // Asks, merges and says what was done; false when nothing was written.
  bool transfer();

  controls::dropdownlst *cmbfrom, *cmbto;
  controls::btn *cmdtransfer, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

void openprdtrnsfer(Shell& shell);

}  // namespace orv::forms::util
