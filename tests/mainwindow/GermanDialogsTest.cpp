#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/core/DecimalSeparator.h"
#include "tests/mainwindow/NavigatedWindow.h"
#include "tests/mainwindow/TestSuites.h"

namespace quendrel {

namespace {

// The captions of a dialog's visible buttons, without their mnemonics' ampersands.
QStringList ButtonCaptions(QWidget& dialog) {
  QStringList captions;
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isVisible())
      captions << button->text().remove(u'&');
  captions.sort();
  return captions;
}

}  // namespace

// Qt's own dialogs speak German, whatever the locale: the save dialog's buttons and the
// question it asks before a file is overwritten. The dialogs are Qt's own widgets, not those
// of a desktop, whose words would be the desktop's.
class GermanDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    SetDecimalSeparator(U',');
  }
  void cleanupTestCase() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    SetDecimalSeparator(U'.');
  }

  void TheSaveDialogAndItsOverwriteQuestionAreGerman() {
    TNavigatedWindow window;
    QVERIFY(window.Show());
    QVERIFY(window.Start());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("schon-da.png"));
    {
      QFile existing(path);
      QVERIFY(existing.open(QIODevice::WriteOnly));
      existing.write("alt");
    }

    QStringList dialogButtons, questionButtons;
    QString question;
    QTimer questionWatcher;
    questionWatcher.setInterval(5);
    connect(&questionWatcher, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box)
        return;
      questionWatcher.stop();
      question = box->text();
      questionButtons = ButtonCaptions(*box);
      box->button(QMessageBox::No)->click();
    });
    QTimer dialogWatcher;
    dialogWatcher.setInterval(5);
    connect(&dialogWatcher, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      dialogWatcher.stop();
      dialogButtons = ButtonCaptions(*dialog);
      dialog->selectFile(path);
      // Accepting an existing file asks first; the question's own loop runs inside.
      questionWatcher.start();
      static_cast<QDialog*>(dialog)->accept();
      dialog->reject();
    });
    dialogWatcher.start();
    QTest::keyClick(&window.form, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(dialogButtons, (QStringList{"Abbrechen", "Speichern"}));
    QCOMPARE(questionButtons, (QStringList{"Ja", "Nein"}));
    QVERIFY2(question.contains(QStringLiteral("existiert bereits")), qPrintable(question));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("alt"));
  }
};

int RunGermanDialogsTests(int argc, char** argv) {
  GermanDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quendrel

#include "GermanDialogsTest.moc"
