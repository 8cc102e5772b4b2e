// The transaction log viewer: the rows of one document under the browser's
// menu id, in stamp order, one block each; Esc and Exit close it.
#include "forms/inv/invshow_log.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "controls/look_store.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "forms/dispatch.h"
#include "support/test_company.h"

namespace orv::forms::inv {
namespace {

class LogViewer : public ::testing::Test {
 protected:
  // The look store is opened second, because the path of its table comes from the company that
  // open() has just set up.
  void SetUp() override {
    company_.open(session);
    controls::LookStore::open(session, data::companyTableFile(company, "csetup"));
  }
  void TearDown() override { session.workspace().closeAll(); }
  // Book and document are fixed, so rows differ in stamp, menu id, task and text alone.
  void row(const char* stamp, const char* trn, const char* task, const char* dtl) {
    engine::Table& t = *session.workspace().byAlias("trnlog");
    t.appendRecord({{"f_mbook", "S01"}, {"unq", "000001"}, {"date", stamp}, {"trn", trn}, {"task", task}, {"dtl", dtl}});
    t.flush();
  }

  orv::testing::TestCompany company_{"orv_invlog"};
  controls::ScriptedControlUi ui;
  Session session{ui};
  // These references point into session, which therefore has to be declared before them.
  data::CompanyGlobals& company = data::companyGlobals(session);
  MenuGlobals& menu = menuGlobals(session);
  Shell shell{session, company, menu};
};

TEST_F(LogViewer, ShowsTheMenuIdsRowsAsBlocksInStampOrder) {
  // The later stamp is stored first, so the expected text holds only if the viewer sorts. The
  // stamp 20240610093005 is shown as "10/06/2024, 09:30:05". The chtoinv row belongs to the same
  // document but to another menu id, and is left out.
  row("20240612101500", "salinv", "Edit", "(ADMIN)After Edit:SALES");
  row("20240610093005", "salinv", "Add", "saved");
  row("20240611000000", "chtoinv", "Add", "made by the conversion");
  invshow_log viewer(shell, "salinv", "S01", "000001");
  EXPECT_EQ(viewer.windowTitle().toStdString(), "Transaction Log");
  EXPECT_TRUE(viewer.edtlog->isReadOnly());
  EXPECT_EQ(viewer.edtlog->toPlainText().toStdString(),
            "10/06/2024, 09:30:05\nTask:Add\nsaved\n\n12/06/2024, 10:15:00\nTask:Edit\n(ADMIN)After Edit:SALES\n\n");

  invshow_log empty(shell, "salinv", "S01", "000002");
  EXPECT_TRUE(empty.edtlog->toPlainText().isEmpty()) << "a document never logged";
  // Shown first, since a window that was never visible would pass the check below without Escape
  // doing anything.
  empty.show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&empty, &esc);
  EXPECT_FALSE(empty.isVisible());
}

}  // namespace
}  // namespace orv::forms::inv
