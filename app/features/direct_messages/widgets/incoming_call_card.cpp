/*
 * Builds a call card from a column of labels and a row of three hand-painted buttons. The
 * constructor lays out the text and copies the callbacks from the parameters into the buttons, so
 * a click goes straight to the caller's function without passing through the card. Background,
 * border and avatar are not widgets: the paint handler draws them beneath the child labels, in a
 * gap the layout leaves free. Layout spacing and painted coordinates therefore have to be changed
 * together.
 */
#include "features/direct_messages/widgets/incoming_call_card.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// A filled circle of the action's colour with a white glyph, and its label under it.
class RoundAction : public QToolButton {
public:
    // The label serves as tooltip and accessible name as well as painted text, since the button
    // never hands its text to the base class. The key becomes the object name, by which the widget
    // can be looked up.
    RoundAction(const QString& key, const QString& label, QColor colour, QChar glyph,
                std::function<void()> onTap, QWidget* parent)
        : QToolButton(parent)
        , _colour(colour)
        , _glyph(glyph)
        , _label(label) {
        setObjectName(key);
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // The painting below relies on this size: the circle is 56 wide, so it starts at x = (84 -
        // 56) / 2 = 14 and ends at y = 58, and the label gets y 62 to 92.
        setFixedSize(84, 92);
        connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
            // Calling an empty std::function throws, so a callback that was left unset makes the
            // button do nothing.
            if (onTap)
                onTap();
        });
    }

protected:
    // Replaces the style's drawing entirely, so the pressed and hovered looks have to be made
    // here. Pressed is tested first because the pointer is normally over the button then too.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle((width() - 56) / 2.0, 2, 56, 56);
        QColor fill = _colour;
        if (isDown())
            fill = fill.darker(120);
        else if (underMouse())
            fill = fill.lighter(112);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        QFont glyphFont = appFont(22);
        glyphFont.setWeight(QFont::Bold);
        painter.setFont(glyphFont);
        // The circle was drawn without a pen, and text needs one, so it is set again before the
        // glyph.
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, QString(_glyph));
        painter.setFont(appFont(11));
        painter.setPen(AppColors::onSurface70());
        painter.drawText(QRect(0, 62, width(), 30), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         _label);
    }

private:
    QColor _colour;
    QChar _glyph;
    QString _label;
};

// The letter scales with the circle: a box 64 high gives a font size of about 26.9.
void paintInitialAvatar(QPainter& painter, const QRectF& box, const QString& initial) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::primary());
    painter.drawEllipse(box);
    QFont font = appFont(box.height() * 0.42);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, initial);
}

} // namespace

QString IncomingCallCard::initialOf(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

IncomingCallCard::IncomingCallCard(Params params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params)) {
    setObjectName(QStringLiteral("dm_incoming_call"));
    setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);
    auto* incoming = new QLabel(l10n::tr(QStringLiteral("dm_call_incoming")), this);
    incoming->setFont(appFont(12));
    incoming->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    incoming->setAlignment(Qt::AlignCenter);
    column->addWidget(incoming);
    // Reserves room for the 64 high circle that the paint handler puts at y = 40. A change to the
    // margins, the line above or this gap moves the labels but not the circle.
    column->addSpacing(72); // the avatar is painted here
    auto* calling = new QLabel(
        l10n::trArgs(QStringLiteral("dm_call_is_calling"), {{QStringLiteral("name"), _params.name}}), this);
    calling->setObjectName(QStringLiteral("dm_call_is_calling"));
    QFont bold = appFont(15);
    bold.setWeight(QFont::Bold);
    calling->setFont(bold);
    calling->setAlignment(Qt::AlignCenter);
    calling->setWordWrap(true);
    column->addWidget(calling);
    // An absent and an empty subtitle are treated alike, so no blank line is added to the column.
    if (_params.subtitle && !_params.subtitle->isEmpty()) {
        auto* subtitle = new QLabel(*_params.subtitle, this);
        subtitle->setFont(appFont(12));
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(subtitle);
    }
    auto* actions = new QHBoxLayout;
    actions->addWidget(new RoundAction(QStringLiteral("dm_call_decline"),
                                       l10n::tr(QStringLiteral("dm_call_decline")), AppColors::danger(),
                                       QChar(0x2715), _params.onDecline, this));
    actions->addStretch();
    actions->addWidget(new RoundAction(QStringLiteral("dm_call_accept_video"),
                                       l10n::tr(QStringLiteral("dm_call_accept_video")), AppColors::primary(),
                                       QChar(0x25B6), _params.onAcceptVideo, this));
    actions->addStretch();
    actions->addWidget(new RoundAction(QStringLiteral("dm_call_accept"),
                                       l10n::tr(QStringLiteral("dm_call_accept")), AppColors::success(),
                                       QChar(0x2713), _params.onAccept, this));
    column->addLayout(actions);
}

void IncomingCallCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Pulled in by one pixel on each side so that the outline's stroke is not cut off at the
    // widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    painter.fillPath(card, AppColors::cardBackground());
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.drawPath(card);
    // The avatar image arrives through the shared avatar cache when the shell shows the card;
    // until then, and without an address, the caller's initial stands in.
    paintInitialAvatar(painter, QRectF((width() - 64) / 2.0, 40, 64, 64), initialOf(_params.name));
}

} // namespace belmiq
