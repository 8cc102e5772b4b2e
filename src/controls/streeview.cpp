/*
 * Shows a local page in a web view whose page object judges each navigation before it starts. A
 * menu link is cut down to its id and leaves as a signal of the host widget, while the page on
 * show stays put. Style sheets are added as scripts, which WebEngine runs again at later loads.
 */
#include "controls/streeview.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "engine/text.h"

namespace orv::controls {
namespace {

// Every navigation to a `dsk:` address is refused before it starts, so a
// request should never reach here; one that does (a script fetching the
// address) gets nothing.
class DskSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  }
};

// The default profile is shared by every host, and a scheme takes one handler per profile. The
// profile owns the handler, so it outlives the widget that installed it.
void installSchemeHandler(QWebEngineProfile* profile) {
  if (profile->urlSchemeHandler("dsk")) return;
  profile->installUrlSchemeHandler("dsk", new DskSchemeHandler(profile));
}

bool isLocal(const QUrl& url) {
  return url.isLocalFile() || url.scheme() == "about" || url.scheme() == "data";
}

class MenuPage : public QWebEnginePage {
 public:
  MenuPage(streeview* host, QObject* parent) : QWebEnginePage(parent), host_(host) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    // The fully encoded form keeps a blank in the id as "%20", which dskMenuId turns back.
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    // Tested before isLocal, which would refuse the link without telling the host. A bare "dsk:"
    // still emits, with an empty id.
    if (auto id = dskMenuId(address)) {
      emit host_->menuChosen(QString::fromStdString(*id));
      return false;
    }
    return isLocal(url);
  }

 private:
  streeview* host_;
};

}  // namespace

void registerDskScheme() {
  static bool done = false;
  if (done) return;
  done = true;
  QWebEngineUrlScheme scheme("dsk");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

std::optional<std::string> dskMenuId(std::string_view address) {
  if (address.size() < 4 || !engine::equalsIgnoreCase(address.substr(0, 4), "dsk:"))
    return std::nullopt;
  // Trimmed before decoding, so blanks written as "%20" at either end survive: "DSK: a%20b%20"
  // gives "a b ". Other escapes stay as written.
  std::string rest(engine::trim(address.substr(4)));
  std::string id;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest.compare(i, 3, "%20") == 0) {
      id += ' ';
      i += 2;
    } else {
      id += rest[i];
    }
  }
  return id;
}

streeview::streeview(const QString& curl, QWidget* parent)
    : QWidget(parent), curl_(curl), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  installSchemeHandler(QWebEngineProfile::defaultProfile());
  // Must come before setUrl: a load started on the view's first page would be lost with it, and
  // its links would not pass through MenuPage.
  view_->setPage(new MenuPage(this, view_));
  connect(view_, &QWebEngineView::loadFinished, this, &streeview::loaded);
  view_->setUrl(QUrl::fromLocalFile(curl_));
}

streeview::~streeview() = default;

QWebEnginePage* streeview::page() const { return view_->page(); }

void streeview::addStyleSheet(const QString& css) {
  QString quoted = css;
  // Backslashes go first, or those added before the quotes would be doubled. Line ends become
  // blanks because a quoted JavaScript string cannot span lines.
  quoted.replace('\\', "\\\\").replace('\'', "\\'").replace('\n', ' ');
  const QString source =
      "(function(){var s=document.createElement('style');s.textContent='" + quoted +
      "';(document.head||document.documentElement).appendChild(s);})();";
  QWebEngineScript script;
  script.setName("orvstyle" + QString::number(view_->page()->scripts().count()));
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setSourceCode(source);
  view_->page()->scripts().insert(script);
  // The page may have loaded already.
  view_->page()->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

}  // namespace orv::controls
