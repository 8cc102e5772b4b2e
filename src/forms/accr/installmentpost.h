#pragma once
// `installmentpost`: the due instalments report (type "DUE", caption "Due
// Installment", button "View") or the instalment posting run (type "POST",
// "Installment Posting", "Post") of the accounts ticked in its list, as on
// its date. The ticks are this screen's own (Space one account, F10 all,
// again none): nothing is written to the shared account master, so two
// seats' screens never clear or post each other's choice.
#include <memory>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "engine/table.h"
#include "forms/dispatch.h"
#include "programs/vouchers/instalment_reports.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

// The instalment accounts as a list's cursor, by name: name, (tick), add1,
// city, code.
std::unique_ptr<engine::Cursor> instalmentAccountRows(Session& session, const std::string& name, bool ticks);

class installmentpost : public controls::ExitOnlyDialog {
 public:
  installmentpost(Shell& shell, std::string type);
  // "View" / "Post". The due report's outcome or, for a run, whether it
  // ran; nothing is written when no account is ticked.
  void action();
  bool posting() const { return type_ == "POST"; }
  const programs::vouchers::PostingRun& lastRun() const { return run_; }
  const programs::vouchers::DueReport& lastReport() const { return report_; }

  controls::txt* txtdate = nullptr;
  controls::dropdownlst* lstaccount = nullptr;
  controls::btn* cmdaction = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  std::string type_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  programs::vouchers::PostingRun run_;
  programs::vouchers::DueReport report_;
};

void openinstallmentpost(Shell& shell, const std::string& type);

}  // namespace orv::forms::accr
