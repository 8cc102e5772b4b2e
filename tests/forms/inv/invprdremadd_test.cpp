// "Model Remark Feed" on the demo invoice's second line: typed in small
// letters, stored in capitals, at most 40 characters; Exit writes nothing.
#include "forms/inv/invprdremadd.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/control_ui.h"
#include "programs/print/invoice_fixture.h"

namespace orv::forms::inv::testing {
namespace {

// Works on the second line of the demo's sales invoice, whose first remark is already filled.
// Checks read the stored line, so text standing in the field can't be mistaken for saved text.
class InvprdremaddTest : public programs::print::testing::DemoInvoiceT<controls::ScriptedControlUi> {
 protected:
  void SetUp() override {
    DemoInvoiceT::SetUp();
    context = programs::inv::routeDocument(session, programs::inv::DocumentKind::SLI, "S01", "salinv");
  }
  // Sends one key press per character, so the field's own handling of typing, capitals and the
  // length limit, is exercised. The key code is 0 because the text alone carries the character.
  void type(QWidget* w, const std::string& text) {
    for (char c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(w, &press);
    }
  }
  // Finds the line by its eunq afresh at each call, so it sees what is stored at that moment.
  std::string lineField(const char* field) {
    engine::Table& t = table("twsll");
    EXPECT_TRUE(rows::find(t, {{"eunq", "000000002"}}));
    return t.trimmed(field);
  }
  Shell shell = shellOf(session);
  programs::inv::DocumentContext context;
};

TEST_F(InvprdremaddTest, OpensOnTheLinesRemarksAndSavesCapitals) {
  invprdremadd screen(shell, context, "000001", "000000002");
  EXPECT_EQ(screen.windowTitle(), "Model Remark Feed");
  // Every control fits the smaller of the two screens the layouts serve.
  EXPECT_LE(screen.minimumSizeHint().width(), 1024);
  EXPECT_LE(screen.minimumSizeHint().height(), 768);
  EXPECT_EQ(screen.txtdesa->value().asText(), "FAST CHARGER 20W");
  screen.txtdesb->setFocus();
  // 6 characters for "black " and 40 more make 46. The field stops at 40, which leaves room for 34
  // of the y's.
  type(screen.txtdesb, "black " + std::string(40, 'y'));
  EXPECT_EQ(screen.txtdesb->text().toStdString(), "BLACK " + std::string(34, 'Y'));
  screen.save();
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(lineField("desb"), "BLACK " + std::string(34, 'Y'));
  // The remark that was not touched must survive the save of the other one.
  EXPECT_EQ(lineField("desa"), "FAST CHARGER 20W");
}

TEST_F(InvprdremaddTest, EscLeavesTheLineAsItWas) {
  invprdremadd screen(shell, context, "000001", "000000002");
  // The field is changed first, so an Esc that saved by mistake would show up in the stored
  // remark.
  type(screen.txtdesa, "x");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&screen, &esc);
  EXPECT_EQ(screen.result(), QDialog::Rejected);
  EXPECT_EQ(lineField("desa"), "FAST CHARGER 20W");
}

}  // namespace
}  // namespace orv::forms::inv::testing
