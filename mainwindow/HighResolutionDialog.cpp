/*
 * Runs a modal dialog whose answer is what its two side fields hold when OK is accepted. The radio
 * buttons only steer those fields: a factor fills them, and a change typed into one field
 * recomputes the other and selects the own size. One flag, shared by the handlers, marks changes
 * made by the code so that they do not set off the handlers again.
 */
#include "mainwindow/HighResolutionDialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "mainwindow/WholeTitle.h"
#include "platform/core/Exceptions.h"
#include "platform/qt/Application.h"

namespace quendrel {

namespace {

// Each factor is also its button's id in the group, so 0 has to stay free for the own size.
constexpr int Factors[] = {2, 4, 8, 16};

QString SizeText(QSize size) {
  return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

// The other side of a size of these proportions.
int Proportional(int side, int from, int to) {
  // The product is taken in double because 65536 × 65536 overflows an int. For a picture of 800 ×
  // 600, a width of 1001 gives 750.75 and so a height of 751. A side of 0 still gives 1 here; from
  // must not be 0.
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * to / from)));
}

}  // namespace

std::optional<QSize> AskForHighResolution(QWidget& owner, QSize picture) {
  QDialog dialog(&owner);
  dialog.setObjectName(QStringLiteral("highResolution"));
  dialog.setWindowTitle(QStringLiteral("Bild in hoher Auflösung speichern"));
  ShowWholeTitle(dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Dieselbe Ansicht mit mehr Bildpunkten:")));
  QButtonGroup choices;
  for (const int factor : Factors) {
    auto* choice =
        new QRadioButton(QStringLiteral("%1-fach: %2").arg(factor).arg(SizeText(picture * factor)));
    choices.addButton(choice, factor);
    layout->addWidget(choice);
  }

  auto* own = new QRadioButton(QStringLiteral("Eigene Größe:"));
  choices.addButton(own, 0);
  layout->addWidget(own);
  auto* width = new QSpinBox;
  auto* height = new QSpinBox;
  for (QSpinBox* side : {width, height}) {
    side->setRange(0, MostHighResolutionSide);
    side->setSuffix(QStringLiteral(" Bildpunkte"));
  }
  auto* sides = new QFormLayout;
  sides->addRow(QStringLiteral("Breite:"), width);
  sides->addRow(QStringLiteral("Höhe:"), height);
  layout->addLayout(sides);
  // Either side follows the other, so that the picture keeps its proportions; typing into
  // one chooses a size of one's own.
  bool following = false;
  const auto follow = [&](QSpinBox* changed, QSpinBox* other, int from, int to) {
    // The parameters are copied because they end with the call of follow, while the flag is shared
    // by reference.
    QObject::connect(changed, &QSpinBox::valueChanged, &dialog, [=, &following](int value) {
      if (following)
        return;
      // Without the flag, rounding would alter what the user types: at 800 × 600, a width of 2
      // gives a height of 2, which would send back a width of 3.
      following = true;
      other->setValue(Proportional(value, from, to));
      own->setChecked(true);
      following = false;
    });
  };
  follow(width, height, picture.width(), picture.height());
  follow(height, width, picture.height(), picture.width());
  // A factor chosen shows its size in the two sides, which a size of one's own starts from.
  QObject::connect(&choices, &QButtonGroup::idToggled, &dialog, [&](int factor, bool checked) {
    // The group also reports the button that loses its check. The own size leaves both sides as
    // they are.
    if (!checked || factor == 0)
      return;
    following = true;
    width->setValue(picture.width() * factor);
    height->setValue(picture.height() * factor);
    following = false;
  });
  // Checked only after the handlers are connected, so that this fills the sides, which hold 0
  // until then. The 4 has to be one of Factors.
  choices.button(4)->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (!RefuseEmptySize({width->value(), height->value()}))
      dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return QSize(width->value(), height->value());
}

bool RefuseEmptySize(QSize size) {
  if (size.width() > 0 && size.height() > 0)
    return false;
  // Thrown inside Dispatch, which shows it in the error box, so that it does not pass through Qt's
  // signal handling.
  Application().Dispatch([] {
    throw Exception(
        "Ein Bild von 0 Bildpunkten Breite oder Höhe gibt es nicht: Breite und Höhe "
        "brauchen je mindestens 1 Bildpunkt");
  });
  return true;
}

}  // namespace quendrel
