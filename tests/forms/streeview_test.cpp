// The menu page host in the main menu: a click on a dsk: link of the real
// page reaches the dispatch and is never followed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "controls/streeview.h"
#include "forms/mainmenu.h"
#include "forms/shell_fixture.h"

namespace orv::forms::testing {
namespace {

// Runs the event loop until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(DskMenuId, SchemeInAnyCaseAndBlanksFromPercentTwenty) {
  struct Case {
    const char* address;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases{{"dsk:rdue", "rdue"},
                                {"DSK:rdue", "rdue"},
                                {"Dsk:Salinv", "Salinv"},
                                {"dsk:my%20item", "my item"},
                                {"dsk: lgr ", "lgr"},
                                {"file:///tmp/x.htm", std::nullopt},
                                {"ds", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(controls::dskMenuId(c.address), c.id) << c.address;
}

TEST_F(ShellTest, ClickOnADskLinkOfTheMenuPageReachesTheDispatch) {
  addYear("ALPHA TRADERS", "AL", "20180401", "20190331");
  startUp();
  accactcomp screen(shell);
  std::vector<std::string> opened;
  screen.runMenu = [&](mainmenu& m) {
    m.opener = [&](const DispatchEntry& e, Shell& s) {
      opened.push_back(std::string(e.menuid) + (s.menu.rcvbl21 ? " receivable" : ""));
      return true;
    };
    ASSERT_NE(m.Streeview1(), nullptr);
    bool loaded = false;
    QObject::connect(m.Streeview1(), &controls::streeview::loaded, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitFor([&] { return loaded; }, 20000));
    QWebEnginePage* page = m.Streeview1()->page();
    const QUrl before = page->url();
    // The page opens with the top menus closed; a click on one opens its list
    // and a second click closes it again, without any navigation.
    auto evaluate = [&](const QString& script) {
      QString result = "<none>";
      bool done = false;
      page->runJavaScript(script, [&](const QVariant& v) { result = v.toString(), done = true; });
      waitFor([&] { return done; }, 5000);
      return result.toStdString();
    };
    const QString accounts =
        "var entry = Array.from(document.querySelectorAll('li')).find("
        "  function (l) { return l.firstChild.nodeValue.trim() === 'Accounts'; });";
    EXPECT_EQ(evaluate(accounts + "entry.querySelector('ul').style.display + ' ' + entry.style.listStyleType"),
              "none disc");
    EXPECT_EQ(evaluate(accounts + "entry.click(); entry.querySelector('ul').style.display + ' ' + "
                                  "entry.style.listStyleType"),
              "block circle");
    EXPECT_EQ(evaluate(accounts + "entry.click(); entry.querySelector('ul').style.display"), "none");
    EXPECT_TRUE(opened.empty());
    // Only local pages are followed.
    evaluate("window.location.href = 'https://example.com/'; 1");
    waitFor([] { return false; }, 200);
    EXPECT_EQ(page->url(), before);
    page->runJavaScript("document.querySelector('a[href=\"dsk:rdue\"]').click();");
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }, 10000));
    // The page stays where it was.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(page->url(), before);
    // The list followed the click.
    EXPECT_EQ(m.mnulist()->currentItem()->text(1).toStdString(), "rdue");
    m.exitMenu();
  };
  ASSERT_TRUE(screen.openYear(0));
  EXPECT_EQ(opened, (std::vector<std::string>{"rdue receivable"}));
}

}  // namespace
}  // namespace orv::forms::testing
