#include "app/screens_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <tuple>
#include <iostream>
#include <set>

#include "controls/masters.h"
#include "controls/screen.h"
#include "controls/screen_check.h"
#include "controls/streeview.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/acc/accbalnegative.h"
#include "forms/acc/accbilldue.h"
#include "forms/acc/accemode.h"
#include "forms/acc/accshow.h"
#include "forms/acc/installmentadd.h"
#include "forms/acc/installmentlnadd.h"
#include "forms/acc/installmentview.h"
#include "forms/invr/cmana.h"
#include "forms/invr/register.h"
#include "forms/invr/rptmissingbills.h"
#include "forms/invr/rptratelog.h"
#include "forms/invr/rptsgodown.h"
#include "forms/invr/salregstyle2.h"
#include "forms/invr/vehicle_registers.h"
#include "forms/accr/installmentchart.h"
#include "forms/accr/installmentpost.h"
#include "forms/invr/anaschsal.h"
#include "forms/invr/salregstyle3.h"
#include "forms/invr/vat_sti_reg.h"
#include "forms/invr/serialchklst.h"
#include "forms/invr/stchlgr.h"
#include "forms/invr/stchlgr_os.h"
#include "forms/invr/stchlgr_os_dueshow.h"
#include "forms/invr/stklgr.h"
#include "forms/invr/stklists.h"
#include "forms/acc/accshowadd.h"
#include "forms/acc/jrnlshowadd.h"
#include "forms/accr/lgr_anex.h"
#include "forms/accr/duesshow.h"
#include "forms/accr/finbook.h"
#include "lib/date.h"
#include "programs/accounts/demo_dues.h"
#include "forms/acc/accbillopdue.h"
#include "forms/acc/accintrfed.h"
#include "forms/acc/accopnetfed.h"
#include "forms/acc/accexpenseadd.h"
#include "forms/util/spcact.h"
#include "forms/util/purchklst.h"
#include "forms/util/yearend.h"
#include "forms/inv/invshow_challan_rtoadd.h"
#include "forms/inv/invauto_rto_covernote.h"
#include "forms/inv/invautosalebchadd.h"
#include "forms/inv/invshowprdaddauto.h"
#include "forms/inv/scrinvshowprdaddauto.h"
#include "forms/inv/invbatchshowprdadd.h"
#include "forms/inv/invgodownprdadd.h"
#include "forms/inv/invgodownshow.h"
#include "forms/inv/invshowgdwntr.h"
#include "forms/inv/invshowgdwntr_add.h"
#include "forms/inv/pdigen.h"
#include "programs/stock/godown_register.h"
#include "programs/lines/vehicle_lines.h"
#include "forms/inv/invbchadd.h"
#include "forms/masters/master_list.h"
#include "forms/shares/s_demat.h"
#include "forms/shares/s_adjsale.h"
#include "forms/shares/s_chkval.h"
#include "forms/shares/s_inv.h"
#include "forms/shares/s_invadd.h"
#include "forms/shares/s_invladd.h"
#include "forms/shares/s_invioadd.h"
#include "forms/inv/invshow_log.h"
#include "forms/inv/invshow.h"
#include "forms/inv/invshowadd.h"
#include "forms/inv/invproductionshowadd.h"
#include "forms/inv/productionsheet.h"
#include "programs/production/production.h"
#include "forms/inv/invshowbchadd.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/inv/invshowprdadd_parts.h"
#include "forms/inv/scrinvshowadd.h"
#include "forms/inv/scrprint.h"
#include "forms/inv/scrinvshowretadd.h"
#include "forms/inv/srvinvshow.h"
#include "forms/inv/srvinvshowadd.h"
#include "forms/inv/srvinvshowbchadd.h"
#include "forms/inv/srvinvshowprdadd.h"
#include "lib/rows.h"
#include "programs/lines/line_rules.h"
#include "programs/inv/document_context.h"
#include "programs/lines/return_lines.h"
#include "programs/lines/medical_returns.h"
#include "programs/notes/money_lines.h"
#include "forms/inv/document_screens.h"
#include "forms/inv/gdwnstk.h"
#include "forms/inv/insurancenoteadd.h"
#include "forms/inv/rtoadd.h"
#include "forms/inv/rtorcadd.h"
#include "forms/insure/i_masadd.h"
#include "forms/insure/i_trnadd.h"
#include "forms/inv/purreg3.h"
#include "forms/inv/duechallantoinv.h"
#include "forms/inv/duechallantoinvsingle.h"
#include "forms/inv/invtosipmove.h"
#include "forms/accr/bpt_trialview.h"
#include "forms/invr/stkrpts.h"
#include "forms/invr/pdi_registers.h"
#include "forms/invr/vatannex.h"
#include "forms/invr/vatcnt.h"
#include "forms/invr/vatmiscrpt.h"
#include "forms/invr/vatregrpt.h"
#include "forms/accr/fbclstkf.h"
#include "forms/accr/deprichart.h"
#include "forms/inv/invprint.h"
#include "forms/masters/master_list.h"
#include "programs/vouchers/instalment_demo.h"
#include "programs/accounts/trialbld.h"

namespace orv::app {

namespace {

// A message box (or the frameless wait window) rather than a screen.
bool isMessage(QWidget* w) {
  return qobject_cast<QMessageBox*>(w) || w->objectName() == "orvwait";
}

std::string messageText(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w)) return box->text().toStdString();
  if (auto* label = w->findChild<QLabel*>()) return label->text().toStdString();
  return w->windowTitle().toStdString();
}

void closeMessage(QWidget* w) {
  if (auto* d = qobject_cast<QDialog*>(w)) d->done(0);
  else w->close();
}

// Waits for the screen that `start` opens, checks it and closes it.
// Message boxes that show meanwhile are noted and answered with their
// default.
class ScreenCatcher : public QObject {
 public:
  // `distinct`: added to the screen's name when a screen of that name was
  // checked already (its picture is kept beside the first one's).
  ScreenCatcher(QWidget* menu, std::string fallbackName, QString dir, std::string distinct = "")
      : menu_(menu), name_(std::move(fallbackName)), dir_(std::move(dir)), distinct_(std::move(distinct)) {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  }

  controls::ScreenVerdict run(const std::function<void()>& start) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before_.insert(w);
    timer_.start();
    clock_.start();
    start();  // returns when the screen has closed
    timer_.stop();
    if (!probed_) verdict_.faults.push_back("no screen opened");
    if (verdict_.name.empty()) verdict_.name = name_;
    for (const std::string& m : messages_) notes_.push_back("message \"" + m + "\"");
    return verdict_;
  }
  std::vector<std::string> notes_;
  bool escCloses = true;  // false: the screen must stay open on Esc

 private:
  void tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != menu_ && isMessage(modal)) {
      messages_.push_back(messageText(modal));
      closeMessage(modal);
      return;
    }
    if (probing_ || probed_) return;
    QDialog* screen = modal && modal != menu_ ? qobject_cast<QDialog*>(modal) : nullptr;
    if (!screen) {
      // A screen shown before it was made modal is not on Qt's modal stack.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d != menu_ && d->isVisible() && !before_.count(d))
          screen = d;
    }
    if (!screen) {
      if (clock_.elapsed() > controls::kScreenPatienceMs) {
        // Nothing came: give up on this one.
        probed_ = true;
        verdict_.faults.push_back("no screen within " + std::to_string(controls::kScreenPatienceMs / 1000) +
                                  " seconds");
      }
      return;
    }
    if (screen != modal) verdict_.faults.push_back("the screen is shown but not modal");
    probing_ = true;
    std::string name = screen->objectName().toStdString();
    if (name.empty()) name = name_;
    static std::set<std::string> checked;
    if (!checked.insert(name).second && !distinct_.empty()) name += "_" + distinct_;
    controls::ScreenProbe probe;
    probe.pictureDir = dir_;
    probe.escCloses = escCloses;
    controls::ScreenVerdict v = probe.run(*screen, name);
    v.faults.insert(v.faults.begin(), verdict_.faults.begin(), verdict_.faults.end());
    verdict_ = v;
    probed_ = true;
    probing_ = false;
  }

  QWidget* menu_;
  std::string name_;
  QString dir_;
  std::string distinct_;
  QTimer timer_;
  QElapsedTimer clock_;
  bool probing_ = false, probed_ = false;
  std::set<QWidget*> before_;
  controls::ScreenVerdict verdict_;
  std::vector<std::string> messages_;
};

