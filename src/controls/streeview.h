#pragma once
// The menu page host `streeview`: shows one local page in Qt WebEngine and
// turns the page's `dsk:` links into menu choices. A `dsk:` link (any letter
// case) is never followed; its menu id goes out through `menuChosen`. Other
// links are followed only to local pages; anything else is refused.
//
// The `dsk` scheme must be known to WebEngine before the QApplication
// exists: call registerDskScheme() first thing in main (and in a test main).
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

class QWebEngineView;
class QWebEnginePage;

namespace orv::controls {

// Registers the `dsk` URL scheme with WebEngine. Call once, before the
// QApplication is made; later calls do nothing.
void registerDskScheme();

// The menu id of a `dsk:` address: the text after the scheme, trimmed, with
// every "%20" turned into a blank. nullopt for any other address.
std::optional<std::string> dskMenuId(std::string_view address);

class streeview : public QWidget {
  Q_OBJECT
 public:
  // Navigates once, to `curl` (the full path of the page to show).
  explicit streeview(const QString& curl, QWidget* parent = nullptr);
  ~streeview() override;

  const QString& curl() const { return curl_; }
  static constexpr const char* version = "1.00.00";
  QWebEngineView* WebBrowser() const { return view_; }
  QWebEnginePage* page() const;

  // A refresh of the screen never reloads the page: the open and closed
  // lists of the menu tree stay as the user left them.
  void Refresh() {}

  // Adds a style sheet of our own to the page, after the page's own (it is
  // applied to the page on show and at every later load).
  void addStyleSheet(const QString& css);

 signals:
  // A `dsk:` link was clicked; `menuid` as the link carries it.
  void menuChosen(const QString& menuid);
  // The page finished loading.
  void loaded(bool ok);

 private:
  QString curl_;
  QWebEngineView* view_;
};

}  // namespace orv::controls
