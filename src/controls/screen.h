#pragma once
// What every control of a screen needs: the session, the open company's
// globals, the look store and the screen's file name, attached once to the
// screen's top widget. Controls find it through their parents, and work out
// their look-store key from themselves: their object name, the screen's file
// name and their object path (the screen's object name and every named
// container down to the control, joined by points).
//
//     auto* dlg = new QDialog;                      // the screen
//     dlg->setObjectName("masaccadd");
//     ScreenContext ctx(session, company, "MASACCADD.SCX");
//     ctx.attach(dlg);
//     auto* name = new txt(dlg, "txtname");         // loads its row at once
//     ...
//     prepareNewEntry(dlg);                         // start values of a new entry
//
// The context must outlive the screen's controls.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

#include "controls/look_store.h"
#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::controls {

// The hand-over values of a master's add and edit screen opened from a list.
// The screen reads them when it starts and leaves the saved row's code in
// `code21`.
struct MasterHandover {
  std::string invkalias;  // the list's invoke key
  bool addmode = true;    // true add, false edit
  std::string code21;     // in: ",,," to add, the code to edit; out: the code saved
  bool frmmaster = false; // true: the screen stays open for the next entry
  std::string prdcode21;  // serial master: product
  std::string pkcode21;   // serial master: pack
};

// The seat's hand-over values, shared by every screen of the session.
inline MasterHandover& masterHandover(Session& session) { return session.part<MasterHandover>(); }

class ScreenContext {
 public:
  // `handover` is shared by the screens of a run; none means the session's.
  ScreenContext(Session& session, data::CompanyGlobals& company, std::string scxfile,
                MasterHandover* handover = nullptr);
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  // Makes `screen` the top of the controls' object paths.
  void attach(QWidget* screen);
  // The context of the screen that holds `widget` (walking up its parents);
  // throws std::logic_error naming the widget when none is attached.
  static ScreenContext& of(const QWidget* widget);

  Session& session() { return *session_; }
  data::CompanyGlobals& company() { return *company_; }
  LookStore& looks() { return looks_; }
  MasterHandover& handover() { return *handover_; }
  const std::string& file() const { return file_; }
  QWidget* screen() const { return screen_; }

 private:
  Session* session_;
  data::CompanyGlobals* company_;
  LookStore looks_;
  std::string file_;
  MasterHandover* handover_;
  QWidget* screen_ = nullptr;
};

// The look-store key of `control`, of class `classnm`.
LookKey lookKey(const QWidget* control, const std::string& classnm);
// The object path of `control` from its screen ("MASACCADD.PAGE1.TXTNAME"
// in the case it has; the store upper-cases it).
std::string objectPath(const QWidget* control);

// Implemented by every control that keeps a look-store row.
class OwnControl {
 public:
  virtual ~OwnControl() = default;
  // Applies the stored look again (every refresh of the screen).
  virtual void refresh() = 0;
  // The screen prepares a new entry: start values and fallback choices apply.
  virtual void prepareNewEntry() {}
};

// Runs refresh() / prepareNewEntry() of every own control under `screen`.
void refreshScreen(QWidget* screen);
void prepareNewEntry(QWidget* screen);

// ---- Opening a screen
//
// Every screen of the system opens through openScreen(), which fixes the
// window's state and its modality BEFORE the window is first shown (a
// window shown first and made modal afterwards does not get the keyboard
// and mouse under some window managers), then runs it modally and returns
// the dialog's result:
//
//     masacc screen(shell);
//     openScreen(screen);                        // maximised
//     openScreen(small, ScreenSize::Fixed);      // its layout's size, not resizable
//
// A window never exceeds the screen's available area.
enum class ScreenSize {
  Maximized,  // fills the screen's available area
  Fixed,      // the size its layout asks for (at least its present size), fixed
};
int openScreen(QDialog& screen, ScreenSize size = ScreenSize::Maximized);
// Sets the window state, size and modality that openScreen() sets, without
// running the screen (openScreen() calls it; tests and the screen check too).
void prepareScreenWindow(QDialog& screen, ScreenSize size = ScreenSize::Maximized);
// True when `screen` was prepared by prepareScreenWindow().
bool openedThroughOpenScreen(const QWidget* screen);

// Called with every screen openScreen() runs, once its modal loop runs (the
// screen check inspects and closes screens through it). Returns the one
// before; an empty function removes it.
using ScreenObserver = std::function<void(QDialog& screen)>;
ScreenObserver setScreenObserver(ScreenObserver observer);

// Colours of the store as Qt colours and back; 0 (none) maps to an invalid colour.
QColor toQColor(int value);
int fromQColor(const QColor& color);

}  // namespace orv::controls