// The key of the first production receipt (blank when there is none).
std::string firstReceipt(forms::Shell& shell) {
  const auto receipts = programs::production::receiptList(shell.session);
  return receipts.empty() ? std::string() : receipts.front().unq;
}

// The first code of a company table: open under `alias`, or else read
// from its file.
std::string firstCode(forms::Shell& shell, const char* alias, const char* stem) {
  engine::Table* t = shell.session.workspace().byAlias(alias);
  std::unique_ptr<engine::Table> opened;
  if (!t) {
    if (auto path = engine::resolvePath(shell.company.file(stem))) {
      opened = engine::Table::open(*path);
      t = opened.get();
    }
  }
  if (!t) return "";
  const std::uint32_t keep = t->recno();
  t->goTop();
  std::string code = t->eof() ? "" : std::string(engine::trim(t->text("code")));
  if (keep >= 1 && keep <= t->recordCount()) t->go(keep);
  return code;
}

struct Tally {
  int passed = 0, failed = 0;
  void add(const controls::ScreenVerdict& v, const std::string& what,
           const std::vector<std::string>& notes) {
    std::string line;
    if (v.passed()) {
      ++passed;
      line = "PASS  ";
    } else {
      ++failed;
      line = "FAIL  ";
    }
    line += v.name + " (" + what + ")";
    for (const std::string& f : v.faults) line += "\n        - " + f;
    for (const std::string& n : notes) line += "\n        . " + n;
    std::cout << line << std::endl;
  }
};

}  // namespace

void runMenuOpening(forms::mainmenu& menu, const std::string& menuid) {
  QTimer::singleShot(0, &menu, [&menu, menuid] { menu.choose(menuid); });
  controls::openScreen(menu);
}

