/*
 * Measures the artwork instead of trusting the eye: the pixels under each label are compared with
 * that label's text colour, and the product name's ink box with the controls near it. A failed
 * check throws, so a caller that checks before it writes leaves no files behind. The text colours
 * are held in a table here, while the boxes come from layout.h.
 */
#include "readability.h"

#include "frame.h"
#include "layout.h"

#include <QColor>

#include <cmath>
#include <stdexcept>

namespace artwork {

namespace {

// Readable body text (WCAG AA).
constexpr double kMinContrast = 4.5;
// Share of a label's box that may fall below it (a stray star or highlight).
constexpr double kAllowedShortfall = 0.03;

// The box is in window coordinates, so checkReadable needs a background drawn at a pixel ratio of
// 1. The name is used only in the error message.
struct TextSpot {
    const char* name;
    QRect box;
    QRgb text;
};

// Labels without a colour of their own use the default text colour, black.
const TextSpot kSpots[] = {
    {"skin_label", layout::kSkinLabel, qRgb(0, 0, 0)},
    {"status_label", layout::kStatusLabel, qRgb(0, 0, 0)},
    {"LabelInput", layout::kInputLabel, qRgb(0, 0, 0)},
    {"LabelOutputPath", layout::kOutputPathLabel, qRgb(255, 255, 255)},
    {"LabelOutputName", layout::kOutputNameLabel, qRgb(255, 255, 255)},
    {"LabelCopy", layout::kAboutLabel, qRgb(0, 0, 0)},
};

// Turns a stored 0 to 255 value into linear light from 0 to 1. Values up to 10 take the straight
// part (10 / 255 = 0.0392), 11 and above the power curve.
double channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

} // namespace

double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. The 0.05 keeps
    // the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void checkReadable(const QImage& background, const QString& skin)
{
    const QImage img = background.convertToFormat(QImage::Format_RGB32);
    for (const TextSpot& spot : kSpots) {
        const QRect box = spot.box.intersected(img.rect());
        int poor = 0;
        // No pair of colours exceeds 21, so the first pixel can only lower it.
        double worst = 21;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const double c = contrastRatio(img.pixel(x, y), spot.text);
                worst = std::min(worst, c);
                if (c < kMinContrast)
                    ++poor;
            }
        // The status label's box has 193 x 16 = 3088 pixels, so 92 poor ones (2.98%) pass and 93
        // (3.01%) fail.
        const double share = double(poor) / (box.width() * box.height());
        if (share > kAllowedShortfall)
            throw std::runtime_error(QStringLiteral("%1: %2 would be hard to read "
                                                    "(%3% of its box below contrast %4, worst %5)")
                                         .arg(skin, QLatin1String(spot.name))
                                         .arg(share * 100, 0, 'f', 1)
                                         .arg(kMinContrast)
                                         .arg(worst, 0, 'f', 2)
                                         .toStdString());
    }
}

void checkTitleClear()
{
    const QRectF ink = titleInk();
    const QRect controls[] = {layout::kSkinLabel, layout::kStatusLabel, layout::kInputLabel,
                              layout::kInputField};
    // Ink that merely touches a control's edge passes, since intersects needs a shared area.
    for (const QRect& c : controls)
        if (ink.intersects(QRectF(c)))
            throw std::runtime_error("the product name overlaps a control");
    if (!QRectF(QPointF(0, 0), QSizeF(layout::kWindow)).contains(ink))
        throw std::runtime_error("the product name runs off the picture");
}

} // namespace artwork
