#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace quendrel {

// The texts of the information panel, in German.

// A positive number to two significant digits with the separator: as it is from 0,01 to below
// 10000 ("6,2", "1300"), else as a power of ten ("1,3·10⁵", "6·10⁻⁸"); "∞" for infinity.
QString RoundedText(long double value, char32_t separator);

// How many times the default view's step of 0,005 the view's step divides: "Vergrößerung 6,2".
QString MagnificationText(double delta, char32_t separator);

// The colour band of a count and its colour's name: "10–19, grün", "100, schwarz".
QString BandText(int count);

// A number's text shortened in its middle to the width: its beginning (sign and first digits)
// and its end with the exponent stay, "…" stands for what is left out. Unchanged where it fits.
QString ShortenedInTheMiddle(const QString& text, const QFontMetrics& metrics, int width);

// The lines that show a caption and a number's text within the width: one line where both fit,
// else the caption, and the text on a line of its own, indented, shortened in its middle where
// it is still too wide.
QStringList NumberLines(const QString& caption, const QString& text, const QFontMetrics& metrics,
                        int width);

}  // namespace quendrel
