#pragma once
// The serial and batch entry `masbatchadd`: one row of `mbatch` for the
// product and pack handed over, with its expiry, its linked price row and,
// for vehicles, the vehicle particulars.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/masters.h"
#include "controls/txt.h"

namespace orv::forms::masters {

class masbatchadd : public QDialog {
 public:
  // Reads `prdcode21`, `pkcode21`, `addmode`, `code21`; `selRateInBch`
  // shows the price panel (the serial list passes it true for every
  // business type but 1).
  masbatchadd(controls::MasterCall& call, bool selRateInBch);

  // Save: true when written; `code21` then holds the serial's code and the
  // screen closes. A refused save leaves `code21` as the caller gave it.
  bool save();
  // The expiry (and medical "Mfg Date") box may be left only when empty or
  // MM/YY with a month 01..12; false keeps the focus in it.
  bool expiryLeft();
  // Double-click on a price row: links it and shows its prices.
  void linkRate(int row);
  // F2 / F3 in the price list: the short price screen for a new row or the
  // highlighted one; the list is read again and the linked row taken again.
  void addRate();
  void editRate();

  bool vehicleMode() const { return vehicle_; }
  bool priceMode() const { return prices_ != nullptr; }
  const std::string& linkedRate() const { return rate_; }
  const std::vector<std::string>& rateRows() const { return rateCodes_; }

  controls::txt *txtbatch, *txtrsn, *txtexpiry, *txtmfgdate;
  std::map<std::string, controls::txt*> vehicleBoxes;  // by field name
  controls::txt *txtmrp, *txtpvr, *txtsprice, *txtsprice2;
  controls::clist* prices_ = nullptr;
  controls::btn *cmdsave, *cmdexit;

 private:
  void loadRates();
  void openRate(bool add);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The reference box follows SRNOINBCH again once the boxes have taken
  // their stored look.
  void showEvent(QShowEvent* e) override;
  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  bool addmode_;
  bool vehicle_ = false, medicalMfg_ = false;
  std::string code_, product_, pack_, rate_, serialWord_;
  std::vector<std::string> rateCodes_;
};

// Registers the screen for the serial drop-down lists (key "bch", menu id
// "batchmas"), with the price panel for the medical trade.
void registerMasbatchadd();

}  // namespace orv::forms::masters
