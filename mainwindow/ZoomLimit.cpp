#include "mainwindow/ZoomLimit.h"

#include <cfloat>
#include <cmath>

#include "mainwindow/PanelTexts.h"
#include "platform/core/DecimalSeparator.h"
#include "renderer/PrecisionLimit.h"

namespace quendrel {

namespace {

// A gesture finds no view where its step would leave the normal doubles, or where a point of
// its view would leave the single range. A view drawn whole has its points within the single
// range, and from a step below this, reaching beyond that range takes a zoom out by more than
// 2⁵⁰⁰, which no gesture makes: a gesture that finds no view from there has met the smallest
// step.
constexpr double TinyStep = 0x1p-500;

// "Spalten", "Zeilen" or both, for the neighbours of the view that coincide; empty for none.
QString CoincidingNeighbours(const TView& view) {
  const bool columns = ColumnsCoincide(view), rows = RowsCoincide(view);
  return columns && rows ? QStringLiteral("Spalten und Zeilen")
         : columns       ? QStringLiteral("Spalten")
         : rows          ? QStringLiteral("Zeilen")
                         : QString();
}

QString WouldCoincide(const QString& neighbours) {
  return QStringLiteral(
             "Weiter hinein wären benachbarte %1 derselbe Punkt der Ebene: Mehr kann "
             "das Bild nicht zeigen.")
      .arg(neighbours);
}

}  // namespace

bool TZoomLimit::Allows(const std::optional<TView>& shown, const std::optional<TView>& view) {
  if (!shown)
    return view.has_value();
  if (!view) {
    if (std::fabs(shown->delta) < TinyStep)
      Stop(*shown, QStringLiteral("Kleiner als %1 kann delta nicht werden: Mehr kann das Bild "
                                  "nicht zeigen.")
                       .arg(RoundedText(DBL_MIN, DecimalSeparator())));
    return false;
  }
  if (std::fabs(view->delta) < std::fabs(shown->delta)) {
    if (const QString neighbours = CoincidingNeighbours(*view); !neighbours.isEmpty()) {
      Stop(*shown, WouldCoincide(neighbours));
      return false;
    }
  }
  stoppedAt_.reset();
  return true;
}

// Halving the step is a click's zoom: where that would make neighbours the same point, the
// view is as far in as the zoom goes, whichever gesture brought it there. A rectangle never
// goes past it, as its view grows the step until the sweep's additions reach the rectangle's
// edge, but it comes to it.
QString TZoomLimit::Notice(const std::optional<TView>& shown) const {
  if (!shown)
    return {};
  if (const QString neighbours = CoincidingNeighbours(*shown); !neighbours.isEmpty())
    return QStringLiteral(
               "Benachbarte %1 sind derselbe Punkt der Ebene: Mehr kann das Bild "
               "nicht zeigen.")
        .arg(neighbours);
  if (stoppedAt_ == shown)
    return stoppedNotice_;
  TView halved = *shown;
  halved.delta /= 2;
  if (const QString neighbours = CoincidingNeighbours(halved); !neighbours.isEmpty())
    return WouldCoincide(neighbours);
  return {};
}

void TZoomLimit::Stop(const TView& shown, const QString& notice) {
  stoppedAt_ = shown;
  stoppedNotice_ = notice;
  emit Stopped();
}

}  // namespace quendrel
