#pragma once
// `masbookadd`: "Book Master", the entry screen of one book on four pages
// (Cash, Bank, Sales, Purchase). Adding, the page shown gives the kind;
// editing, only the book's own page is enabled. The screen closes after
// every save and leaves the saved book's code in `code21`. The rules of
// the save (the number, the book's own account and opening line, the
// ranges of the coded fields) live in programs/masters/books.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <map>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masbookadd : public QDialog {
 public:
  explicit masbookadd(Shell& shell);

  bool save();
  // The text or number box of `field` on page `kind` (C, B, S, P).
  controls::txt* box(char kind, const std::string& field) const;
  QCheckBox* tick(char kind, const std::string& field) const;
  QComboBox* picklist(char kind, const std::string& field) const;
  QButtonGroup* options(char kind, const std::string& field) const;  // ids: the stored values
  // A box's text; a tick takes "Y", a list or option group its stored
  // value as digits ("Y"/"N" for "Round Off").
  void setText(char kind, const std::string& field, const std::string& value);
  // Shows the page of `kind` (an add takes its kind from it).
  void showPage(char kind);
  // "File Load" of the Bank (B) or Sales (S) page: the chosen file's path
  // goes into the page's file box.
  void fileLoad(char kind);

  bool addmode = true;
  std::string code;
  QTabWidget* pages = nullptr;
  std::map<char, QComboBox*> side;  // "Debit" / "Credit" of the cash and bank pages
  std::map<char, controls::dropdownlst*> schedule, branch;
  std::map<char, controls::btn*> cmdfileload;
  controls::btn* cmdsave = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  void load();
  char kindShown() const;
  int chosen(char kind, const std::string& field) const;
  void choose(char kind, const std::string& field, int value);
  Shell shell_;
  controls::ScreenContext ctx_;
  std::map<std::pair<char, std::string>, QWidget*> controls_;
};

}  // namespace orv::forms::masters
