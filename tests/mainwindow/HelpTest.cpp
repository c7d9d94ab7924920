/*
 * Drives the main window through its keys and context menu, and compares what the menu, the help
 * and the about box say with one another and with fixed German texts. Each test works on a window
 * freshly built and started by init. The help stays open beside the test's code and is looked up
 * among the form's children, while modal dialogs are caught by a timer that has to be running
 * before the menu entry is chosen, because the choice returns only after they close.
 */
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "mainwindow/Navigator.h"
#include "platform/core/DecimalSeparator.h"
#include "tests/mainwindow/ContextMenu.h"
#include "tests/mainwindow/ErrorBoxWatcher.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

// The help, the box about the program, and the keys the menu shows beside its entries.
class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetDecimalSeparator(U','); }
  void cleanupTestCase() { SetDecimalSeparator(U'.'); }

  // A new window for each test keeps a help window opened by one test from being counted in the
  // next, as the tests search the children of the form.
  void init() {
    SetDecimalSeparator(U',');
    window_ = std::make_unique<TNavigatedWindow>();
    QVERIFY(window_->Show());
    QVERIFY(window_->Start());
    form_ = &window_->form;
    navigator_ = &window_->navigator;
  }
  // Destroys the window, which leaves form_ and navigator_ dangling until the next init sets them
  // again.
  void cleanup() { window_.reset(); }

  void TheMenuShowsEachEntrysKeys() {
    // Keyed by the entry's caption. A missing entry yields an empty string from value(), so the
    // comparisons below fail for it just as they do for a wrong key.
    QMap<QString, QString> keys;
    QVERIFY(WithTheMenu(*form_->PaintBox1, QPoint(10, 10), [&](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator())
          keys[action->text()] = action->shortcut().toString(QKeySequence::NativeText);
      menu.close();
    }));
    QCOMPARE(keys.value(QStringLiteral("Zurück")), QStringLiteral("Alt+Links"));
    QCOMPARE(keys.value(QStringLiteral("Vor")), QStringLiteral("Alt+Rechts"));
    QCOMPARE(keys.value(QStringLiteral("Bild speichern…")), QStringLiteral("Strg+S"));
    QCOMPARE(keys.value(QStringLiteral("Hilfe")), QStringLiteral("F1"));
    // Only the presence of this entry is checked, not its keys.
    QVERIFY(keys.contains(QStringLiteral("Über Quendrel")));
  }

  // F1 and the menu show one help window, in German, on what the window does.
  void F1AndTheMenuShowTheHelp() {
    QTest::keyClick(form_, Qt::Key_F1);
    // Searches anew at each call and finds hidden windows too, so a second help window would raise
    // the count even if the first had been closed.
    const auto helps = [this] { return form_->findChildren<QDialog*>(QStringLiteral("help")); };
    QCOMPARE(helps().size(), 1);
    QDialog* help = helps().front();
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Quendrel – Hilfe"));
    const QString text = help->findChild<QTextBrowser*>()->toPlainText();
    for (const char* topic :
         {"Wert, a", "Wert, b", "delta", "Start", "Mausrad", "Alt+Links", "Strg+S",
          "Strg+Umschalt+S", "Grenze der Genauigkeit", "einfacher Genauigkeit"})
      QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    QCOMPARE(help->findChild<QPushButton*>()->text().remove(u'&'), QStringLiteral("Schließen"));
    // Closing must only hide the window: the pointer is used again below, and a count of one
    // together with that same window being visible shows that the menu reopened it instead of
    // building another.
    help->close();
    QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), QStringLiteral("Hilfe")));
    QCOMPARE(helps().size(), 1);
    QVERIFY(help->isVisible());
    QTest::keyClick(form_, Qt::Key_F1);
    QCOMPARE(helps().size(), 1);
  }

  // Every entry of the menu is in the help, on a line with its keys where it has any, and so is
  // every gesture.
  void TheHelpListsEveryCommandWithItsKeys() {
    QList<std::pair<QString, QString>> entries;
    QVERIFY(WithTheMenu(*form_->PaintBox1, QPoint(10, 10), [&](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator())
          entries.append({action->text(), action->shortcut().toString(QKeySequence::NativeText)});
      menu.close();
    }));
    // Guards the loop below, which would pass without checking anything if the menu had given no
    // entries.
    QVERIFY(entries.size() >= 9);
    QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), QStringLiteral("Hilfe")));
    auto* help = form_->findChild<QDialog*>(QStringLiteral("help"));
    QVERIFY(help);
    const QStringList lines = help->findChild<QTextBrowser*>()->toPlainText().split(u'\n');
    // The quotation marks make the whole caption match, not a part of a longer one. For „Zurück“
    // the same line must also hold Alt+Links; an entry without a shortcut has empty keys, which
    // each line contains, so there its caption alone decides.
    for (const auto& [entry, keys] : entries) {
      const auto listed = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
        return line.contains(u'„' + entry + u'“') && line.contains(keys);
      });
      QVERIFY2(listed != lines.end(), qPrintable(entry + " " + keys));
    }
    // Gestures have no menu entry to be compared with, so they are listed here and may stand on
    // any line of the help.
    for (const char* gesture :
         {"Klick mit der linken Maustaste", "Rechteck mit der linken Maustaste", "Esc", "Mausrad",
          "Mittlere Maustaste", "Strg und linke Maustaste", "Strg und rechte Maustaste",
          "Strg und +", "Strg und −", "Rechte Maustaste: öffnet das Menü", "Alt+Links",
          "Alt+Rechts", "Maustaste Zurück", "Eingabe und Leertaste", "F1"})
      QVERIFY2(lines.join(u' ').contains(QString::fromUtf8(gesture)), gesture);
    help->close();
  }

  // The dialogs are at least as wide as the bold title and the title bar's icon and buttons.
  void DialogsShowTheirWholeTitles_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("the high-resolution save") << "Bild in hoher Auflösung speichern…";
    QTest::newRow("the zoom video") << "Zoomfahrt speichern…";
    QTest::newRow("the help") << "Hilfe";
  }
  void DialogsShowTheirWholeTitles() {
    QFETCH(QString, entry);
    QString title;
    int width = 0, needed = 0;
    const auto measure = [&](QWidget& dialog) {
      title = dialog.windowTitle();
      width = dialog.width();
      QFont bold = dialog.font();
      bold.setBold(true);
      // Three title bar heights stand for the icon and the buttons: a bold title 200 pixels wide
      // under a bar 24 high needs 200 + 72 = 272.
      needed = QFontMetrics(bold).horizontalAdvance(title) +
               3 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    };
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // Stopped first, so that no later tick measures a second dialog over the values of this
        // one.
        watcher.stop();
        measure(*dialog);
        dialog->reject();
      }
    });
    watcher.start();
    QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), entry));
    // The help is measured here, after the choice has returned, and must still be open then. Had
    // the watcher taken it for a modal dialog and rejected it, the visibility check would fail.
    if (entry == QLatin1String("Hilfe")) {
      watcher.stop();
      auto* help = form_->findChild<QDialog*>(QStringLiteral("help"));
      QVERIFY(help && help->isVisible());
      measure(*help);
      help->close();
    }
    // If no dialog was measured, width and needed are both still 0 and the comparison below would
    // pass, so the empty title has to fail first.
    QVERIFY(!title.isEmpty());
    QVERIFY2(width >= needed,
             qPrintable(QStringLiteral("%1: %2 < %3").arg(title).arg(width).arg(needed)));
  }

  void AboutNamesTheVersionTheLicenceAndWhatMakesThePicturesExact() {
    QString title, text;
    QTimer watcher;
    watcher.setInterval(5);
    // The texts are copied before accept() ends the box's loop and lets the menu choice return.
    // Should no box open, the title stays empty and its comparison fails.
    connect(&watcher, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        watcher.stop();
        title = box->windowTitle();
        text = box->text();
        box->accept();
      }
    });
    watcher.start();
    QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), QStringLiteral("Über Quendrel")));
    QCOMPARE(title, QStringLiteral("Über Quendrel"));
    // The version is joined to the name at compile time, so the macro must be a string literal.
    for (const char* part :
         {"Quendrel " QUENDREL_VERSION, "MIT-Lizenz", "x87", "64 Bit", "einfacher Genauigkeit"})
      QVERIFY2(text.contains(QString::fromUtf8(part)), part);
  }

 private:
  std::unique_ptr<TNavigatedWindow> window_;
  // Both point into window_ and are valid from init to cleanup.
  TForm1* form_ = nullptr;
  TNavigator* navigator_ = nullptr;
};

// Returns the number of failed tests, 0 when all pass.
int RunHelpTests(int argc, char** argv) {
  HelpTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "HelpTest.moc"
