/*
 * Paints the server name bar and runs the cross-fade between two names. setServer stores the new
 * state and, when a visible bar moves to another server, first keeps the old name and restarts the
 * animation. The animation's ticks raise _fade from 0 to 1 and request repaints, in which
 * paintEvent blends both names. The menu button is a child that paints itself, and its click
 * leaves the widget as menuRequested.
 */
#include "features/channels/widgets/channel_list_header.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/channels/widgets/channel_icons.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace belmiq {

namespace {

// A round icon button with a hover fill, for the header's server menu.
class ChannelHeaderIconButton : public QAbstractButton {
public:
    ChannelHeaderIconButton(ChannelIcon icon, QWidget* parent) : QAbstractButton(parent), _icon(icon) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the button when the pointer enters or leaves, which paintEvent relies
        // on because it reads underMouse().
        setAttribute(Qt::WA_Hover);
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focusRing = hasFocus() && _keyboardFocus;
        if (underMouse() || isDown() || focusRing) {
            p.setPen(focusRing ? QPen(AppColors::primary(), 1.5) : Qt::NoPen);
            p.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.12 : 0.06));
            // The one pixel inset keeps the ring inside the widget: half of its 1.5 px pen, 0.75
            // px, lies outside the ellipse's edge.
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        paintChannelIcon(p, _icon, QRectF(6, 6, 20, 20), AppColors::onSurface70());
    }

    void focusInEvent(QFocusEvent* event) override {
        _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    ChannelIcon _icon;
    bool _keyboardFocus = false; // the ring shows only for focus reached by the keyboard
};

} // namespace

ChannelListHeader::ChannelListHeader(QWidget* parent)
    : QWidget(parent), _fadeAnimation(new QVariantAnimation(this)),
      _menuButton(new ChannelHeaderIconButton(ChannelIcon::more, this)) {
    setObjectName(QStringLiteral("channel_list_header"));
    setFixedHeight(kHeight);
    _menuButton->setObjectName(QStringLiteral("server_options"));
    l10n::followLanguage(this, [this] {
        _menuButton->setToolTip(l10n::tr(QStringLiteral("server_options")));
        _menuButton->setAccessibleName(l10n::tr(QStringLiteral("server_options")));
    });
    // The point sent is the button's lower left corner in screen coordinates, so a menu can open
    // right below it.
    connect(_menuButton, &QAbstractButton::clicked, this,
            [this] { emit menuRequested(_menuButton->mapToGlobal(QPoint(0, _menuButton->height()))); });
    _fadeAnimation->setDuration(kFadeMs);
    _fadeAnimation->setStartValue(0.0);
    _fadeAnimation->setEndValue(1.0);
    _fadeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _fade = value.toReal();
        update();
    });
}

void ChannelListHeader::setServer(const QString& serverId, const QString& name, bool muted) {
    // The first server has no predecessor to fade from, so an empty _serverId does not count as a
    // change. A new name or mute flag for the same server just repaints.
    const bool anotherServer = !_serverId.isEmpty() && serverId != _serverId;
    if (anotherServer && isVisible()) {
        // These copies must be taken before the members are overwritten below; they are what fades
        // out.
        _previousName = _name;
        _previousMuted = _muted;
        _fade = 0;
        // start() ignores an animation that is already running, so without the stop a second
        // change in mid-fade would continue from the old position.
        _fadeAnimation->stop();
        _fadeAnimation->start();
    }
    _serverId = serverId;
    _name = name;
    _muted = muted;
    setAccessibleName(name);
    update();
}

void ChannelListHeader::paintName(QPainter& p, const QString& name, bool muted, qreal opacity) const {
    if (opacity <= 0)
        return;
    p.setOpacity(opacity);
    QFont font = appFont(18);
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    const int left = 16;
    // In a bar 240 px wide the button starts at 240 - 12 - 32 = 196, so the text ends at 188 and
    // has 172 px, or 150 when the muted mark needs its room.
    const int end = _menuButton->geometry().left() - 8;
    const int markRoom = muted ? 22 : 0;
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, end - left - markRoom));
    p.setFont(font);
    p.setPen(AppColors::onSurface());
    const QRect text(left, 0, end - left - markRoom, height() - 1);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The mark follows the elided text as measured, not the end of the free space. Its 6 px gap
    // and 16 px width make up the 22 px reserved in markRoom.
    if (muted)
        paintChannelIcon(p, ChannelIcon::bellOff, QRectF(left + metrics.horizontalAdvance(shown) + 6, height() / 2.0 - 8, 16, 16),
                         AppColors::textSecondary());
    p.setOpacity(1);
}

void ChannelListHeader::resizeEvent(QResizeEvent* event) {
    // No layout manages the button, so it is placed by hand; paintName reads its position to find
    // where the text must end.
    _menuButton->move(width() - 12 - _menuButton->width(), (height() - _menuButton->height()) / 2);
    QWidget::resizeEvent(event);
}

void ChannelListHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (AppColors::isLight())
        p.fillRect(rect(), AppColors::panelBackground());
    p.fillRect(QRect(0, height() - 1, width(), 1), AppColors::divider());
    // At _fade 0.25 the old name is drawn at 0.75 opacity and the new one at 0.25.
    if (_fade < 1) {
        paintName(p, _previousName, _previousMuted, 1 - _fade);
        paintName(p, _name, _muted, _fade);
    } else {
        paintName(p, _name, _muted, 1);
    }
}

} // namespace belmiq
