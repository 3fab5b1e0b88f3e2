/*
 * Composes a still picture of the window without running it: a skin's background, the button
 * pictures at their layout positions, then plain fields, a panel and sample label texts on top.
 * The two helpers draw on the painter windowPreview hands them and leave their pen, brush or font
 * set on it, so each step sets what it needs first. Positions come from layout.h, so a control
 * moved there moves here too.
 */
#include "preview.h"

#include "canvas.h"
#include "layout.h"
#include "writer.h"

#include <QPainter>

namespace artwork {

namespace {

void field(QPainter& p, const QRect& r, bool browse)
{
    p.setPen(QColor(0x7A, 0x7A, 0x7A));
    p.setBrush(Qt::white);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, hence
    // the extra 1 taken off. The 353-pixel input field gets 353 - 24 = 329, which paints x 136 to
    // 465, and its browse button starts at 488 - 22 = 466.
    p.drawRect(r.adjusted(0, 0, browse ? -24 : -1, -1));
    if (browse) {
        const QRect b(r.right() - 22, r.top(), 23, r.height());
        p.setBrush(QColor(0xE6, 0xE6, 0xE6));
        p.drawRect(b.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(b, Qt::AlignCenter, QStringLiteral("…"));
    }
}

void label(QPainter& p, const QRect& r, const QString& text, const QColor& colour, bool bold = false,
           bool underline = false)
{
    QFont f = labelFont();
    f.setBold(bold);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

} // namespace

QImage windowPreview(const SkinArt& art)
{
    // The painting goes into a separate image. buttonPicture crops its backdrops from
    // art.background, which has to stay free of drawn controls.
    QImage img = art.background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < layout::kButtonCount; ++i) {
        const ButtonLook shown = i == 1 ? ButtonLook::Enter : i == 2 ? ButtonLook::Click : ButtonLook::Default;
        p.drawImage(layout::buttonPos(i), buttonPicture(art, i, shown));
    }

    // Smoothing would spread the one-pixel outlines below over two rows of pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    field(p, layout::kInputField, true);
    field(p, layout::kOutputFolderField, true);
    field(p, layout::kOutputNameField, false);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.setBrush(QColor(0xCC, 0xD6, 0xE3));
    p.drawRect(layout::kToolPanel.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(layout::kToolPanel.topLeft(), QSize(126, 16)), QColor(0xFD, 0xE1, 0x82));
    label(p, QRect(layout::kToolPanel.topLeft(), QSize(126, 16)), QStringLiteral("[ Split file ]"),
          Qt::black, true);

    const QString skinText = art.folder.isEmpty() ? QStringLiteral("[embedded skin loaded]")
                                                  : QStringLiteral("[skin: %1]").arg(art.name);
    label(p, layout::kSkinLabel, skinText, Qt::black, false, true);
    label(p, layout::kStatusLabel, QStringLiteral(" Starting..."), Qt::black);
    label(p, layout::kInputLabel, QStringLiteral("Input File:"), Qt::black, true);
    label(p, layout::kOutputPathLabel, QStringLiteral("Output Path (optional):"), Qt::white);
    label(p, layout::kOutputNameLabel, QStringLiteral("Output Name (optional):"), Qt::white);
    label(p, layout::kAboutLabel, QStringLiteral("About:"), Qt::black, false, true);
    return img;
}

} // namespace artwork
