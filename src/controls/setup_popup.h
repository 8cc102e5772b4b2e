#pragma once
// What every own control's right-click setup popup shares: running the popup,
// the "Font" choice, applying a stored font, and the bars all popups end with
// ("Set Looking For All (This Screen)", "(This Firm)", "Set Default Setting").
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "controls/screen.h"

namespace orv::controls {

// Shows the popup `revent`; records the chosen prompt in `eventcmd` (blank
// when closed without a choice) and returns it trimmed and in small letters.
std::optional<std::string> runSetupPopup(ScreenContext& ctx, ControlUi& cui,
                                         const std::vector<PopupBar>& bars);

// "Font": offers the stored font (size 9 when it has none) or else `current`;
// true when the user chose one, which is then in `row.fontnm`.
bool chooseStoredFont(ControlUi& cui, LookRow& row, const QFont& current);

// Puts a stored font (`fontnm`) on `widget`; nothing when none is stored.
void applyStoredFont(QWidget* widget, const std::string& fontnm);

// The menu id whose right a popup choice needs when it changes what every
// user of the company sees or gets ("Disable", "Set as Default Value",
// "Repeat Last Value", "Set Looking For All (This Firm)").
inline constexpr const char* kLookRightId = "lookset";
// True when `cmd` (trimmed, small letters) needs that right.
bool needsLookRight(const std::string& cmd);
// The check before such a choice writes: true when the user may (levels
// "146": all, edit, add and edit); otherwise "You are not authorized" and
// false. Choices that need no right pass.
bool lookRightGranted(ScreenContext& ctx, const std::string& cmd);

// Handles the bars shared by every popup: the look copied to every control of
// the screen or of the company, or the control's own look reset (then
// `reapply` shows it). False when `cmd` is none of them.
bool handleSharedSetupCommand(ScreenContext& ctx, const LookKey& key, const std::string& cmd,
                              const std::function<void()>& reapply);

}  // namespace orv::controls
