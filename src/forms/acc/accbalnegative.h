#pragma once
// `accbalnegative` ("Negative Balance"): the rows of a cash book (of the
// working branch) at which its running balance stands below zero, worked
// out as the book browser works it out, in the order date, side, key.
// Read only; "Exit" or Esc closes it.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/vouchers/book_view.h"

namespace orv::forms::acc {

class accbalnegative : public QDialog {
 public:
  // `book`: bkCd21.
  accbalnegative(Shell& shell, const std::string& book, QWidget* parent = nullptr);

  const programs::vouchers::BookListing& listing() const { return listing_; }
  controls::clist* lstbook;
  controls::btn* cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::vouchers::BookListing listing_;
};

void openaccbalnegative(Shell& shell, const std::string& book);

}  // namespace orv::forms::acc
