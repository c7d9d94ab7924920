#include <QGuiApplication>
#include <QShortcut>
#include <QTest>
#include <memory>

#include "mainwindow/Shortcuts.h"
#include "platform/core/DecimalSeparator.h"
#include "tests/mainwindow/ContextMenu.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

// The drawing area's menu shows the key of every entry that has one, a key that the window
// takes for the same command, also on a desktop that hides the keys in context menus.
class PictureMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  void init() {
    window_ = std::make_unique<TNavigatedWindow>();
    QVERIFY(window_->Show());
    QVERIFY(window_->Start());
  }
  void cleanup() {
    window_.reset();
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, false);
  }

  void EveryEntryShowsItsKey_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QKeySequence>("keys");  // none where the entry has no key
    QTest::addColumn<bool>("desktopShowsKeys");
    for (const bool shows : {true, false}) {
      const char* const desktop = shows ? "" : ", on a desktop that hides keys in menus";
      const std::pair<const char*, QKeySequence> entries[] = {
          {"Herauszoomen", {}},
          {"Zurück", BackKeys},
          {"Vor", ForwardKeys},
          {"Bild speichern…", SaveKeys},
          {"Bild in hoher Auflösung speichern…", SaveLargeKeys},
          {"Zoomfahrt speichern…", {}},
          {"Bild kopieren", {}},
          {"Hilfe", HelpKeys},
          {"Über Quendrel", {}}};
      for (const auto& [entry, keys] : entries)
        QTest::addRow("%s%s", entry, desktop) << QString::fromUtf8(entry) << keys << shows;
    }
  }
  void EveryEntryShowsItsKey() {
    QFETCH(QString, entry);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, desktopShowsKeys);
    // As Qt marks a desktop whose theme hides the keys in context menus.
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, !desktopShowsKeys);
    bool found = false;
    QKeySequence shown;
    QVERIFY(WithTheMenu(*window_->form.PaintBox1, QPoint(10, 10), [&](QMenu& menu) {
      for (const QAction* action : menu.actions())
        if (action->text() == entry) {
          found = true;
          if (action->isShortcutVisibleInContextMenu())
            shown = action->shortcut();
        }
      menu.close();
    }));
    QVERIFY(found);
    QCOMPARE(shown, keys);
    if (keys.isEmpty())
      return;
    bool taken = false;
    for (const QShortcut* shortcut : window_->form.findChildren<QShortcut*>())
      taken |= shortcut->key() == keys && shortcut->isEnabled();
    QVERIFY2(taken, "the window takes no such key");
  }

 private:
  std::unique_ptr<TNavigatedWindow> window_;
};

int RunPictureMenuTests(int argc, char** argv) {
  PictureMenuTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "PictureMenuTest.moc"
