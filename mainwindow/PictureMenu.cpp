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

namespace {

// Some desktops hide the keys in context menus; this one is where a user learns them.
void ShowKeys(QAction* entry, const QKeySequence& keys) {
  entry->setShortcut(keys);
  entry->setShortcutVisibleInContextMenu(true);
}

}  // namespace

void ShowPictureMenu(TForm1& form, TNavigator& navigator, QPoint at, QPoint global) {
  QMenu menu;
  menu.addAction(QStringLiteral("Herauszoomen"), [&navigator, at] {
    navigator.Go(ReadableZoomed(*navigator.Shown(), at.x(), at.y(), 2.0));
  });
  QAction* back = menu.addAction(QStringLiteral("Zurück"), &navigator, &TNavigator::Back);
  back->setEnabled(navigator.CanGoBack());
  ShowKeys(back, BackKeys);
  QAction* forward = menu.addAction(QStringLiteral("Vor"), &navigator, &TNavigator::Forward);
  forward->setEnabled(navigator.CanGoForward());
  ShowKeys(forward, ForwardKeys);
  menu.addSeparator();
  ShowKeys(menu.addAction(QStringLiteral("Bild speichern…"), &navigator, &TNavigator::Save),
           SaveKeys);
  ShowKeys(menu.addAction(QStringLiteral("Bild in hoher Auflösung speichern…"), &navigator,
                          &TNavigator::SaveLarge),
           SaveLargeKeys);
  menu.addAction(QStringLiteral("Zoomfahrt speichern…"), &navigator, &TNavigator::SaveZoom);
  menu.addAction(QStringLiteral("Bild kopieren"),
                 [&form] { QGuiApplication::clipboard()->setImage(form.PaintBox1->Picture()); });
  menu.addSeparator();
  ShowKeys(menu.addAction(QStringLiteral("Hilfe"), [&form] { ShowHelp(form); }), HelpKeys);
  menu.addAction(QStringLiteral("Über Quendrel"), [&form] { ShowAbout(form); });
  menu.exec(global);
}

}  // namespace quendrel
