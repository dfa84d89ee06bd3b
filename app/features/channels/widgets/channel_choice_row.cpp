/*
 * Draws a row of selectable tiles with the description of the chosen one beneath. The row owns the
 * selection: a click on a tile goes to select(), which sets the checked state of the tiles and
 * swaps the description, and then changed is emitted. A tile turns its checked state into a level
 * between 0 and 1 that an animation moves, and painting blends the colours by that level.
 */
#include "features/channels/widgets/channel_choice_row.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace belmiq {

namespace {

// Blends alpha along with the colour, so a border coming from transparent is half opaque at level
// 0.5. The level is not clamped and has to lie within 0 to 1.
QColor channelChoiceMix(const QColor& from, const QColor& to, qreal level) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * level,
                            from.greenF() + (to.greenF() - from.greenF()) * level,
                            from.blueF() + (to.blueF() - from.blueF()) * level,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * level);
}

} // namespace

ChannelChoiceTile::ChannelChoiceTile(ChannelChoice choice, QWidget* parent)
    : QAbstractButton(parent), _choice(std::move(choice)), _fade(new QVariantAnimation(this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_choice.label);
    setMinimumHeight(64);
    _fade->setDuration(kFadeMs);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _selectedLevel = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Starts from the level reached so far, not from an end point: a tile deselected at 0.4
        // fades from 0.4 to 0 without a jump.
        _fade->stop();
        _fade->setStartValue(_selectedLevel);
        _fade->setEndValue(on ? 1.0 : 0.0);
        _fade->start();
    });
}

void ChannelChoiceTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.18);
    // Inset by half the 1.5 pen width, so that the border isn't cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // At level 0 no border is drawn at all.
    p.setPen(_selectedLevel > 0 ? QPen(channelChoiceMix(Qt::transparent, AppColors::primary(), _selectedLevel), 1.5)
                                : QPen(Qt::NoPen));
    p.setBrush(channelChoiceMix(AppColors::cardBackground(), tint, _selectedLevel));
    p.drawRoundedRect(box, 10, 10);
    const QColor iconColour = channelChoiceMix(AppColors::onSurface54(), AppColors::primary(), _selectedLevel);
    paintChannelIcon(p, _choice.icon, QRectF(width() / 2.0 - 11, 10, 22, 22), iconColour);
    p.setPen(AppColors::onSurface());
    p.setFont(appFont(13));
    const QRect label(4, 38, width() - 8, 18);
    // The label has one line; a longer one is shortened with an ellipsis to fit.
    p.drawText(label, Qt::AlignCenter, p.fontMetrics().elidedText(_choice.label, Qt::ElideRight, label.width()));
    if (_choice.beta) {
        QFont font = appFont(9);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        const QString text = l10n::tr(QStringLiteral("beta"));
        // Measured from the translated text, so the badge grows leftwards from the right edge.
        const int badgeWidth = QFontMetrics(font).horizontalAdvance(text) + 10;
        const QRectF badge(width() - badgeWidth - 4, 4, badgeWidth, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::secondary());
        p.drawRoundedRect(badge, 7.5, 7.5);
        p.setPen(AppColors::onFill(AppColors::secondary()));
        p.drawText(badge, Qt::AlignCenter, text);
    }
}

ChannelChoiceRow::ChannelChoiceRow(const QString& name, const QList<ChannelChoice>& choices, QWidget* parent)
    : QWidget(parent), _description(new QLabel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (const ChannelChoice& choice : choices) {
        auto* tile = new ChannelChoiceTile(choice);
        tile->setObjectName(name + QLatin1Char('_') + choice.value);
        // Listens to clicked, not toggled, because setChecked() emits only the latter; a selection
        // made from code thus stays silent. Clicking the selected tile unchecks it first, and
        // select() checks it again.
        connect(tile, &QAbstractButton::clicked, this, [this, value = choice.value] {
            select(value);
            emit changed(value);
        });
        tiles->addWidget(tile, 1);
        _tiles.append(tile);
    }
    column->addLayout(tiles);
    _description->setObjectName(name + QStringLiteral("_description"));
    _description->setWordWrap(true);
    _description->setFont(appFont(12));
    _description->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(_description);
    // The first choice is preselected without a changed signal.
    if (!choices.isEmpty())
        select(choices.first().value);
}

void ChannelChoiceRow::select(const QString& value) {
    _selected = value;
    // An unknown value leaves every tile unchecked and falls back to the first tile's description,
    // while `_selected` still keeps that value.
    const ChannelChoiceTile* described = _tiles.isEmpty() ? nullptr : _tiles.first();
    for (ChannelChoiceTile* tile : std::as_const(_tiles)) {
        const bool on = tile->choice().value == value;
        tile->setChecked(on);
        if (on)
            described = tile;
    }
    if (described)
        _description->setText(described->choice().description);
}

ChannelChoiceTile* ChannelChoiceRow::tile(const QString& value) const {
    for (ChannelChoiceTile* tile : _tiles)
        if (tile->choice().value == value)
            return tile;
    // Callers get null for a value that no tile has.
    return nullptr;
}

} // namespace belmiq
