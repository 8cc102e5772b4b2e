#pragma once
// `invpartysearch`: "Search " of the document browser (F12). Finds the
// book's documents by a piece of the party's name among the browser's list
// of vouchers and hands the chosen document's key back.
#include <QComboBox>
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"

namespace orv::forms::inv {

class invpartysearch : public QDialog {
 public:
  invpartysearch(Shell& shell, const programs::inv::DocumentContext& context, const PartySearchHandover& handover);

  void search();
  void select();
  void clearSearch();
  // "..." until a document is chosen.
  const std::string& searchUnq21() const { return searchUnq21_; }

  QComboBox* cmbsearchby;
  controls::txt* txtsearch;
  controls::clist* lstresult;
  controls::btn *cmdsearch, *cmdselect, *cmdclear, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Shell& shell_;
  programs::inv::DocumentContext context_;
  PartySearchHandover handover_;
  controls::ScreenContext ctx_;
  std::vector<programs::inv::PartyHit> hits_;
  std::string searchUnq21_ = "...";
};

}  // namespace orv::forms::inv
