/*
 * Builds the widgets that several browser windows place on their own pages and layouts, and asks
 * the delete question for them. A short file: each function works on what the caller passes in and
 * keeps no state.
 */
#include "forms/inv/note_browser.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <algorithm>

#include "controls/lbl.h"

namespace orv::forms::inv::note_browser {

void addDetailsPage(QTabWidget* pages, const char* title, std::span<const DetailField> fields, int perColumn,
                    int narrowWidth, int wideWidth, std::initializer_list<std::string_view> wide,
                    std::map<std::string, controls::txt*>& boxes) {
  auto* page = new QWidget(pages);
  page->setObjectName("pgdetail");
  auto* grid = new QGridLayout(page);
  int i = 0;
  for (const auto& [caption, field] : fields) {
    auto* box = new controls::txt(page, QString("txtd") + field);
    box->setReadOnly(true);
    // Click focus keeps these read-only boxes out of the Tab order.
    box->setFocusPolicy(Qt::ClickFocus);
    const bool isWide = std::find(wide.begin(), wide.end(), std::string_view(field)) != wide.end();
    box->setMinimumWidth(isWide ? wideWidth : narrowWidth);
    boxes[field] = box;
    // Fields run down a column before starting the next pair, so `perColumn` must be above 0. With
    // perColumn 8, i = 9 gives row 1 and column 2, its box in column 3.
    const int row = i % perColumn, column = (i / perColumn) * 2;
    grid->addWidget(new controls::lbl(page, QString("lbld") + field, caption), row, column);
    grid->addWidget(box, row, column + 1);
    ++i;
  }
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(perColumn, 1);
  pages->addTab(page, title);
}

void addButtonRow(QVBoxLayout* top, std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : buttons) row->addWidget(w);
  row->addStretch(1);
  top->addLayout(row);
}

bool confirmDelete(Session& session, const std::string& question) {
  return session.ui().message(question, "ORV::Confirm", MsgIcon::Question, MsgButtons::YesNo, 2) == MsgAnswer::Yes;
}

}  // namespace orv::forms::inv::note_browser
