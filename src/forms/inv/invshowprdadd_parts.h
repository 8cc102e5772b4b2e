#pragma once
// The spare-parts line entries ("Item Modification Window"): the service
// centre's `invshowprdaddparts` (BUSSTYPE 5, book type 5) and the
// automobile dealer's `invshowprdaddautoparts` (BUSSTYPE 4, book type 5).
// The item is chosen by item number or by name (two lists kept on the same
// product); products kept per serial are not offered. The service screen
// takes the service call (Call No., Call Date) on invoices, challans and job
// cards; the automobile screen prices the line by a gross rate less a
// discount percentage and offers a remark for a service product. Both save
// through the line pipeline (programs/lines), which logs a changed rate of
// an invoice or challan line in the rate change log. Esc is Exit.
#include <QDialog>
#include <QLabel>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_parts.h"
#include "programs/lines/line_save.h"

namespace orv::forms::inv {

class invshowprdaddparts : public line_parts::LineDialog {
  Q_OBJECT
 public:
  enum class Trade { Service, Automobile };
  invshowprdaddparts(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call,
                     Trade trade, QWidget* parent = nullptr);
  ~invshowprdaddparts() override;

  bool save();

  // The list chain, in the order the user passes it.
  void itemNoLeft();
  void itemNameLeft();
  void packLeft();
  void taxLeft();
  // The rate again: service lines from the tax-inclusive rate; automobile
  // lines from the gross rate less the discount.
  void rateAgain();
  void amountAgain();
  void priceChosen();
  void priceMaster(bool add);
  // The Item No. list built again (the automobile list: one read of each
  // master).
  void itemsAgain();

  programs::lines::LineEntry entry() const;
  Trade trade() const { return trade_; }
  const std::string& savedEunq() const { return savedEunq_; }

  controls::dropdownlst *cmbitemno, *cmbitemname, *cmbpack, *cmbunit, *cmbtax, *cmbdisctype, *cmbschtype;
  controls::txt *txtqty, *txtrate, *txtnetrate, *txtamt, *txtdisc, *txtsch, *txtcst, *txtvat;
  controls::txt *txtcallno = nullptr, *txtcalldate = nullptr;                      // service
  controls::txt *txtlrate = nullptr, *txtcdrate = nullptr, *txtremark = nullptr;  // automobile
  QLabel* lblstock;
  controls::clist* lstprices;
  controls::btn *cmdsave, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadPrices();
  void applyPrice(int row);
  void loadEdited();
  void focusOn(const std::string& control);
  void showStock();
  std::string headerField(const char* field) const;
  bool auto_() const { return trade_ == Trade::Automobile; }

  Shell& shell_;
  programs::inv::DocumentContext context_;
  LineHandOver call_;
  Trade trade_;
  controls::ScreenContext ctx_;
  std::string product_, pack_, storedProduct_, storedPack_, savedEunq_;
  std::vector<std::string> priceCodes_;
  std::vector<programs::lines::PartsItem> items_;
  bool service_ = false;
  bool loadingPrices_ = false;
  std::vector<std::pair<QWidget*, std::function<void()>>> leaving_;
};

void openinvshowprdaddparts(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
void openinvshowprdaddautoparts(Shell& shell, const programs::inv::DocumentContext& context,
                                const LineHandOver& call);

}  // namespace orv::forms::inv
