#pragma once
// The desktop program's Ui: every message, question, wait window and file
// choice of the system shown as a Qt dialog over the active window.
//
// Construct one after the QApplication, before the Session that uses it, and
// keep it alive as long as the session:
//
//     QApplication app(argc, argv);
//     orv::controls::QtUi ui;
//     orv::Session session(ui);
//
// Every call is modal and returns on the GUI thread once the user answered.
// Message boxes carry the system's own text, title, icon and buttons with the
// asked button preselected (Enter presses it, Esc gives Cancel or No where the
// box has one). The wait window is a small frameless box that closes after
// its seconds or at the first key press. Documents open through the desktop's
// default application (QDesktopServices).
#include <functional>
#include <string>

#include "controls/control_ui.h"
#include "lib/ui.h"

class QWidget;

namespace orv::controls {

class QtUi : public Ui, public ControlUi {
 public:
  // Dialogs go over the top modal screen, else the active window, else
  // `parent`.
  explicit QtUi(QWidget* parent = nullptr);
  ~QtUi() override;

  // ---- orv::Ui
  MsgAnswer message(const std::string& text, const std::string& title, MsgIcon icon = MsgIcon::None,
                    MsgButtons buttons = MsgButtons::Ok, int defaultButton = 1) override;
  bool question(const std::string& text, const std::string& title,
                bool preselectedYes = true) override;
  bool wait(const std::string& text, double seconds) override;
  bool waitWhile(const std::string& text, const std::function<bool()>& running) override;
  std::optional<std::string> chooseFile(const FileChoice& choice) override;
  void openDocument(const std::string& path) override;
  void releasePopup(const std::string& name) override;
  ScreenPoint pointer() override;
  // The busy pointer and a small frameless window with the text, shown
  // without taking the focus from the screen; hidden (the ordinary pointer
  // back) while a message box or other dialog of this Ui is up.
  void busy(const std::string& text) override;
  void idle() override;

  // ---- orv::controls::ControlUi (choosers the controls' setup popups use)
  std::optional<FontChoice> chooseFont(const FontChoice& current) override;
  std::optional<int> chooseColor(int current) override;
  std::optional<std::string> askText(const std::string& prompt, const std::string& title,
                                     const std::string& current) override;
  std::optional<std::string> choosePopupBar(const std::string& name,
                                            const std::vector<PopupBar>& bars) override;
  std::optional<double> calculator(double start) override;
  void notice(QWidget* near, const std::string& text, double seconds = 2.5) override;

  // The window dialogs go over when no screen is modal or active.
  void setParentWindow(QWidget* parent) { parent_ = parent; }

  // openDocument hands the file to the desktop (QDesktopServices, unless a
  // test gives its own launcher) and then says "Opening the document ..."
  // with the pointer's working shape, the screen still usable, until the
  // other program's window takes the keyboard or `openingMs` have passed:
  // a spreadsheet program takes a second or two to show.
  using Launcher = std::function<bool(const std::string& path)>;
  void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  int openingMs = 5000;

 private:
  friend class BusyPause;
  QWidget* dialogParent() const;
  void showBusy();
  void hideBusy();
  void updateCursor();
  QWidget* parent_;
  int busyDepth_ = 0;
  std::string busyText_;
  QWidget* busyWindow_ = nullptr;
  QWidget* openingWindow_ = nullptr;  // "Opening the document ...", closed by itself
  bool cursorSet_ = false;
  Launcher launcher_;
};

}  // namespace orv::controls
