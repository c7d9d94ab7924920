/*
 * Builds a modeless dialog holding the German help and brings it to the front. Its body is one
 * HTML text with a gap that the list of menu commands fills, each with its keys where it has any.
 * The dialog is made at the first call for an owner and found again at later calls by its object
 * name, so closing it has to hide it and not delete it. No state is kept outside the widgets.
 */
#include "mainwindow/HelpWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "mainwindow/Shortcuts.h"
#include "mainwindow/WholeTitle.h"

namespace quendrel {

namespace {

// UTF-8 HTML. Each %1 in it would be replaced by the whole list from MenuItems, so that mark may
// stand only where the list belongs.
const char* const HelpText = R"(
<h3>Die Felder</h3>
<p>„Wert, a“ ist der Realteil des linken Bildrands, „Wert, b“ der Imaginärteil des oberen
Rands, „delta“ der Abstand benachbarter Bildpunkte in der Ebene. Der Realteil wächst nach
rechts, der Imaginärteil nach unten. Zahlen werden mit dem Dezimaltrennzeichen der
Ländereinstellung geschrieben, etwa „-2,3“.</p>
<h3>Start</h3>
<p>Start (oder Eingabe und Leertaste, solange der Knopf den Fokus hat) liest die drei Felder
und zeichnet. Ein Text, der keine Zahl ist, wird in einer Fehlermeldung genannt.</p>
<h3>Maus und Tasten</h3>
<ul>
<li>Klick mit der linken Maustaste: zoomt um 2 hinein, um den Punkt.</li>
<li>Ein Rechteck mit der linken Maustaste aufziehen: zoomt hinein, bis es das Bild füllt
(Esc bricht ab).</li>
<li>Mausrad: zoomt um den Zeiger, um √2 je Raste.</li>
<li>Mittlere Maustaste ziehen: verschiebt das Bild.</li>
<li>Strg und linke Maustaste halten: zoomt stetig hinein, um 2 je Sekunde, um den Zeiger und
ihm nach; Strg und rechte Maustaste: heraus.</li>
<li>Strg und + halten (auch + des Ziffernblocks): zoomt stetig hinein, um die Bildmitte;
Strg und −: heraus.</li>
<li>Rechte Maustaste: öffnet das Menü.</li>
</ul>
<h3>Das Menü</h3>
<ul>
%1
</ul>
<p>Die Maus wählt unter den Ansichten, die um weniger als einen Viertelbildpunkt von der
gemeinten abweichen, die mit den kürzesten Zahlen. Das Bild ist immer genau das, was die
Felder sagen. Die Tafel unter Start nennt die Ansicht und den Punkt unter dem Zeiger mit
seiner Schrittzahl und seinem Band.</p>
<p>Ein gespeichertes PNG nennt seine Ansicht; „quendrel-render --view-of bild.png“ zeichnet es
wieder.</p>
<h3>Die Grenze der Genauigkeit</h3>
<p>Die Bahnpunkte werden mit einfacher Genauigkeit gerechnet, mit 24 Bit. Ist delta kleiner
als der Abstand der einfach genauen Zahlen bei den Koordinaten der Ansicht (2⁻²⁴, etwa
6·10⁻⁸, zwischen 0,5 und 1), so beginnen benachbarte Bildpunkte mit demselben Bahnpunkt:
Die Bänder werden fransig, dann wird das Bild einfarbig, so genau die Punkte selbst auch
sind. Die Tafel warnt dann.</p>
<p>Ist delta kleiner als etwa der halbe Abstand der doppelt genauen Zahlen bei den Koordinaten,
so ändert das Addieren von delta eine Koordinate nicht mehr: Benachbarte Spalten oder Zeilen
sind derselbe Punkt der Ebene. Dort, und wo delta kleiner als 2,2·10⁻³⁰⁸ würde, hält jeder Zoom
an, und die Tafel sagt es; herauszoomen geht weiter.</p>
)";

// The menu's entries, each with its keys where it has any.
struct TCommand {
  // Both texts go into the HTML as they stand, so a character that HTML reads as markup has to be
  // written as an entity.
  const char* entry;
  const char* does;
  QKeySequence keys;
};

// Gives bare list items, one to a line; the ul tags around them are in HelpText.
QString MenuItems() {
  const TCommand commands[] = {
      {"Herauszoomen", "zoomt um 2 heraus, um den Punkt des Rechtsklicks", {}},
      {"Zurück", "geht zur vorigen gezeichneten Ansicht (auch die Maustaste Zurück)", BackKeys},
      {"Vor", "geht zur nächsten gezeichneten Ansicht (auch die Maustaste Vor)", ForwardKeys},
      {"Bild speichern…", "speichert das Bild als PNG, das seine Ansicht nennt", SaveKeys},
      {"Bild in hoher Auflösung speichern…",
       "speichert dieselbe Ansicht 2-, 4-, 8- oder 16-fach oder in einer Breite nach Wahl",
       SaveLargeKeys},
      {"Zoomfahrt speichern…",
       "speichert den Weg von der ersten Ansicht zur gezeigten als Video",
       {}},
      {"Bild kopieren", "legt das Bild in die Zwischenablage", {}},
      {"Hilfe", "zeigt diese Hilfe", HelpKeys},
      {"Über Quendrel", "nennt Version und Lizenz", {}},
  };
  QString items;
  for (const auto& [entry, does, keys] : commands) {
    // Herauszoomen has no keys, so this is empty and the item goes straight from the name to the
    // colon. Otherwise a space and the keys in parentheses come between, in the platform's own
    // spelling.
    const QString written =
        keys.isEmpty() ? QString()
                       : QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
    // Passing the three strings to one arg fills the markers in a single pass, so a percent sign
    // inside a name or a shortcut is not taken for a marker.
    items += QStringLiteral("<li>„%1“%2: %3.</li>\n")
                 .arg(QString::fromUtf8(entry), written, QString::fromUtf8(does));
  }
  return items;
}

}  // namespace

void ShowHelp(QWidget& owner) {
  auto* help = owner.findChild<QDialog*>(QStringLiteral("help"), Qt::FindDirectChildrenOnly);
  if (!help) {
    help = new QDialog(&owner);
    // Has to match the name searched for above, or each call would build a further dialog.
    help->setObjectName(QStringLiteral("help"));
    help->setWindowTitle(QStringLiteral("Quendrel – Hilfe"));
    ShowWholeTitle(*help);
    auto* text = new QTextBrowser;
    text->setHtml(QString::fromUtf8(HelpText).arg(MenuItems()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so the box emits rejected for it. Without WA_DeleteOnClose, close
    // only hides the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, help, &QDialog::close);
    // The layout makes the browser and the buttons children of the dialog, which is itself the
    // owner's child, so nothing here is deleted by hand.
    auto* layout = new QVBoxLayout(help);
    layout->addWidget(text);
    layout->addWidget(buttons);
    help->resize(520, 560);
  }
  // Runs for a found dialog too: show brings back a closed one, and the next two calls bring
  // forward one that is open behind another window.
  help->show();
  help->raise();
  help->activateWindow();
}

}  // namespace quendrel
