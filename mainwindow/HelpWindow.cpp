#include "mainwindow/HelpWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quendrel {

namespace {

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
<li>Ein Rechteck mit der linken Maustaste aufziehen: hineinzoomen (Esc bricht ab);
ein Klick zoomt um 2 hinein.</li>
<li>Das Mausrad zoomt um den Zeiger, um √2 je Raste.</li>
<li>Die mittlere Maustaste verschiebt das Bild, die rechte öffnet das Menü.</li>
<li>Alt+Links und Alt+Rechts, oder die Maustasten Zurück und Vor, gehen durch die
gezeichneten Ansichten.</li>
<li>F1 zeigt diese Hilfe.</li>
</ul>
<p>Die Maus wählt unter den Ansichten, die um weniger als einen Viertelbildpunkt von der
gemeinten abweichen, die mit den kürzesten Zahlen. Das Bild ist immer genau das, was die
Felder sagen. Die Tafel unter Start nennt die Ansicht und den Punkt unter dem Zeiger mit
seiner Schrittzahl und seinem Band.</p>
<h3>Speichern</h3>
<p>Strg+S speichert das Bild als PNG, das seine Ansicht nennt; „quendrel-render --view-of
bild.png“ zeichnet es wieder. Strg+Umschalt+S speichert dieselbe Ansicht in hoher Auflösung:
2-, 4-, 8- oder 16-fach oder in einer Breite nach Wahl.</p>
<h3>Die Grenze der Genauigkeit</h3>
<p>Die Bahnpunkte werden mit einfacher Genauigkeit gerechnet, mit 24 Bit. Ist delta kleiner
als der Abstand der einfach genauen Zahlen bei den Koordinaten der Ansicht (2⁻²⁴, etwa
6·10⁻⁸, zwischen 0,5 und 1), so beginnen benachbarte Bildpunkte mit demselben Bahnpunkt:
Die Bänder werden fransig, dann wird das Bild einfarbig, so genau die Punkte selbst auch
sind. Die Tafel warnt dann.</p>
)";

}  // namespace

void ShowHelp(QWidget& owner) {
  auto* help = owner.findChild<QDialog*>(QStringLiteral("help"), Qt::FindDirectChildrenOnly);
  if (!help) {
    help = new QDialog(&owner);
    help->setObjectName(QStringLiteral("help"));
    help->setWindowTitle(QStringLiteral("Quendrel – Hilfe"));
    auto* text = new QTextBrowser;
    text->setHtml(QString::fromUtf8(HelpText));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, help, &QDialog::close);
    auto* layout = new QVBoxLayout(help);
    layout->addWidget(text);
    layout->addWidget(buttons);
    help->resize(520, 560);
  }
  help->show();
  help->raise();
  help->activateWindow();
}

}  // namespace quendrel
