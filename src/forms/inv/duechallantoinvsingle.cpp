/*
 * Converts a single document, named by unq21_, into a sales invoice. refreshScreen() finds its
 * header row, fills the label and boxes from it and remembers the party; addToInvoice() builds the
 * request from these and calls the converter. The button's enabled state doubles as the record of
 * whether there is a document to convert, and both methods rely on it. The new invoice's key
 * travels back through made_, which is empty until a conversion succeeds.
 */
#include "forms/inv/duechallantoinvsingle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/inv/document_rows.h"
#include "programs/inv/smchallan2inv.h"

namespace orv::forms::inv {

namespace pi = programs::inv;

duechallantoinvsingle::duechallantoinvsingle(Shell& shell, const pi::DocumentContext& context,
                                             const std::string& unq21)
    : shell_(shell), context_(context), unq21_(unq21),
      ctx_(shell.session, shell.company, "DUECHALLANTOINVSINGLE.SCX") {
  setObjectName("duechallantoinvsingle");
  ctx_.attach(this);
  setWindowTitle("Challan To Invoice");
  auto* v = new QVBoxLayout(this);
  lbldocument = new QLabel(this);
  lbldocument->setObjectName("lbldocument");
  v->addWidget(lbldocument);
  auto* g = new QGridLayout;
  txtbn = new controls::txt(this, "txtbn");
  txtbn->setMaxLength(10);
  txtbn->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), txtbn));
  txtbn->setMinimumWidth(120);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMinimumWidth(120);
  g->addWidget(new QLabel("Invoice No.", this), 0, 0);
  g->addWidget(txtbn, 0, 1);
  g->addWidget(new QLabel("Invoice Date", this), 1, 0);
  g->addWidget(txtdate, 1, 1);
  v->addLayout(g);

  grpname = new QGroupBox(this);
  grpname->setObjectName("grpname");
  auto* n = new QGridLayout(grpname);
  // The boxes are children of grpname, so hiding the group hides them too. The second argument is
  // the longest text the box accepts.
  const auto box = [&](const char* name, int bytes) {
    auto* t = new controls::txt(grpname, name);
    t->setMaxLength(bytes);
    t->setMinimumWidth(300);
    return t;
  };
  txtname = box("txtname", 30);
  txtfname = box("txtfname", 30);
  txtadd = box("txtadd", 30);
  txtadd1 = box("txtadd1", 30);
  txtcity = box("txtcity", 20);
  txtphone = box("txtphone", 15);
  const std::pair<const char*, controls::txt*> rows[] = {{"Name", txtname},   {"Ref.Name/ Father name", txtfname},
                                                          {"Address", txtadd}, {"", txtadd1},
                                                          {"City", txtcity},   {"Phone", txtphone}};
  int row = 0;
  for (const auto& [label, t] : rows) {
    n->addWidget(new QLabel(label, grpname), row, 0);
    // row is raised only after the box is placed, so a caption and its box share a grid row; the
    // second address box has an empty caption.
    n->addWidget(t, row++, 1);
  }
  v->addWidget(grpname);
  // With the option off the boxes are still filled by refreshScreen(), but addToInvoice() leaves
  // their text out of the request.
  grpname->setVisible(shell.company.NAMEPSTLGR);

  auto* buttons = new QHBoxLayout;
  cmdadd = new controls::btn(this, "cmdadd", "Add to Invoice");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addStretch(1);
  buttons->addWidget(cmdadd);
  buttons->addWidget(cmdexit);
  v->addLayout(buttons);
  connect(cmdadd, &QPushButton::clicked, this, [this] { addToInvoice(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  refreshScreen();
  txtbn->setFocus();
}

// Proposes number and date anew, then looks the document up by unq. A table that is not there and
// a key with no row end the same way: "Challan not found" and the button off.
void duechallantoinvsingle::refreshScreen() {
  const pi::InvoiceProposal p = pi::proposeInvoice(shell_.session, context_.bkcode21);
  txtbn->setValue(engine::Value(std::to_string(p.number)));
  txtdate->setValue(engine::Value(p.date));
  engine::Table* h = pi::optionalTable(shell_.session, context_.invflh);
  bool found = false;
  if (h != nullptr)
    for (std::uint32_t r : pi::findRows(*h, "unq", unq21_)) {
      // The reads below take their values from the table's current row, so it has to be moved
      // first. If several rows carried the key, the last one would fill the screen.
      h->go(r);
      found = true;
      party_ = h->trimmed("f_mas");
      const std::string caption = context_.kind == pi::DocumentKind::SJC ? "Job Card No. : " : "Challan No. : ";
      lbldocument->setText(QString::fromStdString(caption + engine::trimmed(h->text("psno")) + "    Date : " +
                                                  c8toc(h->trimmed("date"))));
      txtname->setValue(engine::Value(h->trimmed("name")));
      txtfname->setValue(engine::Value(h->trimmed("fname")));
      txtadd->setValue(engine::Value(h->trimmed("add")));
      txtadd1->setValue(engine::Value(h->trimmed("add1")));
      txtcity->setValue(engine::Value(h->trimmed("city")));
      txtphone->setValue(engine::Value(h->trimmed("phone")));
    }
  if (!found) lbldocument->setText("Challan not found");
  cmdadd->setEnabled(found);
}

void duechallantoinvsingle::addToInvoice() {
  // The method is public and can be called without a click, so a disabled button has to stop it
  // here as well.
  if (!cmdadd->isEnabled()) return;
  pi::ConversionRequest rq;
  // A job card converts as SJC; a document of another kind is sent as SIP.
  rq.source = context_.kind == pi::DocumentKind::SJC ? pi::DocumentKind::SJC : pi::DocumentKind::SIP;
  rq.book = context_.bkcode21;
  rq.party = party_;
  // The same request type serves several challans; here the list holds just this one key.
  rq.challans = {unq21_};
  rq.number = txtbn->value().asText();
  rq.date = txtdate->value().asText();
  // Typed particulars are set only when the user could see and edit them.
  if (shell_.company.NAMEPSTLGR)
    rq.typed = pi::TypedParticulars{txtname->value().asText(), txtfname->value().asText(), txtadd->value().asText(),
                                    txtadd1->value().asText(), txtcity->value().asText(),
                                    txtphone->value().asText()};
  // Cleared before the attempt, so a refused conversion cannot leave an earlier key to be
  // returned.
  made_.reset();
  const pi::ConversionResult r = pi::smchallan2inv(shell_.session, rq);
  if (r.converted()) {
    made_ = r.unq;
    // Without the move to the invoice the screen would close without a word:
    // say which invoice was made.
    if (!shell_.company.SIP2INVMOV)
      shell_.session.ui().message(pi::invoiceMadeText(rq.number), "ORV::Info", MsgIcon::Information);
    accept();
    return;
  }
  // No other document can be picked on this screen, so the button goes off and the focus moves to
  // Exit. The other refusals can be answered by changing the number or date, and leave the button
  // on for another try.
  if (r.outcome == pi::ConversionOutcome::AlreadyBilled || r.outcome == pi::ConversionOutcome::NotFound) {
    cmdadd->setEnabled(false);
    cmdexit->setFocus();
    return;
  }
  (r.outcome == pi::ConversionOutcome::BadNumber || r.outcome == pi::ConversionOutcome::Duplicate ||
           r.outcome == pi::ConversionOutcome::BackDate
       ? static_cast<QWidget*>(txtbn)
       : static_cast<QWidget*>(txtdate))
      ->setFocus();
}

void duechallantoinvsingle::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::optional<std::string> openduechallantoinvsingle(Shell& shell, const pi::DocumentContext& context,
                                                     const std::string& unq21) {
  duechallantoinvsingle screen(shell, context, unq21);
  masters::runModal(shell.session, screen);
  // Copied out while the screen still exists; leaving by Exit or Esc without an invoice gives an
  // empty optional.
  return screen.made();
}

}  // namespace orv::forms::inv
