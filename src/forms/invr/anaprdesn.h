#pragma once
// The product and serial analysis (`anaprdesn`) and the multiple analysis
// (`anamulti`) of the analysis menus, in the mode the menu handed over
// (`callfrm21`: "sales", else purchase) and for the branch it handed over.
// View writes the report's workbook and shows it; when nothing qualifies it
// says "No Transaction Found" and writes nothing. The lists' ticks are the
// screen's own: nothing is written to the masters.
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <initializer_list>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/analysis_serial.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class anaprdesn : public controls::ExitOnlyDialog {
 public:
  explicit anaprdesn(Shell& shell);
  // "View": false when a date was refused or nothing qualified.
  bool view();
  programs::registers::SerialAnalysisOptions options();
  std::string callfrom;  // the menu's `callfrm21` at opening

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  QCheckBox* prdwise = nullptr;             // "Single Model Wise"
  controls::dropdownlst* anaprddisp = nullptr;
  QCheckBox* makewise = nullptr;            // "Make Wise"
  controls::dropdownlst* anacmpdisp = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

class anamulti : public controls::ExitOnlyDialog {
 public:
  explicit anamulti(Shell& shell);
  bool view();
  programs::registers::MultipleAnalysisOptions options();
  std::string callfrom;

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  QCheckBox* prdwise = nullptr;   // "Model Wise"
  controls::dropdownlst* anaprddisp = nullptr;
  QCheckBox* makewise = nullptr;  // "Make Wise"
  controls::dropdownlst* anacmpdisp = nullptr;
  QCheckBox* maswise = nullptr;   // "Party Wise"
  controls::dropdownlst* anamasdisp = nullptr;
  QCheckBox* agtwise = nullptr;   // "Sales Man/Agent Wise"
  controls::dropdownlst* anaagtdisp = nullptr;
  QCheckBox* Esnwise = nullptr;   // serial word + " Wise"
  QCheckBox* datewise = nullptr;  // "Date Wise Order"
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

// The parts these analysis screens share: the frame (maximised, frameless,
// modal, the heading on top), the period box (both dates today), and the
// lists loaded for a new entry.
QVBoxLayout* analysisFrame(controls::ExitOnlyDialog* screen, const char* name, const QString& title,
                           QLabel*& lblheading);
controls::date* analysisDates(QWidget* parent);
void loadAnalysisLists(std::initializer_list<controls::dropdownlst*> lists);

void openanaprdesn(Shell& shell);
void openanamulti(Shell& shell);

}  // namespace orv::forms::invr
