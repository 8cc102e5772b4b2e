#pragma once
// `clist`: the titled multi-column list. A frame with an optional title line,
// a row of column headings drawn over the columns (they scroll sideways
// with the list), and the list `list1` below them showing a cursor's rows. The screen owns the data: it fills
// `list1` (lst::setRows) and reacts to the current row in its
// `InteractiveChange` hook, which a click, a double click and every change of
// the current row (by the user or by code) all reach, so it must tolerate
// running again for the same row.
//
//     auto* books = new clist(screen, "lstbooks");
//     books->title = "";                 // no title line
//     books->setColnos(3);               // before the headings: they draw
//     books->setColwdth("85,80,95");     //   only while colnos > 0
//     books->setColhdng("B.N.,Date,Amount");
//     books->InteractiveChange = [&] { showBook(); };
//
// The list's font and item colours (focused and not) come from the look
// store (row of `list1`, class "lst") and are set from its right-click popup.
#include <QFrame>
#include <QLabel>
#include <functional>
#include <string>
#include <vector>

#include "controls/lst.h"
#include "controls/screen.h"

namespace orv::controls {

class clist : public QFrame, public OwnControl {
  Q_OBJECT
 public:
  clist(QWidget* parent, const QString& name);

  std::string title;  // blank: no title line
  const std::string& colhdng() const { return colhdng_; }
  const std::string& colwdth() const { return colwdth_; }
  int colnos() const { return colnos_; }
  // Stores the headings and draws them (only while colnos > 0); blank
  // headings take the title. Leaves the lowest free work area selected.
  void setColhdng(const std::string& headings);
  void setColnos(int columns);             // the list's column count
  void setColwdth(const std::string& widths);  // the list's column widths

  // Lays the control out for its size and title and draws the headings.
  void objdraw();
  std::function<void()> initobj;            // run first by start()
  std::function<void()> InteractiveChange;  // the screen's row handler

  // Start: initobj, then objdraw, then the list's stored look.
  void start();
  void refresh() override;  // the list's stored look again
  void popup();             // the list's right-click popup

  // The heading labels obj1 .. objN (empty until drawn).
  const std::vector<QLabel*>& headings() const { return headings_; }
  LookKey listKey() const { return lookKey(list1, "lst"); }

  QLabel* Label1;
  QFrame* strip;
  lst* list1;

  static constexpr int kFocusBack = 236 + 256 * 235 + 65536 * 210;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void drawHeadings();
  void placeHeadings();
  void placeParts();
  void initsetup();
  void setItemColors(int fore, int back);
  std::string colhdng_, colwdth_;
  int colnos_ = 0;
  std::vector<QLabel*> headings_;
  std::vector<int> headingLefts_;  // each heading's place with the list unscrolled
};

// Fills `list` with text rows under `headings` (comma-joined into its
// heading), columns `widths` wide ("75,250,..."); each cell up to
// `cellWidth` characters.
void fillTextRows(clist* list, const std::vector<std::string>& headings, const std::string& widths,
                  const std::vector<std::vector<std::string>>& rows, int cellWidth = 80);

// "B.N." -> "B.n.", "adjust amt" -> "Adjust Amt": each blank-separated
// word's first letter upper case, the rest lower case.
std::string properCase(const std::string& text);

}  // namespace orv::controls
