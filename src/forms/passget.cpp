/*
 * Asks for a user name and password before a company is opened, and leaves the accepted user in
 * the company globals of the shell. The Login button and Enter in the password box both run
 * login(), which looks the name up by the company's folder and code, so those two must be set
 * before the dialog is used. Success ends in accept() and the Exit button in reject(), so the
 * dialog's result tells the caller which it was. A refused attempt leaves the dialog open for
 * another try.
 */
#include "forms/passget.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/installation.h"
#include "data/users.h"
#include "engine/text.h"

namespace orv::forms {
namespace {

// Masks the password with "#", as the system always has.
class HashMaskStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '#';
    // A zero delay masks a typed character at once, where the platform's style might show it for a
    // moment.
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

}  // namespace

passget::passget(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      name_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      login_(new QPushButton("&Login", this)),
      exit_(new QPushButton("E&xit", this)) {
  setObjectName("passget");
  setWindowTitle("User Login");
  auto* heading = new QLabel("User Login", this);
  QFont big = heading->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  heading->setFont(big);
  heading->setAlignment(Qt::AlignCenter);

  name_->setMaxLength(30);
  // Typed in capitals: the field upper-cases what is typed into it.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText() sends the cursor to the end, so its place is kept and put back; otherwise a letter
    // inserted in the middle of a name would throw the cursor behind the last one. setText() does
    // not emit textEdited, so this handler does not set itself off.
    const int at = name_->cursorPosition();
    name_->setText(text.toUpper());
    name_->setCursorPosition(at);
  });
  // setStyle() does not take ownership of the style, so the password box is made its parent and
  // deletes it.
  auto* mask = new HashMaskStyle;
  mask->setParent(password_);
  password_->setStyle(mask);
  password_->setEchoMode(QLineEdit::Password);

  connect(login_, &QPushButton::clicked, this, [this] { login(); });
  connect(exit_, &QPushButton::clicked, this, &passget::exitScreen);
  connect(password_, &QLineEdit::returnPressed, this, [this] { login(); });

  auto* form = new QFormLayout;
  form->addRow("User Name", name_);
  form->addRow("Password", password_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(login_);
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setWindowState(windowState() | Qt::WindowMaximized);
}

passget::~passget() = default;

bool passget::login() {
  // Text set by code does not pass through textEdited, so the name is put in capitals again here:
  // "ab" is looked up as "AB".
  const std::string typed = engine::upperAscii(engine::trim(name_->text().toStdString()));
  if (typed.empty()) return false;
  Session& session = shell_.session;
  data::CompanyGlobals& g = shell_.company;

  // Read from the company's users table itself: the login comes before the
  // company is opened.
  const std::optional<data::CompanyUser> user = data::findUserByName(g.folder.string(), g.compcode, typed);
  if (!user) {
    session.ui().message("User Not Found", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    name_->setFocus();
    return false;
  }
  // A user without a stored password cannot log in here: the screen exists to
  // ask for one.
  const bool right = user->hasPassword &&
                     data::checkPassword(g.folder.string(), g.compcode, user->code, password_->text().toStdString());
  if (!right) {
    session.ui().message("Please Check Password", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    password_->clear();
    name_->setFocus();
    return false;
  }
  name_->clear();
  password_->clear();
  // Filled in before accept(), so the caller finds the user in place when the dialog returns.
  g.uname = user->name;
  g.usercd = user->code;
  accept();
  return true;
}

void passget::exitScreen() {
  shell_.session.workspace().closeRange(2, 225);
  reject();
}

}  // namespace orv::forms
