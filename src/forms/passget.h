#pragma once
// The login screen `passget`: "User Login" with the user's name (typed in
// capitals) and password (masked with "#"). Shown after the choice of a
// company-year whose user has a stored password; the company opens only
// when a user with a stored password gives it. The password is checked only
// through the salted hash (libsodium) and is never kept or logged.
#include <QDialog>

#include "forms/dispatch.h"

class QLineEdit;
class QPushButton;

namespace orv::forms {

class passget : public QDialog {
  Q_OBJECT
 public:
  // Reads the users from the company's `unames` file (data folder and code
  // of the company globals); the company need not be open yet.
  explicit passget(Shell& shell, QWidget* parent = nullptr);
  ~passget() override;

  // Login: a blank name does nothing; an unknown name shows "User Not
  // Found", a wrong password (or a user without one) "Please Check
  // Password", both with the focus back on the name. On success both fields
  // are blanked, `uname` and `usercd` take the user's, and the screen is
  // accepted. Returns true on success.
  bool login();
  // Exit: closes work areas 2 to 225 and the screen (rejected).
  void exitScreen();

  QLineEdit* userName() const { return name_; }
  QLineEdit* password() const { return password_; }
  QPushButton* loginButton() const { return login_; }

 private:
  Shell& shell_;
  QLineEdit* name_;
  QLineEdit* password_;
  QPushButton* login_;
  QPushButton* exit_;
};

}  // namespace orv::forms
