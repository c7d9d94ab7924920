#include "mainwindow/InfoPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "mainwindow/Navigator.h"
#include "mainwindow/PanelTexts.h"
#include "platform/core/DecimalSeparator.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "renderer/EscapeCount.h"
#include "renderer/PrecisionLimit.h"

namespace quendrel {

namespace {

// A field's text as the conversion reads it: the spaces around it are skipped.
QString WithoutSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  return QString::fromStdString(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

QString CoordinateText(double value) {
  return QString::fromStdString(ShortestText(value, DecimalSeparator()).value_or(std::string()));
}

// A label shows its lines, and takes no room where it has none.
void Show(QLabel& label, const QStringList& lines) {
  label.setText(lines.join(u'\n'));
  label.setVisible(!lines.isEmpty());
}

}  // namespace

TInfoPanel::TInfoPanel(TForm1& form, const TNavigator& navigator)
    : QWidget(form.PaintBox1->parentWidget()),
      form_(form),
      navigator_(navigator),
      hint_(new QLabel),
      view_(new QLabel),
      warning_(new QLabel),
      limit_(new QLabel),
      point_(new QLabel) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A line's height between the sections.
  layout->setSpacing(fontMetrics().height());
  for (QLabel* label : {hint_, view_, warning_, limit_, point_}) {
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->hide();
    layout->addWidget(label);
  }
  // Wrapped lines take the panel's width, and ask for no more.
  for (QLabel* label : {hint_, warning_, limit_}) {
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  // The line for a new user ends clear of the right edge, where the form's scroll bar comes.
  hint_->setContentsMargins(0, 0, style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8, 0);
  layout->addStretch();
  connect(&navigator, &TNavigator::Drawn, this, [this] {
    ShowView();
    ShowPoint(pointer_);
  });
  connect(&navigator.ZoomLimit(), &TZoomLimit::Stopped, this, &TInfoPanel::ShowView);
  // The pointer's moves over the drawing area reach the navigator's filter for the whole
  // application, which keeps them; this one, made after it, sees them first and keeps none.
  qApp->installEventFilter(this);
  parentWidget()->installEventFilter(this);
  FitToClientArea();
  show();
}

bool TInfoPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    FitToClientArea();
  } else if (watched == form_.PaintBox1 && event->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    pointer_ = QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    ShowPoint(pointer_);
  } else if (watched == form_.PaintBox1 && event->type() == QEvent::Leave) {
    pointer_.reset();
    ShowPoint(pointer_);
  }
  return false;
}

void TInfoPanel::FitToClientArea() {
  setGeometry(Left, Top, std::max(0, parentWidget()->width() - Left), Bottom - Top);
  ShowView();
  ShowPoint(pointer_);
}

void TInfoPanel::ShowView() {
  const std::optional<TView>& shown = navigator_.Shown();
  const QString notice = navigator_.ZoomLimit().Notice(shown);
  Show(*limit_, notice.isEmpty() ? QStringList() : QStringList{notice});
  if (!shown) {
    // Until the first picture, a new user learns where to begin.
    Show(*hint_,
         {QStringLiteral(
             "Start zeichnet das Bild; ein Rechtsklick darauf öffnet das Menü, F1 die Hilfe.")});
    Show(*view_, {});
    Show(*warning_, {});
    return;
  }
  Show(*hint_, {});
  const TPngView& texts = navigator_.ShownTexts();
  const QFontMetrics metrics = fontMetrics();
  QStringList lines{QStringLiteral("Ansicht")};
  lines << NumberLines(QStringLiteral("a"), WithoutSpaces(texts.a), metrics, width())
        << NumberLines(QStringLiteral("b"), WithoutSpaces(texts.b), metrics, width())
        << NumberLines(QStringLiteral("delta"), WithoutSpaces(texts.delta), metrics, width())
        << MagnificationText(shown->delta, DecimalSeparator());
  Show(*view_, lines);
  if (FinerThanSingles(*shown))
    Show(*warning_,
         {QStringLiteral("Grenze der Genauigkeit: Die Bahnpunkte werden mit einfacher Genauigkeit "
                         "gerechnet. Feiner als delta = %1 werden die Bänder hier fransig, "
                         "dann wird das Bild einfarbig.")
              .arg(RoundedText(SingleResolution(*shown), DecimalSeparator()))});
  else
    Show(*warning_, {});
}

// The pixels the sweep computes are columns 1 to width − 1 and rows 1 to height − 1; column 0
// and row 0 stay the background.
void TInfoPanel::ShowPoint(std::optional<QPoint> pixel) {
  const std::optional<TView>& shown = navigator_.Shown();
  if (!shown || !pixel || pixel->x() < 1 || pixel->y() < 1 || pixel->x() >= shown->width ||
      pixel->y() >= shown->height) {
    Show(*point_, {});
    return;
  }
  const auto real = ColumnPart(*shown, pixel->x());
  const auto imaginary = RowPart(*shown, pixel->y());
  if (!real || !imaginary) {
    Show(*point_, {});
    return;
  }
  const QFontMetrics metrics = fontMetrics();
  QStringList lines{QStringLiteral("Unter dem Zeiger")};
  lines << NumberLines(QStringLiteral("Re"), CoordinateText(*real), metrics, width())
        << NumberLines(QStringLiteral("Im"), CoordinateText(*imaginary), metrics, width());
  try {
    const int count = EscapeCount(*real, *imaginary);
    lines << QStringLiteral("Schritte: %1").arg(count)
          << QStringLiteral("Band: ") + BandText(count);
  } catch (const EOverflow&) {
    lines << QStringLiteral("Schritte: Gleitkommaüberlauf");
  }
  Show(*point_, lines);
}

}  // namespace quendrel
