#pragma once
// Ready-made controls of report and option screens:
//   `date`          the period of a report: "From" and "To" dates, both today
//                   when built; checks neither date nor their order.
//   `branchselect`  one branch (from the branch table `mbrnch`) or all; its
//                   getbranchcode() is "" for all branches.
//   `mygrid`        a read-only grid whose columns a screen describes by two
//                   comma lists and `cols`, then my_init().
//   `heading`       a two-label heading (a copy beneath the caption).
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <vector>

#include "controls/screen.h"
#include "lib/date.h"

namespace orv::controls {

class date : public QFrame {
  Q_OBJECT
 public:
  explicit date(QWidget* parent, const QString& name = "date");
  // The period's first and last day (empty when the box holds no real date).
  Date from() const;
  Date to() const;
  void setFrom(const Date& d);
  void setTo(const Date& d);
  QLineEdit* Date1;
  QLineEdit* date2;
};

class branchselect : public QFrame, public OwnControl {
  Q_OBJECT
 public:
  explicit branchselect(QWidget* parent, const QString& name = "branchselect");

  // "" for all branches, else the code of the branch table's present row
  // (the branch chosen). Leaves the branch table selected.
  std::string getbranchcode();
  int branchValue() const;  // 1 one branch, 2 all
  void setBranchValue(int value);
  // Fills the list from `mbrnch` by name and shows the working branch; a
  // working branch missing from the table leaves the list without a choice.
  void refresh() override;

  QComboBox* branchlist;
  QRadioButton* branchWise;
  QRadioButton* allBranches;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  engine::Table& branches();
  std::vector<std::uint32_t> recnos_;
  QButtonGroup* branch_;
};

class mygrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit mygrid(QWidget* parent, const QString& name = "mygrid");
  int cols = -1;
  std::string colsheading;  // "Code,Name,Amount"
  std::string colswidth;    // "60,200,90"
  // Columns from `cols`, `colsheading` and `colswidth`; a grid left with
  // cols below 1 keeps its design. When the widths add up to less than the
  // usable width (width - 34) the last width entry takes the rest less 8.
  void my_init();
  // The width list after my_init (every entry, also beyond `cols`).
  const std::vector<int>& widths() const { return widths_; }

 private:
  std::vector<int> widths_;
};

class heading : public QFrame {
  Q_OBJECT
 public:
  explicit heading(QWidget* parent, const QString& name = "heading",
                   const QString& caption = "Heading");
  QLabel* Label1;
  QLabel* Label2;
};

}  // namespace orv::controls