int runScreenCheck(forms::mainmenu& menu, forms::Shell& shell, const QString& dir) {
  Tally tally;
  controls::prepareScreenWindow(menu);
  // The page hosts draw once their pages have loaded.
  int pending = 0;
  for (controls::streeview* page : {menu.Streeview1(), menu.msg_ie()}) {
    if (!page) continue;
    ++pending;
    QObject::connect(page, &controls::streeview::loaded, &menu, [&pending] { --pending; },
                     Qt::SingleShotConnection);
  }
  menu.show();
  controls::waitUntil([&] { return pending <= 0; }, controls::kScreenPatienceMs);
  controls::waitUntil([] { return false; }, 700);  // and have drawn them

  // The main menu itself: Esc must leave it open.
  {
    controls::ScreenProbe probe;
    probe.pictureDir = dir;
    probe.escCloses = false;
    probe.closeAfter = false;
    tally.add(probe.run(menu, "mainmenu"), "main menu", {});
  }

  // Every screen the dispatch opens, as chosen from the menu.
  std::set<std::string> seen;
  for (const forms::DispatchEntry& e : forms::dispatchTable()) {
    if (!e.open || !seen.insert(e.menuid).second) continue;
    if (e.action != forms::MenuAction::Master && e.action != forms::MenuAction::Screen) continue;
    std::string fallback = e.screen;
    std::replace(fallback.begin(), fallback.end(), '/', '_');
    ScreenCatcher catcher(&menu, fallback, dir, e.menuid);
    controls::ScreenVerdict v = catcher.run([&] { menu.choose(e.menuid); });
    tally.add(v, std::string("menu id ") + e.menuid, catcher.notes_);
  }

  // The stock at godown list, as the godown management menu opens it.
  {
    ScreenCatcher catcher(&menu, "gdwnstk", dir, "gdwnstk");
    controls::ScreenVerdict v = catcher.run([&] { forms::inv::opengdwnstk(shell); });
    tally.add(v, "stock at godown", catcher.notes_);
  }

  // The document entry screen as the browser's Add opens it, on the first
  // sales and purchase book and on the stock kinds.
  for (const auto& [kind, letter, menuid] :
       std::initializer_list<std::tuple<programs::inv::DocumentKind, const char*, const char*>>{
           {programs::inv::DocumentKind::SLI, "S", "salinv"},
           {programs::inv::DocumentKind::PUR, "P", "incombill"},
           {programs::inv::DocumentKind::STI, "STI", "stkout"},
           {programs::inv::DocumentKind::POB, "POB", "opstk"}}) {
    std::string book = letter;
    if (book.size() == 1) {
      book.clear();
      if (engine::Table* bk = shell.session.workspace().byAlias("bk"))
        for (bk->goTop(); !bk->eof() && book.empty(); bk->skip())
          if (programs::inv::isNumberedSalesBook(bk->trimmed("code")) == (letter[0] == 'S') &&
              (programs::inv::isNumberedSalesBook(bk->trimmed("code")) ||
               programs::inv::isNumberedPurchaseBook(bk->trimmed("code"))))
            book = bk->trimmed("code");
      if (book.empty()) continue;
    }
    // The book's browser, on the demo's own documents.
    if (kind == programs::inv::DocumentKind::SLI || kind == programs::inv::DocumentKind::PUR) {
      ScreenCatcher browser(&menu, "invshow", dir, book);
      controls::ScreenVerdict v = browser.run([&, kind = kind, menuid = menuid] {
        forms::inv::openinvshow(shell, programs::inv::routeDocument(shell.session, kind, book, menuid));
      });
      tally.add(v, "document browser, " + book, browser.notes_);
    }
    ScreenCatcher catcher(&menu, "invshowadd", dir, book);
    controls::ScreenVerdict v = catcher.run([&, kind = kind, menuid = menuid] {
      const programs::inv::DocumentContext c = programs::inv::routeDocument(shell.session, kind, book, menuid);
      forms::inv::openinvshowadd(shell, c, forms::inv::EntryHandOver{"......", true, true, ""});
    });
    tally.add(v, "document entry, " + book, catcher.notes_);
    // The amount line screens, as the entry screen opens them on a new
    // line of this book (nothing is saved: Esc closes).
    if (kind == programs::inv::DocumentKind::SLI || kind == programs::inv::DocumentKind::PUR) {
      const programs::inv::DocumentContext c = programs::inv::routeDocument(shell.session, kind, book, menuid);
      forms::inv::LineHandOver h;
      h.unq21 = "999999";
      h.bkcode21 = book;
      h.bksubtype = std::string(programs::inv::kindCode(kind));
      const char* name = kind == programs::inv::DocumentKind::SLI ? "invshowamtadd" : "invshowprdrevadd";
      ScreenCatcher lineCatcher(&menu, name, dir);
      controls::ScreenVerdict lv = lineCatcher.run([&] { forms::inv::documentScreens(shell.session).lineScreens.at(name)(shell, c, h); });
      tally.add(lv, "amount line screen of book " + book, lineCatcher.notes_);
    }
  }

  // The service memo browser, as the service centre menu opens it on the
  // book that shows the challan boxes.
  {
    ScreenCatcher catcher(&menu, "srvinvshow", dir);
    controls::ScreenVerdict v = catcher.run([&] {
      forms::inv::opensrvinvshow(shell, programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::WCR,
                                                                     "WCR", "srvmanage"));
    });
    tally.add(v, "service memo browser, WCR", catcher.notes_);
  }

  // The service memo entry as the browser's Add opens it, its two line
  // screens and the serial capture with its row screen on a line that is
  // not stored (nothing is saved: Esc closes each).
  {
    const programs::inv::DocumentContext c =
        programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::WCR, "WCR", "srvmanage");
    forms::inv::MemoSerialCall serials;
    serials.pick.unq21 = "999999";
    serials.pick.eunq21 = "999999999";
    serials.pick.prd21 = firstCode(shell, "prd", "mprd");
    const std::pair<const char*, std::function<void()>> memoScreens[] = {
        {"srvinvshowadd",
         [&] { forms::inv::opensrvinvshowadd(shell, c, forms::inv::MemoHandOver{"......", true, false, {}}); }},
        {"srvinvshowprdadd",
         [&] {
           forms::inv::LineHandOver h;
           h.unq21 = "999999";
           forms::inv::opensrvinvshowprdadd(shell, c, h);
         }},
        {"srvinvshowprdaddparts",
         [&] {
           forms::inv::LineHandOver h;
           h.unq21 = "999999";
           forms::inv::opensrvinvshowprdaddparts(shell, c, h);
         }},
        // A line needing no rows, so that Esc leaves the capture.
        {"srvinvshowbchadd", [&] { forms::inv::opensrvinvshowbchadd(shell, c, serials); }},
        {"srvinvbchadd",
         [&] {
           forms::inv::MemoSerialCall row = serials;
           row.pick.nos21 = 1;
           forms::inv::srvinvbchadd screen(shell, c, row, {});
           forms::masters::runModal(shell.session, screen);
         }},
    };
    for (const auto& [name, start] : memoScreens) {
      ScreenCatcher memoCatcher(&menu, name, dir);
      controls::ScreenVerdict mv = memoCatcher.run(start);
      tally.add(mv, "service memo screens, WCR", memoCatcher.notes_);
    }
  }

  // The note entry screens of both books, as the note browser's Add opens
  // them (nothing is saved: Esc closes).
  for (const auto kind : {programs::inv::DocumentKind::SCR, programs::inv::DocumentKind::PCR}) {
    const std::string name = kind == programs::inv::DocumentKind::SCR ? "scrinvshowadd" : "pcrinvshowadd";
    ScreenCatcher catcher(&menu, name, dir);
    controls::ScreenVerdict v = catcher.run([&] {
      const programs::inv::DocumentContext c = programs::inv::routeDocument(shell.session, kind, "");
      forms::inv::openscrinvshowadd(shell, c, forms::inv::NoteHandOver{"......", true, true, {}});
    });
    tally.add(v, "note entry, " + std::string(programs::inv::kindCode(kind)), catcher.notes_);
  }

  // The cover note entry, as its browser's Add opens it (nothing is saved:
  // Esc closes).
  {
    ScreenCatcher catcher(&menu, "insurancenoteadd", dir);
    controls::ScreenVerdict v = catcher.run([&] { forms::inv::openinsurancenoteadd(shell, {}); });
    tally.add(v, "cover note entry", catcher.notes_);
  }
  for (const char* name : {"rtoadd", "rtorcadd"}) {
    ScreenCatcher catcher(&menu, name, dir);
    controls::ScreenVerdict v = catcher.run([&] {
      if (std::string(name) == "rtoadd") forms::inv::openrtoadd(shell, {});
      else forms::inv::openrtorcadd(shell, {});
    });
    tally.add(v, std::string(name == std::string("rtoadd") ? "registration entry" : "registration receipt entry"),
              catcher.notes_);
  }
  // The insurance entries, as their browsers' Add opens them (Esc closes).
  for (const char* name : {"i_masadd", "i_trnadd"}) {
    ScreenCatcher catcher(&menu, name, dir);
    controls::ScreenVerdict v = catcher.run([&] {
      if (std::string(name) == "i_masadd") forms::insure::openi_masadd(shell, {});
      else forms::insure::openi_trnadd(shell, {});
    });
    tally.add(v, std::string(name == std::string("i_masadd") ? "insurance policy entry" : "insurance payment entry"),
              catcher.notes_);
  }

  // The note print screen, as the note browser's Print opens it on the
  // book's first note (nothing is printed: Esc closes).
  {
    ScreenCatcher catcher(&menu, "scrprint", dir);
    controls::ScreenVerdict v = catcher.run([&] {
      const programs::inv::DocumentContext c =
          programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SCR, "");
      std::string unq;
      if (engine::Table* headers = shell.session.workspace().byAlias(c.invflh)) {
        for (headers->goTop(); !headers->eof(); headers->skip()) {
          if (headers->trimmed("f_mbook") == "SCR") {
            unq = headers->trimmed("unq");
            break;
          }
        }
      }
      forms::inv::printNoteFromBrowser(shell, c, unq);
    });
    tally.add(v, "note print", catcher.notes_);
  }

  // The note money line screens of both books, as the note entry opens them
  // on a new line (nothing is saved: Esc closes).
  for (const auto kind : {programs::inv::DocumentKind::SCR, programs::inv::DocumentKind::PCR}) {
    const programs::inv::DocumentContext c = programs::inv::routeDocument(shell.session, kind, "");
    for (const std::string& name : programs::notes::moneyLineScreens()) {
      if (name.starts_with("scr") != (kind == programs::inv::DocumentKind::SCR)) continue;
      forms::inv::LineHandOver h;
      // A note of the demo's book, so that the lists show its era's rows.
      h.unq21 = "999999";
      if (engine::Table* notes = shell.session.workspace().byAlias(c.invflh))
        for (notes->goTop(); !notes->eof() && h.unq21 == "999999"; notes->skip())
          if (notes->trimmed("f_mbook") == c.bkcode21 && notes->number("crdtype") >= 2) h.unq21 = notes->trimmed("unq");
      h.bkcode21 = c.bkcode21;
      h.bksubtype = std::string(programs::inv::kindCode(kind));
      ScreenCatcher lineCatcher(&menu, name, dir);
      controls::ScreenVerdict lv =
          lineCatcher.run([&] { forms::inv::documentScreens(shell.session).lineScreens.at(name)(shell, c, h); });
      tally.add(lv, "note line screen, " + std::string(programs::inv::kindCode(kind)), lineCatcher.notes_);
    }
  }

  // The return line screens of both books, the general and the medical
  // trade's, on a return note of the demo when there is one (nothing is
  // saved: Esc closes).
  const std::pair<std::string (*)(programs::inv::DocumentKind), const char*> returnScreens[] = {
      {[](programs::inv::DocumentKind k) { return std::string(programs::lines::returnLineScreen(k)); },
       "return line screen, "},
      {[](programs::inv::DocumentKind k) { return std::string(programs::lines::medicalReturnSide(k).screen); },
       "medical return line screen, "}};
  for (const auto& [screenOf, label] : returnScreens)
    for (const auto kind : {programs::inv::DocumentKind::SCR, programs::inv::DocumentKind::PCR}) {
      const programs::inv::DocumentContext c = programs::inv::routeDocument(shell.session, kind, "");
      const std::string name = screenOf(kind);
      forms::inv::LineHandOver h;
      h.unq21 = "999999";
      if (engine::Table* notes = shell.session.workspace().byAlias(c.invflh))
        for (notes->goTop(); !notes->eof() && h.unq21 == "999999"; notes->skip())
          if (notes->trimmed("f_mbook") == c.bkcode21 && notes->number("crdtype") == 1) h.unq21 = notes->trimmed("unq");
      h.bkcode21 = c.bkcode21;
      h.bksubtype = std::string(programs::inv::kindCode(kind));
      ScreenCatcher catcher(&menu, name, dir);
      controls::ScreenVerdict v =
          catcher.run([&] { forms::inv::documentScreens(shell.session).lineScreens.at(name)(shell, c, h); });
      tally.add(v, label + std::string(programs::inv::kindCode(kind)), catcher.notes_);
    }

  // The return lines' serial lists and the party return's serial pick, on
  // the first return line of a serial-kept product of each book (a line of
  // no rows when there is none), and the link of a party return to its bill.
  for (const auto kind : {programs::inv::DocumentKind::SCR, programs::inv::DocumentKind::PCR}) {
    const programs::inv::DocumentContext c = programs::inv::routeDocument(shell.session, kind, "");
    forms::inv::SerialPickCall call;
    call.unq21 = "999999";
    call.eunq21 = "999999999";
    call.prd21 = firstCode(shell, "prd", "mprd");
    std::string party;
    engine::Table* lines = shell.session.workspace().byAlias(c.invfll);
    engine::Table* products = shell.session.workspace().byAlias("prd");
    if (lines && products)
      for (lines->goTop(); !lines->eof(); lines->skip()) {
        if (lines->trimmed("f_mbook") != c.bkcode21 || lines->trimmed("ttype") != "R") continue;
        if (!rows::find(*products, {{"code", lines->trimmed("f_mprd")}}, "code") || !products->logical("lotwise"))
          continue;
        call.unq21 = lines->trimmed("unq");
        call.eunq21 = lines->trimmed("eunq");
        call.prd21 = lines->trimmed("f_mprd");
        call.nos21 = programs::lines::expectedSerialRows(lines->number("qty"));
        party = lines->trimmed("f_mas");
        break;
      }
    const std::string list = kind == programs::inv::DocumentKind::SCR ? "scrinvshowbchadd" : "pcrinvshowbchadd";
    ScreenCatcher listCatcher(&menu, list, dir);
    controls::ScreenVerdict v = listCatcher.run([&] { forms::inv::openscrinvshowbchadd(shell, c, call); });
    tally.add(v, "return serial list, " + std::string(programs::inv::kindCode(kind)), listCatcher.notes_);
    if (kind != programs::inv::DocumentKind::SCR) continue;
    {
      forms::inv::SerialPickCall pick = call;
      pick.nos21 = 99;  // the pick stays open on its first serial
      ScreenCatcher pickCatcher(&menu, "scrinvbchadd", dir);
      controls::ScreenVerdict pv = pickCatcher.run([&] {
        forms::inv::invbchadd screen(shell, c, pick);
        forms::masters::runModal(shell.session, screen);
      });
      tally.add(pv, "party return serial pick", pickCatcher.notes_);
    }
    ScreenCatcher linkCatcher(&menu, "scrinvshowretadd", dir);
    controls::ScreenVerdict lv = linkCatcher.run([&] {
      forms::inv::scrinvshowretadd screen(shell, c, {call.unq21, call.eunq21, call.prd21, party});
      forms::masters::runModal(shell.session, screen);
    });
    tally.add(lv, "sold bills of a party return", linkCatcher.notes_);
  }

  // The document browser's log viewer (opened from the browser, not the menu).
  {
    ScreenCatcher catcher(&menu, "invshow_log", dir);
    controls::ScreenVerdict v = catcher.run([&] {
      forms::inv::invshow_log viewer(shell, "salinv", "S01", "000001");
      forms::inv::runScreen(shell.session, viewer, controls::ScreenSize::Fixed);
    });
    tally.add(v, "transaction log viewer", catcher.notes_);
  }

  // The ledger the annexure and the trial balance view open for an account.
  {
    ScreenCatcher catcher(&menu, "lgr_anex", dir);
    controls::ScreenVerdict v = catcher.run([&] {
      forms::accr::lgr_anex screen(shell, firstCode(shell, "mas", "mas"));
      forms::masters::runModal(shell.session, screen);
    });
    tally.add(v, "ledger opened from the annexure", catcher.notes_);
  }

  // The document line screens, as the entry screen opens them on a new
  // sales invoice of the first sales book (nothing is saved: Esc closes).
  {
    std::string book;
    if (engine::Table* books = shell.session.workspace().byAlias("bk"))
      for (books->goTop(); !books->eof() && book.empty(); books->skip())
        if (books->trimmed("code").starts_with('S')) book = books->trimmed("code");
    if (!book.empty()) {
      const programs::inv::DocumentContext context =
          programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SLI, book, "salinv");
      const std::pair<const char*, std::function<void()>> lineScreens[] = {
          {"invshowprdadd",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             forms::inv::openinvshowprdadd(shell, context, call);
           }},
          {"invbchadd",
           [&] {
             forms::inv::SerialPickCall call;
             call.unq21 = "999999";
             call.eunq21 = "999999999";
             call.prd21 = firstCode(shell, "prd", "mprd");
             call.nos21 = 1;
             forms::inv::openinvbchadd(shell, context, call);
           }},
          // The trade line screens on the same invoice (the weight one with
          // its piece-weight grid), and the due challan list of a product.
          {"invshowprdaddmd",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             forms::inv::openinvshowprdaddmd(shell, context, call);
           }},
          {"invshowprdaddwt",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             forms::inv::openinvshowprdaddwt(shell, context, call);
           }},
          {"duechallan", [&] { forms::inv::openduechallan(shell, firstCode(shell, "prd", "mprd"), ""); }},
          // The spare-parts line screens on the same invoice.
          {"invshowprdaddparts",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             forms::inv::openinvshowprdaddparts(shell, context, call);
           }},
          {"invshowprdaddautoparts",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             forms::inv::openinvshowprdaddautoparts(shell, context, call);
           }},
          // A line needing no rows, so that its list does not start Add.
          {"invshowbchadd",
           [&] {
             forms::inv::SerialPickCall call;
             call.unq21 = "999999";
             call.eunq21 = "999999999";
             call.prd21 = firstCode(shell, "prd", "mprd");
             call.nos21 = 0;
             forms::inv::openinvshowbchadd(shell, context, call);
           }},
      };
      for (const auto& [name, start] : lineScreens) {
        ScreenCatcher catcher(&menu, name, dir);
        controls::ScreenVerdict v = catcher.run(start);
        tally.add(v, std::string("line screen of book ") + book, catcher.notes_);
      }
    }
  }

  // The vehicle line screens on the vehicle books (book type 4): the line
  // entry on a purchase and on a sale, the vehicle details window with three
  // rows, and the multiple chassis pick over the vehicles a sale may take.
  {
    std::string sales, purchases;
    if (engine::Table* books = shell.session.workspace().byAlias("bk"))
      for (books->goTop(); !books->eof(); books->skip())
        if (books->number("bktype") == 4) {
          const std::string code = books->trimmed("code");
          if (code.starts_with('S') && sales.empty()) sales = code;
          if (code.starts_with('P') && purchases.empty()) purchases = code;
        }
    if (!sales.empty() && !purchases.empty()) {
      const auto sale = programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SLI, sales, "salinv");
      const auto purchase =
          programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::PUR, purchases, "incombill");
      std::string bike;
      std::string pack;
      if (engine::Table* batches = shell.session.workspace().byAlias("BATCH"))
        for (batches->goTop(); !batches->eof() && bike.empty(); batches->skip())
          if (!batches->trimmed("purunq").empty() && batches->trimmed("f_mprd").size() == 6 &&
              !batches->trimmed("model").empty()) {
            bike = batches->trimmed("f_mprd");
            pack = batches->trimmed("f_mpack");
          }
      const std::pair<std::string, std::function<void()>> vehicleScreens[] = {
          {"invshowprdaddauto",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             call.bkcode21 = purchases;
             call.bksubtype = "PUR";
             forms::inv::openinvshowprdaddauto(shell, purchase, call);
           }},
          {"invshowprdaddauto",
           [&] {
             forms::inv::LineHandOver call;
             call.unq21 = "999999";
             call.bkcode21 = sales;
             call.bksubtype = "SLI";
             forms::inv::openinvshowprdaddauto(shell, sale, call);
           }},
          {"vehicledetails",
           [&] {
             forms::inv::VehicleDetailsWindow window(std::vector<programs::lines::NewVehicle>(3), true);
             forms::masters::runModal(shell.session, window);
           }},
          {"invautosalebchadd",
           [&] {
             forms::inv::openinvautosalebchadd(
                 shell, programs::lines::offeredVehicles(shell.session, sale, bike, pack, shell.company.PDIENABLE));
           }},
      };
      int n = 0;
      for (const auto& [name, start] : vehicleScreens) {
        ScreenCatcher catcher(&menu, name, dir, ++n == 2 ? sales : std::string());
        controls::ScreenVerdict v = catcher.run(start);
        tally.add(v, "vehicle line screen", catcher.notes_);
      }
    }
  }

  // The vehicle dealer's return line, on a return note of the demo when
  // there is one (nothing is saved: Esc closes).
  {
    const programs::inv::DocumentContext c =
        programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SCR, "");
    forms::inv::LineHandOver h;
    h.unq21 = "999999";
    if (engine::Table* notes = shell.session.workspace().byAlias(c.invflh))
      for (notes->goTop(); !notes->eof() && h.unq21 == "999999"; notes->skip())
        if (notes->trimmed("f_mbook") == c.bkcode21 && notes->number("crdtype") == 1) h.unq21 = notes->trimmed("unq");
    h.bkcode21 = c.bkcode21;
    h.bksubtype = "SCR";
    ScreenCatcher catcher(&menu, programs::lines::kVehicleReturnScreen, dir);
    controls::ScreenVerdict v = catcher.run([&] { forms::inv::openscrinvshowprdaddauto(shell, c, h); });
    tally.add(v, "vehicle return line screen", catcher.notes_);
  }

  // The vehicle register in both modes, the PDI entry adding an opening
  // stock vehicle and editing one, and the swap on the first sales detail
  // that names a vehicle.
  {
    std::string vehicle, salesDetail;
    if (engine::Table* batches = shell.session.workspace().byAlias("BATCH"))
      for (batches->goTop(); !batches->eof() && vehicle.empty(); batches->skip())
        if (batches->number("pdino") > 0) vehicle = batches->trimmed("code");
    if (engine::Table* details = shell.session.workspace().byAlias("twsld"))
      for (details->goTop(); !details->eof() && salesDetail.empty(); details->skip())
        if (!details->trimmed("f_mbatch").empty()) salesDetail = details->trimmed("erunq");
    std::vector<std::pair<std::string, std::function<void()>>> pdiScreens = {
        {"pdigen", [&] { forms::inv::openpdiregister(shell, false); }},
        {"pdigen", [&] { forms::inv::openpdiregister(shell, true); }},
        {"invbatchshowprdadd",
         [&] {
           forms::inv::PdiEntryCall call;
           call.addmode21 = true;
           call.purfeed21 = true;
           forms::inv::openinvbatchshowprdadd(shell, call);
         }},
    };
    if (!vehicle.empty())
      pdiScreens.push_back({"invbatchshowprdadd", [&] {
                              forms::inv::PdiEntryCall call;
                              call.addmode21 = false;
                              call.code21 = vehicle;
                              forms::inv::openinvbatchshowprdadd(shell, call);
                            }});
    if (!salesDetail.empty())
      pdiScreens.push_back({"pdiswap", [&] {
                              forms::inv::openpdiswap(shell, {programs::lines::HistoryKind::Sales, salesDetail});
                            }});
    int n = 0;
    for (const auto& [name, start] : pdiScreens) {
      ++n;
      ScreenCatcher catcher(&menu, name, dir, n == 2 ? "opening" : n == 4 ? "edit" : std::string());
      controls::ScreenVerdict v = catcher.run(start);
      tally.add(v, "vehicle register", catcher.notes_);
    }
  }

  // The godown register's browser and entry of both kinds on the first
  // godown, the outward entry editing the first outward row; the chassis
  // transfers' register and entry, adding and editing the first transfer
  // (nothing is saved: Esc closes).
  {
    namespace ps = programs::stock;
    const auto godowns = ps::godownsByName(shell.session);
    const std::string godown = godowns.empty() ? std::string() : godowns.front().first;
    std::string outward, transfer;
    if (engine::Table* out = shell.session.workspace().byAlias("tgdout"))
      for (out->goTop(); !out->eof() && outward.empty(); out->skip())
        if (out->trimmed("f_mgdwn") == godown) outward = out->trimmed("unq");
    if (engine::Table* moves = shell.session.workspace().byAlias("tgdtrn"))
      for (moves->goTop(); !moves->eof() && transfer.empty(); moves->skip()) transfer = moves->trimmed("unq");
    auto entry = [&](ps::GodownKind kind, bool add, const std::string& unq) {
      forms::inv::GodownEntryCall call;
      call.addmode21 = add;
      call.unq21 = add ? "zzz" : unq;
      call.godowncd21 = godown;
      call.godowntype21 = kind;
      call.menuid1 = kind == ps::GodownKind::Inward ? "gdwnin" : "gdwnout";
      forms::inv::openinvgodownprdadd(shell, call);
    };
    std::vector<std::tuple<std::string, std::string, std::function<void()>>> godownScreens = {
        {"invgodownshow", "GIN", [&] { forms::inv::openinvgodownshow(shell, {godown, ps::GodownKind::Inward, "gdwnin"}); }},
        {"invgodownshow", "GOUT", [&] { forms::inv::openinvgodownshow(shell, {godown, ps::GodownKind::Outward, "gdwnout"}); }},
        {"invgodownprdadd", "GIN", [&] { entry(ps::GodownKind::Inward, true, ""); }},
        {"invgodownprdadd", "GOUT", [&] { entry(ps::GodownKind::Outward, true, ""); }},
        {"invshowgdwntr", "", [&] { forms::inv::openinvshowgdwntr(shell); }},
        {"invshowgdwntr_add", "", [&] { forms::inv::openinvshowgdwntr_add(shell, {true, "..."}); }},
    };
    if (!outward.empty())
      godownScreens.push_back({"invgodownprdadd", "edit", [&, outward] { entry(ps::GodownKind::Outward, false, outward); }});
    if (!transfer.empty())
      godownScreens.push_back({"invshowgdwntr_add", "edit", [&, transfer] {
                                 forms::inv::openinvshowgdwntr_add(shell, {false, transfer});
                               }});
    if (!godown.empty())
      for (const auto& [name, variant, start] : godownScreens) {
        ScreenCatcher catcher(&menu, name, dir, variant);
        controls::ScreenVerdict v = catcher.run(start);
        tally.add(v, "godown register and transfers", catcher.notes_);
      }
  }

  // Every master entry screen, as F2 in a drop-down list opens it.
  for (const std::string& key : controls::registeredMasterKeys()) {
    controls::MasterHandover& h = controls::masterHandover(shell.session);
    h = controls::MasterHandover{};
    h.invkalias = key;
    h.addmode = true;
    h.code21 = ",,,";
    h.frmmaster = false;
    if (key == "bch") {
      h.prdcode21 = firstCode(shell, "prd", "mprd");
      h.pkcode21 = firstCode(shell, "mpack", "mpack");
    }
    ScreenCatcher catcher(&menu, "add_" + key, dir);
    controls::MastersResult result = controls::MastersResult::Opened;
    controls::ScreenVerdict v = catcher.run(
        [&] { result = controls::masters(shell.session, shell.company, h); });
    if (result != controls::MastersResult::Opened) {
      v.faults = {result == controls::MastersResult::NotAuthorized ? "refused: not authorized"
                                                                  : "no screen for the key"};
    }
    tally.add(v, "master entry, key " + key, catcher.notes_);
  }

  // The share portfolio's entry screens, as their lists' Add and Edit open
  // them (on the demo's first row of each master).
  for (const auto& [name, alias] : std::initializer_list<std::pair<const char*, const char*>>{
           {"s_dematadd", "smbook"}, {"s_taxmasadd", "smtax"}, {"s_sharemasadd", "shrmas"}}) {
    // The share entry's add is checked as key smas; an edit needs a row.
    std::vector<std::string> codes;
    if (std::string(name) != "s_sharemasadd") codes.push_back("");
    if (std::string first = firstCode(shell, alias, alias); !first.empty()) codes.push_back(first);
    for (const std::string& code : codes) {
      ScreenCatcher catcher(&menu, name, dir, code.empty() ? "add" : "edit");
      controls::ScreenVerdict v = catcher.run([&, name = name, code = code] { forms::shares::openShareEntry(shell, name, code); });
      tally.add(v, std::string("share master entry ") + name, catcher.notes_);
    }
  }

  // ---- share broker bills: the browser, the bill's entry, its line and
  // spread screens and the rate check, on the demo's broker bill.
  {
    namespace ps = programs::shares;
    const std::string demat = firstCode(shell, "smbook", "smbook");
    std::vector<ps::ShareDocument> bills = ps::shareDocuments(shell.session, demat, "T");
    const std::string bill = bills.empty() ? std::string() : bills.back().unq;
    std::vector<ps::ShareLine> lines = bill.empty() ? std::vector<ps::ShareLine>{} : ps::shareLines(shell.session, bill);
    std::vector<ps::SpreadRow> spread;
    struct ShareScreen {
      const char* name;
      const char* distinct;
      bool escCloses;
      std::function<void()> open;
    };
    const ShareScreen shareScreens[] = {
        {"s_inv", "", true, [&] {
           forms::shares::s_inv screen(shell, demat, "T");
           forms::masters::runModal(shell.session, screen);
         }},
        {"s_invadd", "edit", false, [&] { forms::shares::openShareBill(shell, demat, bill); }},
        {"s_invladd", "edit", true, [&] {
           std::optional<ps::ShareLine> line;
           if (!lines.empty()) line = lines.back();
           forms::shares::s_invladd screen(shell, bill, "T", line, {}, {});
           forms::masters::runModal(shell.session, screen);
         }},
        {"s_adjsale", "", true, [&] {
           const std::string share = lines.empty() ? std::string() : lines.back().share;
           const std::string eunq = lines.empty() ? std::string() : lines.back().eunq;
           forms::shares::s_adjsale screen(shell, spread, share, eunq, lines.empty() ? 0 : lines.back().qty);
           forms::masters::runModal(shell.session, screen);
         }},
        {"s_chkval", "", false, [&] {
           ps::ShareRates stored{}, broker{};
           broker[0] = *Decimal::parse("0.50");
           broker[3] = *Decimal::parse("18.00");
           forms::shares::s_chkval screen(shell, stored, ps::rateDifferences(stored, broker));
           forms::masters::runModal(shell.session, screen);
         }},
    };
    for (const ShareScreen& sc : shareScreens) {
      ScreenCatcher catcher(&menu, sc.name, dir, sc.distinct);
      catcher.escCloses = sc.escCloses;
      controls::ScreenVerdict v = catcher.run(sc.open);
      tally.add(v, std::string("share bill screen ") + sc.name, catcher.notes_);
    }
  }

  // ---- share transfers: the entry on the demo's outward transfer.
  {
    const std::string demat = firstCode(shell, "smbook", "smbook");
    std::vector<programs::shares::ShareDocument> out = programs::shares::shareDocuments(shell.session, demat, "O");
    const std::string transfer = out.empty() ? std::string() : out.back().unq;
    // Saved once, as its Save does, so its lines and footer are enabled: Esc
    // then runs the totals step and the screen stays open (leaving it says
    // "Entry Completed", a message the check could not answer mid-probe).
    ScreenCatcher catcher(&menu, "s_invioadd", dir, "edit");
    catcher.escCloses = false;
    controls::ScreenVerdict v = catcher.run([&] {
      forms::shares::s_invioadd screen(shell, demat, "O", transfer);
      screen.saveHeader();
      forms::masters::runModal(shell.session, screen);
    });
    tally.add(v, "share transfer screen s_invioadd", catcher.notes_);
  }

  // The side screens of the documents, as the browser, the entry screen and
  // the registers open them, on the first sales book.
  try {
    const programs::inv::DocumentContext sales =
        programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SLI, "S01", "salinv");
    const std::pair<const char*, std::function<void()>> sideScreens[] = {
        {"invcash_recpay", [&] { forms::inv::openinvcash_recpay(shell, sales); }},
        {"invpartysearch", [&] { forms::inv::openinvpartysearch(shell, sales, {}); }},
        {"invprdremadd", [&] { forms::inv::openinvprdremadd(shell, sales, "", ""); }},
        // Production: the entry on the demo's receipt, its line screens and the sheet.
        {"invproductionshowadd", [&] { forms::inv::openinvproductionshowadd(shell, firstReceipt(shell)); }},
        {"invproductionprdadd", [&] { forms::inv::openProductionLine(shell, firstReceipt(shell), false); }},
        {"invproductionprdaddrw", [&] { forms::inv::openProductionLine(shell, firstReceipt(shell), true); }},
        {"productionsheet",
         [&] {
           forms::inv::productionsheet screen(shell);
           forms::masters::runModal(shell.session, screen);
         }},
        {"purreg3", [&] { forms::inv::openpurreg3(shell); }},
        // The challan conversions: party-wise as "Challan to Invoice
        // Generate" opens it, single on the book's first pending challan.
        {"duechallantoinv",
         [&] {
           forms::inv::openduechallantoinv(
               shell, programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SIP, "S01", "chtoinv"));
         }},
        {"duechallantoinvsingle",
         [&] {
           const auto challans =
               programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SIP, "S01", "challan");
           std::string unq;
           if (engine::Table* headers = shell.session.workspace().byAlias(challans.invflh))
             for (headers->goTop(); !headers->eof() && unq.empty(); headers->skip())
               if (headers->trimmed("bunq").empty()) unq = headers->trimmed("unq");
           forms::inv::openduechallantoinvsingle(shell, challans, unq);
         }},
        {"invtosipmove", [&] { forms::inv::openinvtosipmove(shell, sales, ""); }},
        // The browser's "Contra": the on-road charges of the book's first invoice.
        {"invshow_challan_rtoadd",
         [&] {
           std::string unq;
           if (engine::Table* headers = shell.session.workspace().byAlias(sales.invflh)) {
             headers->goTop();
             if (!headers->eof()) unq = headers->trimmed("unq");
           }
           forms::inv::openinvshow_challan_rtoadd(shell, sales, unq);
         }},
        // The browser's "Multiple Update" on the first vehicle sales book.
        {"invauto_rto_covernote",
         [&] {
           std::string book = "S01";
           if (engine::Table* books = shell.session.workspace().byAlias("bk"))
             for (books->goTop(); !books->eof(); books->skip())
               if (books->number("bktype") == 4 && books->trimmed("code").rfind('S', 0) == 0) {
                 book = books->trimmed("code");
                 break;
               }
           forms::inv::openinvauto_rto_covernote(
               shell, programs::inv::routeDocument(shell.session, programs::inv::DocumentKind::SLI, book, "salinv"));
         }},
        // The browser's Print (nothing is printed: Esc closes).
        {"invprint",
         [&] {
           forms::inv::InvoicePrintHandover h;
           h.bkcode21 = sales.bkcode21;
           h.bksub21 = sales.bksub;
           h.family = {sales.invflh, sales.invfll, sales.invflld, sales.invflh2};
           if (engine::Table* headers = shell.session.workspace().byAlias(sales.invflh)) {
             headers->goTop();
             if (!headers->eof()) h.unq21 = headers->trimmed("unq");
           }
           forms::inv::openinvprint(shell, h);
         }},
        // The trial balance's view and its build's closing-stock window (the
        // window's values go nowhere here: nothing is built).
        {"bpt_trialview",
         [&] {
           // Built first, as Build does, so that the view has rows to show.
           programs::accounts::trialbld(shell.session, false);
           forms::accr::bpt_trialview view(shell);
           forms::masters::runModal(shell.session, view);
         }},
        {"fbclstkf",
         [&] {
           programs::accounts::fbclstkf(shell.session, true, programs::accounts::trialBalanceDate(shell.session),
                                        forms::accr::closingStockWindow(shell));
         }},
        // The depreciation chart's rate window over the demo's fixed assets
        // (closing it stores nothing here).
        {"deprirates",
         [&] {
           programs::accounts::DepreciationSetup setup = programs::accounts::readDepreciationSetup(shell.session);
           forms::accr::deprirates window(shell, setup.assets, false);
           forms::masters::runModal(shell.session, window);
         }},
        // The stock reports menu's update screen (Esc closes: nothing is rebuilt).
        {"stkupd",
         [&] {
           forms::invr::stkupd screen(shell);
           forms::masters::runModal(shell.session, screen);
         }},
    };
    for (const auto& [name, open] : sideScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("document side screen ") + name, catcher.notes_);
    }
  } catch (const std::exception& e) {
    std::cout << "document side screens: " << e.what() << std::endl;
    ++tally.failed;
  }

  // The opening and account-setting screens, as their lists open them on
  // an account (the opening bills on a bill-wise one); Esc saves nothing.
  {
    std::string account, billWise;
    if (engine::Table* mas = shell.session.workspace().byAlias("mas")) {
      const std::uint32_t keep = mas->recno();
      for (mas->goTop(); !mas->eof(); mas->skip()) {
        if (account.empty()) account = mas->trimmed("code");
        if (billWise.empty() && mas->logical("outvw")) billWise = mas->trimmed("code");
      }
      if (keep >= 1 && keep <= mas->recordCount()) mas->go(keep);
    }
    if (billWise.empty()) billWise = account;
    const std::pair<const char*, std::function<void()>> openingScreens[] = {
        {"accbillopdue",
         [&] {
           forms::acc::accbillopdue screen(shell, billWise);
           controls::openScreen(screen, controls::ScreenSize::Fixed);
         }},
        {"accopnetfed",
         [&] {
           forms::acc::accopnetfed screen(shell, account);
           controls::openScreen(screen, controls::ScreenSize::Fixed);
         }},
        {"accintrfed",
         [&] {
           forms::acc::accintrfed screen(shell, account);
           controls::openScreen(screen, controls::ScreenSize::Fixed);
         }},
    };
    for (const auto& [name, open] : openingScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("account opening screen ") + name, catcher.notes_);
    }
  }

  // The voucher entry of the cash and bank books, adding and editing, and
  // the bill-to-bill screen on a bill-wise customer of the demo.
  try {
    std::string voucher;
    if (engine::Table* tcbl = shell.session.workspace().byAlias("tcbl"))
      for (tcbl->goTop(); !tcbl->eof() && voucher.empty(); tcbl->skip())
        if (tcbl->trimmed("f_mbook") == "B01" && tcbl->trimmed("f_mas").find("BBB") == std::string::npos)
          voucher = tcbl->trimmed("unq");
    programs::vouchers::BillWorkRequest request;
    request.account = "A00001";
    request.branch = shell.session.globals().branchcode;
    programs::vouchers::BillWork work = programs::vouchers::BillWork::read(shell.session, request);
    const std::pair<const char*, std::function<void()>> voucherScreens[] = {
        {"accshowadd", [&] { forms::acc::openaccshowadd(shell, {"C01", "", true, true}); }},
        {"accshowadd_edit", [&] { forms::acc::openaccshowadd(shell, {"B01", voucher, true, false}); }},
        {"accbilldue", [&] { forms::acc::openaccbilldue(shell, work); }},
        {"accshow", [&] { forms::acc::openaccshow(shell, "C01"); }},
        {"accshow_bank", [&] { forms::acc::openaccshow(shell, "B01"); }},
        {"accemode", [&] { forms::acc::openaccemode(shell, {"B01", "", true, true}); }},
        {"accbalnegative", [&] { forms::acc::openaccbalnegative(shell, "C01"); }},
        {"accexpenseadd", [&] { forms::acc::openaccexpenseadd(shell); }},
        {"spcact", [&] { forms::util::openspcact(shell); }},
        {"purchklst", [&] { forms::util::openpurchklst(shell); }},
        {"yearend", [&] { forms::util::openyearend(shell); }},
        {"installmentview", [&] { forms::acc::openinstallmentview(shell, "A00001", "B01000002"); }},
        {"installmentpost", [&] { forms::accr::openinstallmentpost(shell, "DUE"); }},
        {"installmentchart", [&] { forms::accr::openinstallmentchart(shell); }},
    };
    for (const auto& [name, open] : voucherScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("voucher screen ") + name, catcher.notes_);
    }
    {
      // The posting run's kind of the due report's screen.
      ScreenCatcher catcher(&menu, "installmentpost", dir, "post");
      tally.add(catcher.run([&] { forms::accr::openinstallmentpost(shell, "POST"); }),
                "instalment posting installmentpost", catcher.notes_);
    }
    // The instalment schedule of the demo's first instalment invoice, on its
    // plan that adds up (only Exit closes it), its row edit, and the view of
    // the receipt that paid its first instalments.
    std::string instalmentBill, instalmentReceipt, instalmentRow;
    if (engine::Table* heads = shell.session.workspace().byAlias("twslhi"))
      for (heads->goTop(); !heads->eof() && instalmentBill.empty(); heads->skip())
        if (heads->trimmed("f_mas") == programs::vouchers::kDemoInstalmentAccount && heads->trimmed("unq").rfind("S01", 0) == 0)
          instalmentBill = heads->trimmed("unq").substr(3);
    if (engine::Table* allocations = shell.session.workspace().byAlias("twslhr"))
      for (allocations->goTop(); !allocations->eof() && instalmentReceipt.empty(); allocations->skip())
        if (allocations->trimmed("f_mas") == programs::vouchers::kDemoInstalmentAccount) {
          instalmentReceipt = allocations->trimmed("cbjunq");
          instalmentRow = allocations->trimmed("eiunq");
        }
    {
      ScreenCatcher catcher(&menu, "installmentadd", dir);
      catcher.escCloses = false;
      tally.add(catcher.run([&] { forms::acc::openinstallmentadd(shell, {false, "S01", instalmentBill}); }),
                "instalment schedule installmentadd", catcher.notes_);
    }
    {
      programs::vouchers::ScheduleRow row;
      row.eiunq = instalmentRow;
      if (engine::Table* lines = shell.session.workspace().byAlias("twshil"))
        for (lines->goTop(); !lines->eof(); lines->skip())
          if (lines->trimmed("eiunq") == instalmentRow) {
            row.date = lines->trimmed("instdate");
            row.amount = Amount::ofStored(lines->text("instamt"));
          }
      ScreenCatcher catcher(&menu, "installmentlnadd", dir);
      tally.add(catcher.run([&] {
                  forms::acc::installmentlnadd screen(shell, row);
                  forms::masters::runModal(shell.session, screen);
                }),
                "instalment edit installmentlnadd", catcher.notes_);
    }
    {
      ScreenCatcher catcher(&menu, "installmentview", dir, "receipt");
      tally.add(catcher.run([&] {
                  forms::acc::openinstallmentview(shell, programs::vouchers::kDemoInstalmentAccount, instalmentReceipt);
                }),
                "instalments of the demo's receipt", catcher.notes_);
    }
  } catch (const std::exception& e) {
    std::cout << "voucher screens: " << e.what() << std::endl;
    ++tally.failed;
  }

  // The journal entry, on a new voucher and on the demo's first voucher.
  try {
    std::string voucher;
    if (engine::Table* tjll = shell.session.workspace().byAlias("tjll")) {
      tjll->goTop();
      if (!tjll->eof()) voucher = tjll->trimmed("unq");
    }
    const std::pair<const char*, std::function<void()>> journalScreens[] = {
        {"jrnlshowadd", [&] { forms::acc::openjrnlshowadd(shell, "new unq", true); }},
        {"jrnlshowadd_edit", [&] { forms::acc::openjrnlshowadd(shell, voucher.empty() ? "new unq" : voucher, false); }},
    };
    for (const auto& [name, open] : journalScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("journal screen ") + name, catcher.notes_);
    }
  } catch (const std::exception& e) {
    std::cout << "journal screens: " << e.what() << std::endl;
    ++tally.failed;
  }

  // The dues screen as the options screen's Show opens it: the demo's
  // receivable dues at the first month's end, party wise, on the first
  // customer and its first bill.
  try {
    programs::accounts::DuesOptions o;
    o.maswise = true;
    for (const char* c : programs::accounts::kDemoCustomers) o.parties.push_back(c);
    o.date = Date::fromStored(shell.company.dtbegfyr).addDays(29).stored();
    ScreenCatcher catcher(&menu, "duesshow", dir);
    controls::ScreenVerdict v = catcher.run([&] {
      forms::accr::duesshow screen(shell, o);
      screen.chooseParty(0);
      screen.chooseBill(false, 0);
      forms::masters::runModal(shell.session, screen);
    });
    tally.add(v, "dues screen", catcher.notes_);
  } catch (const std::exception& e) {
    std::cout << "dues screen: " << e.what() << std::endl;
    ++tally.failed;
  }

  // The challan dues screen as the challan-wise outstanding's View opens
  // it: every agent of the demo, as on today, on the first party's first item.
  try {
    std::vector<std::string> agents;
    if (engine::Table* agt = shell.session.workspace().byAlias("agt"))
      for (agt->goTop(); !agt->eof(); agt->skip()) agents.push_back(agt->trimmed("code"));
    std::optional<programs::stock::ChallanDuesHandover> handover;
    if (!agents.empty())
      handover = programs::stock::prepareChallanOutstanding(shell.session, agents, Date::today().stored(), 30, 60, 90);
    ScreenCatcher catcher(&menu, "stchlgr_os_dueshow", dir);
    controls::ScreenVerdict v = catcher.run([&] {
      forms::invr::stchlgr_os_dueshow screen(shell, handover.value_or(programs::stock::ChallanDuesHandover{}));
      screen.chooseParty(0);
      screen.chooseBill(false, 0);
      forms::masters::runModal(shell.session, screen);
    });
    tally.add(v, "challan dues screen", catcher.notes_);
  } catch (const std::exception& e) {
    std::cout << "challan dues screen: " << e.what() << std::endl;
    ++tally.failed;
  }

  // The stock screens opened from other screens' buttons.
  {
    const std::pair<const char*, std::function<void()>> stockScreens[] = {
        {"serialchklst", [&] { forms::invr::openserialchklst(shell); }},
        {"rptsgodown", [&] { forms::invr::openrptsgodown(shell); }},
        {"stklst", [&] { forms::invr::openstklst(shell); }},
        {"prdlst", [&] { forms::invr::openprdlst(shell); }},
        {"stkstmt", [&] { forms::invr::openstkstmt(shell); }},
        {"rptsgodownregister",
         [&] {
           forms::invr::rptsgodownregister screen(shell, programs::stock::GodownRegister::Inward);
           forms::masters::runModal(shell.session, screen);
         }},
        {"rptsgodownstock",
         [&] {
           forms::invr::rptsgodownstock screen(shell);
           forms::masters::runModal(shell.session, screen);
         }},
        {"rptsgodownstocklgr",
         [&] {
           forms::invr::rptsgodownstocklgr screen(shell);
           forms::masters::runModal(shell.session, screen);
         }},
        {"stklgr", [&] { forms::invr::openstklgr(shell); }},
        {"stklastrate", [&] { forms::invr::openstklastrate(shell); }},
        {"stchlgr", [&] { forms::invr::openstchlgr(shell); }},
        {"stchlgr_os", [&] { forms::invr::openstchlgr_os(shell); }},
        // The vehicle registers.
        {"stpdireg", [&] { forms::invr::openstpdireg(shell); }},
        {"stpdireg_hyprto", [&] { forms::invr::openstpdireg_hyprto(shell); }},
        {"stporeg", [&] { forms::invr::openstporeg(shell); }},
        {"stpolgr", [&] { forms::invr::openstpolgr(shell); }},
    };
    for (const auto& [name, open] : stockScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("stock screen ") + name, catcher.notes_);
    }
  }

  // The register and check-list screens the account registers and
  // inventory check list menus open (the register as both kinds).
  {
    const std::pair<const char*, std::function<void()>> registerScreens[] = {
        {"register", [&] { forms::invr::analysisHandOver(shell.session).runType = "SALE", forms::invr::openregister(shell); }},
        {"register", [&] { forms::invr::analysisHandOver(shell.session).runType = "PURCHASE", forms::invr::openregister(shell); }},
        {"salregstyle2", [&] { forms::invr::opensalregstyle2(shell); }},
        {"gstsalreg", [&] { forms::invr::opengstsalreg(shell); }},
        {"rptmissingbills", [&] { forms::invr::openrptmissingbills(shell); }},
        {"rptratelog", [&] { forms::invr::openrptratelog(shell); }},
        {"vehinsreg", [&] { forms::invr::openvehinsreg(shell); }},
        {"rtoreg", [&] { forms::invr::openrtoreg(shell); }},
        {"salregstyle3", [&] { forms::invr::analysisHandOver(shell.session).runType = "SALE", forms::invr::opensalregstyle3(shell); }},
        {"salregstyle3", [&] { forms::invr::analysisHandOver(shell.session).runType = "PURCHASE", forms::invr::opensalregstyle3(shell); }},
        {"salregstyle4", [&] { forms::invr::analysisHandOver(shell.session).runType = "SALE", forms::invr::opensalregstyle4(shell); }},
        {"vat_sti_reg", [&] { forms::invr::openvat_sti_reg(shell); }},
        {"anaschsal", [&] { forms::invr::openanaschsal(shell); }},
        {"anamasbnsal", [&] { forms::invr::openanamasbnsal(shell); }},
        {"anamasbnsal_prd", [&] { forms::invr::openanamasbnsal_prd(shell); }},
    };
    for (const auto& [name, open] : registerScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("register screen ") + name, catcher.notes_);
    }
    forms::invr::analysisHandOver(shell.session).runType.clear();
  }

  // The VAT centre's old-formats centre and the bill-wise report screens it
  // opens.
  {
    ScreenCatcher old(&menu, "vatcnt-old", dir);
    tally.add(old.run([&] { forms::invr::openvatcntold(shell); }), "VAT screen vatcnt-old", old.notes_);
    for (const forms::invr::VatBillScreen& s : forms::invr::vatBillScreens()) {
      ScreenCatcher catcher(&menu, s.name, dir);
      tally.add(catcher.run([&] { forms::invr::openvatbillrpt(shell, s.report); }), std::string("VAT screen ") + s.name,
                catcher.notes_);
    }
    for (const forms::invr::VatAnnexureScreen& s : forms::invr::vatAnnexureScreens()) {
      ScreenCatcher catcher(&menu, s.name, dir);
      tally.add(catcher.run([&] { forms::invr::openvatannex(shell, s.report); }), std::string("VAT screen ") + s.name,
                catcher.notes_);
    }
    for (const forms::invr::VatRegisterScreen& s : forms::invr::vatRegisterScreens()) {
      ScreenCatcher catcher(&menu, s.name, dir);
      tally.add(catcher.run([&] { forms::invr::openvatregrpt(shell, s.report); }), std::string("VAT screen ") + s.name,
                catcher.notes_);
    }
    {
      ScreenCatcher catcher(&menu, "vatcformrequestform", dir);
      tally.add(catcher.run([&] { forms::invr::openvatcformrequestform(shell); }), "VAT screen vatcformrequestform",
                catcher.notes_);
    }
  }

  // The menu of the VAT account registers and the line-level register
  // screens (the account registers in their first mode, as the menu's
  // detailed-register buttons leave it).
  {
    ScreenCatcher misc(&menu, "vatmiscrpt", dir);
    tally.add(misc.run([&] { forms::invr::openvatmiscrpt(shell); }), "VAT screen vatmiscrpt", misc.notes_);
    for (const forms::invr::LineScreenInfo& s : forms::invr::lineScreens()) {
      shell.menu.mode21 = s.screen == forms::invr::LineScreen::PurchaseRegister ? "PUR" : "SAL";
      ScreenCatcher catcher(&menu, s.name, dir);
      tally.add(catcher.run([&] { forms::invr::openvatlinerpt(shell, s.screen); }), std::string("VAT screen ") + s.name,
                catcher.notes_);
    }
  }

  // The cash book's print and registers, as the book reports' selection
  // opens them on a book and the working branch.
  {
    const forms::accr::BookChoice choice{"C01", shell.session.globals().branchcode};
    const std::pair<const char*, std::function<void()>> bookScreens[] = {
        {"finbook",
         [&] {
           forms::accr::finbook screen(shell, choice);
           forms::masters::runModal(shell.session, screen);
         }},
        {"recpayreg",
         [&] {
           forms::accr::recpayreg screen(shell, choice, programs::accounts::RegisterKind::Receipts);
           forms::masters::runModal(shell.session, screen);
         }},
        {"recpaycnt",
         [&] {
           forms::accr::recpaycnt screen(shell, choice);
           forms::masters::runModal(shell.session, screen);
         }},
    };
    for (const auto& [name, open] : bookScreens) {
      ScreenCatcher catcher(&menu, name, dir);
      tally.add(catcher.run(open), std::string("book report ") + name, catcher.notes_);
    }
  }

  std::cout << tally.passed << " passed, " << tally.failed << " failed" << std::endl;
  menu.exitMenu();
  return tally.failed;
}

}  // namespace orv::app
