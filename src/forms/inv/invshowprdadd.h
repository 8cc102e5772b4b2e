#pragma once
// The general line entry `invshowprdadd` ("Item Modification Window"):
// make, model, pack, unit and tax category chosen in that order from their
// lists, the line priced from the price list or from the tax-inclusive
// rate, and saved through the line pipeline (programs/lines/line_save.h),
// which checks, moves stock, totals the document and hands a product kept
// per serial to the serial pick `invbchadd`. In add mode the screen stays
// open for the next line; in edit mode it closes after one save. Esc is
// Exit, which writes nothing.
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>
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
#include "programs/lines/line_rules.h"
#include "programs/inv/due_challan.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_save.h"

namespace orv::forms::inv {

// The line screens that share this screen's lists and figures: the general
// one, the medical one `invshowprdaddmd` (a batch per line, free goods, the
// party's last deal, the salesman's due challans) and the weight one
// `invshowprdaddwt` (unit weight, weight, the piece-weight grid, the last
// purchase), and the return lines of notes `scrinvshowprdadd` (SCR) and
// `pcrinvshowprdadd` (PCR): quantity stored negative, a discount per piece,
// the rate from the tax-paid rate (scrinvshowprdadd.cpp); and the medical
// trade's return lines `scrinvshowprdaddmd` (SCR) and `pcrinvshowprdaddmd`
// (PCR): a batch per line with free goods, returned (scrinvshowprdaddmd.cpp).
enum class LineVariant { General, Medical, Weight, Return, MedicalReturn };

class invshowprdadd : public line_parts::LineDialog {
  Q_OBJECT
 public:
  invshowprdadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call,
                QWidget* parent = nullptr, LineVariant variant = LineVariant::General);
  ~invshowprdadd() override;

  // "Save": the line as typed through the pipeline. True when saved.
  bool save();
  // "Exit".

  // The handlers of the list chain and the fields, in the order the user
  // passes them.
  void makeLeft();
  void modelChanged();
  void modelLeft();
  void packLeft();
  void taxLeft();
  void rateFromInclusive();
  void amountAgain();
  void priceChosen();
  // F2 (new row) and F3 (the chosen row) in "Prices": the price master
  // entry for the line's product and pack, with the price-master right
  // from a line screen; the list is read again afterwards.
  void priceMaster(bool add);

  // The line as the screen holds it now.
  programs::lines::LineEntry entry() const;
  bool addMode() const { return call_.addmode21; }
  const std::string& savedEunq() const { return savedEunq_; }

  controls::dropdownlst *cmbmake, *cmbmodel, *cmbpack, *cmbunit, *cmbtax, *cmbdisctype, *cmbschtype;
  controls::txt *txtqty, *txtrate, *txtnetrate, *txtamt, *txtdisc, *txtsch, *txtcst, *txtvat, *txtmargin,
      *txtaddcess;
  QCheckBox* chkwarranty;
  QLabel* lblstock;
  controls::clist* lstprices;
  controls::btn *cmdsave, *cmdexit;

  // The medical line's controls (null on the other screens).
  controls::dropdownlst* cmbbatch = nullptr;
  controls::txt *txtqtyf = nullptr, *txtmrp = nullptr;
  QLabel* lblolddetails = nullptr;
  // The weight line's controls (null on the other screens).
  controls::txt *txtunitwt = nullptr, *txtweight = nullptr;
  QTableWidget* wtdtl = nullptr;  // piece weights: weight of one piece, pieces
  QLabel* lbllastcost = nullptr;
  // The return line's tax texts (the category's name and its rate text).
  controls::txt *txttaxname = nullptr, *txttaxrate = nullptr;
  // The return line's hidden SCH Less and RCV Less, from the price row applied.
  const Decimal& schLess() const { return schLess_; }
  const Decimal& rcvLess() const { return rcvLess_; }

