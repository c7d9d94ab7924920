#include "mainwindow/PanelTexts.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace quendrel {

namespace {

// The default view's step, against which the magnification is measured.
constexpr long double DefaultDelta = 0.005L;

QString Superscript(int exponent) {
  static const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
  QString written;
  for (const QChar character : QString::number(exponent))
    written += character == u'-' ? QStringLiteral("⁻") : QString(digits[character.digitValue()]);
  return written;
}

QString WithSeparator(std::string text, char32_t separator) {
  // Two digits at most are written, so a zero after the point adds nothing.
  if (const auto point = text.find('.'); point != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.')
      text.pop_back();
  }
  QString written = QString::fromStdString(text);
  written.replace(u'.', QString::fromUcs4(&separator, 1));
  return written;
}

}  // namespace

QString RoundedText(long double value, char32_t separator) {
  if (std::isinf(value))
    return QStringLiteral("∞");
  char text[64];
  if (value >= 0.01L && value < 10000) {
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(value))));
    std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
    return WithSeparator(text, separator);
  }
  std::snprintf(text, sizeof text, "%.1Le", value);
  const std::string written = text;
  const auto e = written.find('e');
  return WithSeparator(written.substr(0, e), separator) + QStringLiteral("·10") +
         Superscript(std::stoi(written.substr(e + 1)));
}

QString MagnificationText(double delta, char32_t separator) {
  const long double step = std::fabs(static_cast<long double>(delta));
  const long double magnification = step == 0 ? HUGE_VALL : DefaultDelta / step;
  return QStringLiteral("Vergrößerung ") + RoundedText(magnification, separator);
}

QString BandText(int count) {
  static const char* const names[] = {"rot",    "grün",     "oliv",   "marineblau",
                                      "gelb",   "blaugrün", "grau",   "silber",
                                      "türkis", "hellgrün", "schwarz"};
  const int band = std::clamp(count / 10, 0, 10);
  const QString name = QString::fromUtf8(names[band]);
  if (band == 10)
    return QStringLiteral("%1, %2").arg(count).arg(name);
  return QStringLiteral("%1–%2, %3").arg(std::max(band * 10, 1)).arg(band * 10 + 9).arg(name);
}

QString ShortenedInTheMiddle(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width)
    return text;
  // The exponent, if the text ends in one, stays whole.
  qsizetype tail = text.lastIndexOf(u'E', -1, Qt::CaseInsensitive);
  if (tail <= 0)
    tail = text.size();
  const QString exponent = text.mid(tail);
  const QString mantissa = text.left(tail);
  // The first digit, and the sign before it, stay as well.
  qsizetype head = 0;
  while (head < mantissa.size() && !mantissa[head].isDigit())
    ++head;
  head = std::min(head + 1, mantissa.size());
  for (qsizetype kept = mantissa.size() - 1; kept >= head; --kept) {
    const qsizetype front = head + (kept - head + 1) / 2;
    const qsizetype back = kept - front;
    const QString shortened = mantissa.left(front) + u'…' + mantissa.right(back) + exponent;
    if (metrics.horizontalAdvance(shortened) <= width)
      return shortened;
  }
  return mantissa.left(head) + u'…' + exponent;
}

QStringList NumberLines(const QString& caption, const QString& text, const QFontMetrics& metrics,
                        int width) {
  const QString oneLine = caption + QStringLiteral(" = ") + text;
  if (metrics.horizontalAdvance(oneLine) <= width)
    return {oneLine};
  const QString indent = QStringLiteral("  ");
  return {caption + QStringLiteral(" ="),
          indent + ShortenedInTheMiddle(text, metrics, width - metrics.horizontalAdvance(indent))};
}

}  // namespace quendrel
