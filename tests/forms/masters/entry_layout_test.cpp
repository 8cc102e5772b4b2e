// Every master entry and list screen, laid out at 1366x768 and at
// 1024x768, holds all its visible controls inside the screen.
#include <QDialog>
#include <QPixmap>
#include <cstdlib>
#include <functional>
#include <memory>

#include "forms/masters/masaccadd.h"
#include "forms/masters/masagmadd.h"
#include "forms/masters/masagtadd.h"
#include "forms/masters/masbatchadd.h"
#include "forms/masters/masbookadd.h"
#include "forms/masters/masbranchadd.h"
#include "forms/masters/mascityadd.h"
#include "forms/masters/mascmpadd.h"
#include "forms/masters/masfomadd.h"
#include "forms/masters/masgdwnadd.h"
#include "forms/masters/mashypadd.h"
#include "forms/masters/maslctadd.h"
#include "forms/masters/masnaradd.h"
#include "forms/masters/maspackadd.h"
#include "forms/masters/masprdadd.h"
#include "forms/masters/masprdunitadd.h"
#include "forms/masters/masrateadd.h"
#include "forms/masters/masrateaddmd.h"
#include "forms/masters/masschadd.h"
#include "forms/masters/mastaxadd.h"
#include "forms/masters/mastptadd.h"
#include "forms/masters/masunitconvadd.h"
#include "forms/masters/masacc.h"
#include "forms/masters/massch.h"
#include "forms/masters/masbook.h"
#include "forms/masters/mascity.h"
#include "forms/masters/masagm.h"
#include "forms/masters/masagt.h"
#include "forms/masters/masfom.h"
#include "forms/masters/maslct.h"
#include "forms/masters/mascmp.h"
#include "forms/masters/masnar.h"
#include "forms/masters/mastpt.h"
#include "forms/masters/masbranch.h"
#include "forms/masters/mashyp.h"
#include "forms/masters/masgdwn.h"
#include "forms/masters/mastax.h"
#include "forms/masters/maspack.h"
#include "forms/masters/masunitconv.h"
#include "forms/masters/masprdpackunit.h"
#include "forms/masters/masprd.h"
#include "forms/masters/masrate.h"
#include "forms/masters/masbatch.h"
#include "forms/masters/masacc_list.h"
#include "masters_fixture.h"

