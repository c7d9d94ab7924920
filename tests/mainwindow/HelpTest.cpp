#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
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

  void init() {
    SetDecimalSeparator(U',');
    window_ = std::make_unique<TNavigatedWindow>();
    QVERIFY(window_->Show());
    QVERIFY(window_->Start());
    form_ = &window_->form;
    navigator_ = &window_->navigator;
  }
  void cleanup() { window_.reset(); }

  void TheMenuShowsEachEntrysKeys() {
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
    QVERIFY(keys.contains(QStringLiteral("Über Quendrel")));
  }

  // F1 and the menu show one help window, in German, on what the window does.
  void F1AndTheMenuShowTheHelp() {
    QTest::keyClick(form_, Qt::Key_F1);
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
    help->close();
    QVERIFY(ChooseFromTheMenu(*form_->PaintBox1, QPoint(10, 10), QStringLiteral("Hilfe")));
    QCOMPARE(helps().size(), 1);
    QVERIFY(help->isVisible());
    QTest::keyClick(form_, Qt::Key_F1);
    QCOMPARE(helps().size(), 1);
  }

  void AboutNamesTheVersionTheLicenceAndWhatMakesThePicturesExact() {
    QString title, text;
    QTimer watcher;
    watcher.setInterval(5);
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
    for (const char* part :
         {"Quendrel " QUENDREL_VERSION, "MIT-Lizenz", "x87", "64 Bit", "einfacher Genauigkeit"})
      QVERIFY2(text.contains(QString::fromUtf8(part)), part);
  }

 private:
  std::unique_ptr<TNavigatedWindow> window_;
  TForm1* form_ = nullptr;
  TNavigator* navigator_ = nullptr;
};

int RunHelpTests(int argc, char** argv) {
  HelpTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "HelpTest.moc"
