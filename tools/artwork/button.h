// One picture button: a rounded bar with its word, painted over the piece of
// background it sits on so it blends with any surround.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

namespace artwork {

struct ButtonPaint {
    QColor fillTop;           // bar fill, blended top to bottom
    QColor fillBottom;
    QColor rim;               // thin outline
    QColor gloss;             // highlight over the upper half; invalid for none
    QColor text;
    QColor textShadow;        // invalid for none
    QColor shadow;            // soft drop shadow below the bar; invalid for none
    QColor glow;              // halo all round the bar; invalid for none
    bool sunken = false;      // pressed: inner shadow at the top, no drop shadow
    QPointF shift{0, 0};      // pressed looks move a pixel down and right
};

QImage paintButton(const QImage& backdrop, const QString& word, const ButtonPaint& look);

} // namespace artwork
