/*
 * Paints a translucent strip with a die, a label and a row of number chips. setFaces() stores the
 * numbers and schedules a repaint; all layout is worked out afresh in paintEvent(). Painting runs
 * from the right edge inwards with x as a moving cursor, so the chips claim their room first and
 * the label is elided to whatever remains.
 */
#include "features/chat/widgets/composer/composer_roll_band.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/emojis/widgets/emoji_picker_paint.h"

#include <QPainter>

namespace belmiq {

ComposerRollBand::ComposerRollBand(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("composer_roll_band"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ComposerRollBand::setFaces(QList<qint64> faces) {
    _faces = std::move(faces);
    update();
}

void ComposerRollBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor band = AppColors::cardBackground();
    band.setAlphaF(0.92f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);

    // The faces stand at the end; the label takes what room is left.
    QFont faceFont = appFont(14);
    faceFont.setWeight(QFont::Bold);
    const QFontMetrics faceMetrics(faceFont);
    QFont moreFont = appFont(13);
    moreFont.setWeight(QFont::DemiBold);
    // Eight faces give six chips and "+2"; six or fewer leave `more` empty, and an empty list
    // draws just the die and the label.
    const qsizetype shown = std::min<qsizetype>(_faces.size(), kShownFaces);
    const QString more = _faces.size() > shown ? u'+' + QString::number(_faces.size() - shown) : QString();
    qreal x = width() - 12;
    if (!more.isEmpty()) {
        painter.setFont(moreFont);
        painter.setPen(AppColors::textSecondary());
        const int w = QFontMetrics(moreFont).horizontalAdvance(more);
        x -= w;
        painter.drawText(QRectF(x, 0, w, height()), Qt::AlignCenter, more);
        x -= 6;
    }
    // Going backwards while x moves left makes the chips read in list order from left to right.
    for (qsizetype i = shown - 1; i >= 0; --i) {
        const QString face = QString::number(_faces[i]);
        // A chip is as wide as its number plus 12 px, but at least 24: a 9 px number gets 24, a 20
        // px one gets 32.
        const qreal w = std::max(24, faceMetrics.horizontalAdvance(face) + 12);
        x -= w;
        const QRectF chip(x, height() / 2.0 - 12, w, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::selected());
        painter.drawRoundedRect(chip, 4, 4);
        painter.setFont(faceFont);
        painter.setPen(AppColors::primary());
        painter.drawText(chip, Qt::AlignCenter, face);
        x -= 6;
    }
    painter.setFont(emoji_picker_paint::emojiFont(20));
    painter.setPen(AppColors::primary());
    painter.drawText(QRectF(12, 0, 26, height()), Qt::AlignCenter, QStringLiteral("🎲"));
    painter.setFont(appFont(14));
    painter.setPen(AppColors::textBright());
    // The label starts 8 px after the die's box (12 + 26 + 8). When the chips leave no room, the
    // width stops at 0 instead of going negative.
    const QRectF label(46, 0, std::max<qreal>(0, x - 46), height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(l10n::tr(QStringLiteral("rolling_dice")),
                                                      Qt::ElideRight, int(label.width())));
}

} // namespace belmiq
