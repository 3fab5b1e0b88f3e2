// Checks that keep the window usable: every label's text stands out from the
// picture beneath it, and the product name stays clear of the controls.
#pragma once

#include <QImage>
#include <QString>

namespace artwork {

// WCAG contrast ratio between two colours, 1 to 21.
double contrastRatio(QRgb a, QRgb b);

// Throws std::runtime_error naming the skin and the label that would be hard to read.
void checkReadable(const QImage& background, const QString& skin);

// Throws when the product name overlaps a control.
void checkTitleClear();

} // namespace artwork