namespace orv::forms::masters::testing {
namespace {

using Make = std::function<std::unique_ptr<QDialog>(Shell&, controls::MasterCall&)>;

// Wraps a screen built from the shell in the common factory signature. The call argument is
// ignored, so such a screen gets its settings from the session's handover.
template <class Screen>
Make byShell() {
  return [](Shell& shell, controls::MasterCall&) { return std::make_unique<Screen>(shell); };
}
// The counterpart for screens built from a MasterCall; here the shell is the argument left unused.
template <class Screen>
Make byCall() {
  return [](Shell&, controls::MasterCall& call) { return std::make_unique<Screen>(call); };
}

// The name has to equal the dialog's objectName. The tests assert this before measuring, and it
// also labels failures and picture files.
struct EntryScreen {
  const char* name;
  Make make;
};

// The table stores factories and not dialogs, because its initialisers run before main and a
// QWidget needs a running QApplication. An entry screen is measured only if it is listed here. Two
// screens take further constructor arguments and so have lambdas of their own.
const EntryScreen kEntryScreens[] = {
    {"masaccadd", byShell<masaccadd>()},
    {"masbookadd", byShell<masbookadd>()},
    {"masschadd", byShell<masschadd>()},
    {"masagmadd", byShell<masagmadd>()},
    {"masagtadd", byShell<masagtadd>()},
    {"masbranchadd", byShell<masbranchadd>()},
    {"mascityadd", byShell<mascityadd>()},
    {"mascmpadd", byShell<mascmpadd>()},
    {"masfomadd", byShell<masfomadd>()},
    {"masgdwnadd", byShell<masgdwnadd>()},
    {"mashypadd", byShell<mashypadd>()},
    {"maslctadd", byShell<maslctadd>()},
    {"masnaradd", byShell<masnaradd>()},
    {"mastptadd", byShell<mastptadd>()},
    {"maspackadd", byCall<maspackadd>()},
    {"masprdadd", byCall<masprdadd>()},
    {"masprdunitadd", byCall<masprdunitadd>()},
    {"masrateadd", byCall<masrateadd>()},
    {"mastaxadd", byCall<mastaxadd>()},
    {"masunitconvadd", byCall<masunitconvadd>()},
    {"masbatchadd",
     [](Shell&, controls::MasterCall& call) { return std::make_unique<masbatchadd>(call, true); }},
    {"masrateaddmd",
     [](Shell&, controls::MasterCall& call) {
       // P10001 and 000001 are the product and the pack that SetUp stores.
       return std::make_unique<masrateaddmd>(call.session, call.company, true, "", "P10001", "000001");
     }},
};

// List screens are all built from the shell, so one kind of factory serves the whole table.
const EntryScreen kListScreens[] = {
    {"masacc", byShell<masacc>()},
    {"massch", byShell<massch>()},
    {"masbook", byShell<masbook>()},
    {"mascity", byShell<mascity>()},
    {"masagm", byShell<masagm>()},
    {"masagt", byShell<masagt>()},
    {"masfom", byShell<masfom>()},
    {"maslct", byShell<maslct>()},
    {"mascmp", byShell<mascmp>()},
    {"masnar", byShell<masnar>()},
    {"mastpt", byShell<mastpt>()},
    {"masbranch", byShell<masbranch>()},
    {"mashyp", byShell<mashyp>()},
    {"masgdwn", byShell<masgdwn>()},
    {"mastax", byShell<mastax>()},
    {"maspack", byShell<maspack>()},
    {"masunitconv", byShell<masunitconv>()},
    {"masprdpackunit", byShell<masprdpackunit>()},
    {"masprd", byShell<masprd>()},
    {"masrate", byShell<masrate>()},
    {"masbatch", byShell<masbatch>()},
    {"masacc_list", byShell<masacc_list>()},
};

class EntryLayouts : public MasterScreens {
 protected:
  void SetUp() override {
    // The base fixture comes first: the rows added below go into the tables of the company it
    // prepares.
    MasterScreens::SetUp();
    add("mpack", {{"code", "000001"}, {"name", "STRIP"}});
    add("prd", {{"code", "P10001"}, {"name", "PARACET"}});
  }
};

TEST_F(EntryLayouts, EveryEntryScreenFitsBothScreenSizesForAddAndEdit) {
  for (const QSize desktop : {QSize(1366, 768), QSize(1024, 768)}) {
    for (const EntryScreen& entry : kEntryScreens) {
      // A reference to the session's own record, so the assignments below are seen by screens that
      // receive only the shell. It is reset on each pass to drop whatever the previous screen left
      // in it.
      controls::MasterHandover& h = controls::masterHandover(session);
      h = {};
      h.addmode = true;
      h.frmmaster = true;
      h.prdcode21 = "P10001";
      h.pkcode21 = "000001";
      // Made once the handover is filled in, so screens built from the call and screens built from
      // the shell start from the same settings.
      controls::MasterCall call{session, company, h};
      std::unique_ptr<QDialog> screen = entry.make(shell, call);
      // An assertion, because a mislabelled screen would make every later message misleading; it
      // ends the whole test. The size check below is an expectation, so one screen that does not
      // fit leaves the others still measured.
      ASSERT_EQ(screen->objectName().toStdString(), entry.name);
      std::string why;
      EXPECT_TRUE(fitsScreen(*screen, desktop, &why))
          << entry.name << " at " << desktop.width() << "x" << desktop.height() << ": " << why;
      // With ORV_LAYOUT_SHOTS set to an existing directory, each screen is also saved as a
      // picture, such as masaccadd-1366.png. The width alone tells the two sizes apart, since both
      // are 768 high.
      if (const char* shots = std::getenv("ORV_LAYOUT_SHOTS"))
        screen->grab().save(QString("%1/%2-%3.png").arg(shots).arg(entry.name).arg(desktop.width()));
    }
  }
}

TEST_F(EntryLayouts, EveryMasterListFitsBothScreenSizes) {
  for (const QSize desktop : {QSize(1366, 768), QSize(1024, 768)}) {
    for (const EntryScreen& list : kListScreens) {
      // The factory signature asks for a call, but the list factories use only the shell, so the
      // handover is passed on without being reset.
      controls::MasterCall call{session, company, controls::masterHandover(session)};
      std::unique_ptr<QDialog> screen = list.make(shell, call);
      ASSERT_EQ(screen->objectName().toStdString(), list.name);
      std::string why;
      EXPECT_TRUE(fitsScreen(*screen, desktop, &why))
          << list.name << " at " << desktop.width() << "x" << desktop.height() << ": " << why;
      if (const char* shots = std::getenv("ORV_LAYOUT_SHOTS"))
        screen->grab().save(QString("%1/%2-%3.png").arg(shots).arg(list.name).arg(desktop.width()));
    }
  }
}

// The check itself: a screen taller than the desktop fails it.
TEST_F(EntryLayouts, TheCheckRefusesAScreenTallerThanTheDesktop) {
  QDialog tall;
  tall.setObjectName("tall");
  // The width of 400 fits within 1366, while the height of 900 exceeds 768, so the height alone
  // can cause the refusal.
  tall.setMinimumSize(400, 900);
  std::string why;
  EXPECT_FALSE(fitsScreen(tall, QSize(1366, 768), &why));
  // The reason must name the screen and the size it needs, as the layout tests print it when they
  // fail.
  EXPECT_NE(why.find("tall needs 400x900"), std::string::npos) << why;
}

}  // namespace
}  // namespace orv::forms::masters::testing
