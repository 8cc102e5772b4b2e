/*
 * Runs the setup popup and carries out the choices that controls share. The chosen prompt comes
 * back trimmed and in small letters, and the right check and the shared commands compare against
 * exactly that form. A shared choice changes the look store first; only then is the screen, or the
 * one control, shown again.
 */
#include "controls/setup_popup.h"

#include "data/rights.h"
#include "engine/text.h"

namespace orv::controls {

namespace {
// Only A to Z change; other bytes, those of UTF-8 letters included, stay as they are. "Repeat Last
// Value " becomes "repeat last value".
std::string lowerTrimmed(std::string_view text) {
  std::string out(engine::trim(text));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

std::optional<std::string> runSetupPopup(ScreenContext& ctx, ControlUi& cui,
                                         const std::vector<PopupBar>& bars) {
  std::optional<std::string> chosen = cui.choosePopupBar("revent", bars);
  // Set before the early return, so a popup closed without a choice also clears the prompt left by
  // the one before.
  ctx.session().globals().eventcmd = chosen.value_or("");
  if (!chosen) return std::nullopt;
  return lowerTrimmed(*chosen);
}

bool chooseStoredFont(ControlUi& cui, LookRow& row, const QFont& current) {
  StoredFont start;
  if (!engine::trim(row.fontnm).empty()) {
    start = parseFont(row.fontnm);
    if (start.size == 0) start.size = 9;
  } else {
    start = {current.family().toStdString(), current.pointSize(), current.bold(), current.italic()};
  }
  std::optional<StoredFont> chosen = cui.chooseFont(start);
  if (!chosen) return false;
  row.fontnm = formatFont(*chosen);
  return true;
}

void applyStoredFont(QWidget* widget, const std::string& fontnm) {
  if (engine::trim(fontnm).empty()) return;
  StoredFont f = parseFont(fontnm);
  QFont font(QString::fromStdString(f.name), f.size > 0 ? f.size : 9);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  widget->setFont(font);
}

bool needsLookRight(const std::string& cmd) {
  return cmd == "disable" || cmd == "set as default value" || cmd == "repeat last value" ||
         cmd == "set looking for all (this firm)";
}

bool lookRightGranted(ScreenContext& ctx, const std::string& cmd) {
  if (!needsLookRight(cmd)) return true;
  return data::getrights(ctx.session(), ctx.company().usercd, kLookRightId, "146");
}

bool handleSharedSetupCommand(ScreenContext& ctx, const LookKey& key, const std::string& cmd,
                              const std::function<void()>& reapply) {
  LookStore& looks = ctx.looks();
  // A refused choice counts as handled: true tells the caller to look no further, and no look has
  // been changed.
  if (!lookRightGranted(ctx, cmd)) return true;
  if (cmd == "set looking for all (this screen)") {
    looks.applyToScreen(key);
    refreshScreen(ctx.screen());
  } else if (cmd == "set looking for all (this firm)") {
    looks.applyToFirm(key);
    refreshScreen(ctx.screen());
  } else if (cmd == "set default setting") {
    looks.reset(key);
    reapply();
  } else {
    return false;
  }
  return true;
}

}  // namespace orv::controls
