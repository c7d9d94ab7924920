/*
 * Fills the version and licence, fixed at compile time, into a German HTML text and shows it in a
 * modal box.
 */
#include "mainwindow/AboutBox.h"

#include <QMessageBox>

namespace quendrel {

QString AboutText() {
  // Both macros must expand to plain string literals. The two-argument arg() replaces %1 and %2 in
  // one pass, so a percent sign in the version is not substituted again.
  return QStringLiteral(
             "<p><b>Quendrel %1</b></p>"
             "<p>Zeichnet die Mandelbrot-Menge in Bändern der Fluchtzeit, höchstens 100 "
             "Schritte.</p>"
             "<p>Die Bilder sind exakt: Jeder Bildpunkt bekommt genau die Schrittzahl, die die "
             "x87-Einheit mit ihrer erweiterten Genauigkeit (64 Bit Mantisse) und mit "
             "Bahnpunkten in einfacher Genauigkeit ergibt. Die Vektorkerne rechnen nur dort "
             "selbst, wo sie beweisen, dass sie dasselbe ergeben, sonst rechnet die "
             "x87-Einheit; die Punkte der Bildpunkte entstehen durch dieselben Additionen wie "
             "beim Zeichnen Spalte für Spalte.</p>"
             "<p>Veröffentlicht unter der %2-Lizenz.</p>")
      .arg(QStringLiteral(QUENDREL_VERSION), QStringLiteral(QUENDREL_LICENSE));
}

void ShowAbout(QWidget& owner) {
  // Returns only once the box is closed; Qt recognises the text as HTML by its tags.
  QMessageBox::about(&owner, QStringLiteral("Über Quendrel"), AboutText());
}

}  // namespace quendrel