  LineVariant variant() const { return variant_; }
  // Medical: leaving the batch list; the due challan rows handed back (the
  // first is taken now, the others by the next lines; the serial rows of a
  // product kept per serial all make one line).
  void batchLeft();
  void takeChallanPicks(const std::vector<programs::inv::DueChallanRow>& picks);
  const std::string& challanLine() const { return challanLine_; }
  const std::vector<std::string>& challanSerials() const { return challanSerials_; }
  // Weight: the grid's totals into quantity and weight; the weight again
  // from the unit weight; the grid's rows.
  void piecesAgain();
  void weightAgain();
  std::vector<programs::lines::PieceWeight> pieces() const;
  void setPieces(const std::vector<programs::lines::PieceWeight>& rows);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadPrices();
  void applyPrice(int row);
  void loadEdited();
  void focusOn(const std::string& control);
  programs::lines::TaxPercents percents() const;
  void openSerials(Session& session, const programs::inv::DocumentContext& c, std::string_view unq,
                   std::string_view eunq, int expected);
  // What the variants and returns do to the general layout: a caption by
  // its text, a control hidden with its caption, a control (with its
  // caption, made when there is none) placed at a row and column, the tax
  // texts put where the category list stood.
  QLabel* captionOf(const std::string& name) const;
  void hideCaptioned(QWidget* w, const char* name);
  void placeCaptioned(QGridLayout* grid, const std::string& text, QWidget* w, int row, int col);
  void taxTextsOnTop(QGridLayout* grid);
  // The make and model of the line selected in the note's list, else of the
  // note's last line (by key): never another document's.
  std::pair<std::string, std::string> listedOrLastLine() const;
  // A return's hand-offs: the note's stored footer totals, and the link to
  // the sales bill returned.
  programs::lines::LineHandOffs returnHandOffs();
  // A party return's bill, chosen on the sold bills before the save (the
  // quantity checked against it there): put into the entry, and the link
  // hand-off after the save dropped (Exit there: the line goes without one).
  void pickBillBeforeSave(programs::lines::LineEntry& e, programs::lines::LineHandOffs& handOffs);
  // A save's answer taken: a refusal focuses its control (false); a saved
  // line goes to the document, and an edit, or the item limit reached,
  // closes the screen (true, `closed` set).
  bool lineSavedHere(const programs::lines::LineSaveResult& r, bool& closed);
  // The variants' parts (invshowprdadd_trades.cpp).
  void createBatchList();
  void createVariant();
  void buildVariant(QGridLayout* grid, int row, QVBoxLayout* box);
  void loadEditedVariant();
  void variantModelLeft();
  void variantPackLeft();
  void variantEntry(programs::lines::LineEntry& e) const;
  void variantCleared();
  programs::lines::LineVariantRules rules() const;
  void challanCheck();
  std::string headerField(const char* field) const;
  // The return lines' parts (scrinvshowprdadd.cpp).
  bool partyReturn() const;
  void createReturn();
  void buildReturn(QGridLayout* grid);
  void returnStart();
  void loadEditedReturn();
  void returnTaxShown();
  void returnUnitLeft();
  void returnRateAgain();
  void returnPriceApplied(const programs::lines::PriceRow& row);
  std::vector<programs::lines::PriceRow> shownPrices() const;
  bool saveReturn();
  // The medical return lines' parts (scrinvshowprdaddmd.cpp).
  bool medicalReturn() const { return variant_ == LineVariant::MedicalReturn; }
  void createMedicalReturn();
  void buildMedicalReturn(QGridLayout* grid);
  void medicalReturnStart();
  void loadEditedMedicalReturn();
  void medicalReturnTaxShown();
  void medicalReturnBatches();
  void medicalReturnBatchLeft();
  void medicalReturnPriceApplied(int row);
  void medicalReturnEntry(programs::lines::LineEntry& e) const;
  bool saveMedicalReturnLine();

  Shell& shell_;
  programs::inv::DocumentContext context_;
  LineHandOver call_;
  controls::ScreenContext ctx_;
  std::string priceProduct_, pricePack_, storedProduct_, storedPack_, savedEunq_, lastMake_, lastModel_;
  std::vector<std::string> priceCodes_;
  double stockFigure_ = 0;
  bool etop_ = false;
  bool loadingPrices_ = false;
  std::vector<std::pair<QWidget*, std::function<void()>>> leaving_;
  LineVariant variant_ = LineVariant::General;
  std::map<std::string, QLabel*> captions_;
  std::string storedBatch_, challanLine_;
  std::vector<std::string> challanSerials_;  // the challan serial rows the line is made from
  std::vector<programs::inv::DueChallanRow> challanQueue_;
  Decimal schLess_, rcvLess_;
};

// The caption of the screen.
inline constexpr const char* kLineEntryCaption = "Item Modification Window";

// Opens the screen modally on the document and line of `call`.
void openinvshowprdadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
// The medical and weight line entries, modally.
void openinvshowprdaddmd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
void openinvshowprdaddwt(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
// The return lines of notes: sales return (SCR), purchase return (PCR).
void openscrinvshowprdadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
void openpcrinvshowprdadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
// Puts the two return line screens into the openers.
void registerReturnLineScreens(DocumentScreens& screens);
// The medical trade's return lines, modally, and their openers.
void openscrinvshowprdaddmd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
void openpcrinvshowprdaddmd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& call);
void registerMedicalReturnLineScreens(DocumentScreens& screens);
// The due challan list of a product for a salesman: the rows chosen with
// "Add to Invoice" (none on Exit).
std::vector<programs::inv::DueChallanRow> openduechallan(Shell& shell, const std::string& product,
                                                         const std::string& salesman);

}  // namespace orv::forms::inv
