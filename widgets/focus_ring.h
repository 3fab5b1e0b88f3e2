// The focus ring of our own controls: two bands, black outside and white inside, each 2 pixels
// wide. Wherever it is drawn, one of them stands out at least 3:1 from what lies beneath and
// beside it (black from anything lighter than about 10% luminance, white from anything darker
// than about 30%, both in between), and the two bands stand out 21:1 from each other.
#pragma once

#include <QRectF>

class QPainter;

namespace quarnel {

// Width of each band, in pixels; the ring reaches 2 * kFocusBandWidth in from `outer`.
inline constexpr int kFocusBandWidth = 2;

// Draws the ring inside `outer`, its corners rounded by `radius`.
void drawFocusRing(QPainter& painter, const QRectF& outer, qreal radius);

}  // namespace quarnel
