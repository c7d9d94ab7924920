#include "mainwindow/PictureMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "mainwindow/AboutBox.h"
#include "mainwindow/HelpWindow.h"
#include "mainwindow/Navigator.h"
#include "mainwindow/Shortcuts.h"
#include "renderer/ReadableView.h"

namespace quendrel {

void ShowPictureMenu(TForm1& form, TNavigator& navigator, QPoint at, QPoint global) {
  QMenu menu;
  menu.addAction(QStringLiteral("Herauszoomen"), [&navigator, at] {
    navigator.Go(ReadableZoomed(*navigator.Shown(), at.x(), at.y(), 2.0));
  });
  QAction* back = menu.addAction(QStringLiteral("Zurück"), &navigator, &TNavigator::Back);
  back->setEnabled(navigator.CanGoBack());
  back->setShortcut(BackKeys);
  QAction* forward = menu.addAction(QStringLiteral("Vor"), &navigator, &TNavigator::Forward);
  forward->setEnabled(navigator.CanGoForward());
  forward->setShortcut(ForwardKeys);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Bild speichern…"), &navigator, &TNavigator::Save)
      ->setShortcut(SaveKeys);
  menu.addAction(QStringLiteral("Bild in hoher Auflösung speichern…"), &navigator,
                 &TNavigator::SaveLarge)
      ->setShortcut(SaveLargeKeys);
  menu.addAction(QStringLiteral("Zoomfahrt speichern…"), &navigator, &TNavigator::SaveZoom);
  menu.addAction(QStringLiteral("Bild kopieren"),
                 [&form] { QGuiApplication::clipboard()->setImage(form.PaintBox1->Picture()); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Hilfe"), [&form] { ShowHelp(form); })->setShortcut(HelpKeys);
  menu.addAction(QStringLiteral("Über Quendrel"), [&form] { ShowAbout(form); });
  menu.exec(global);
}

}  // namespace quendrel
