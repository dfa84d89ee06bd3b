/*
 * Builds and paints the small pieces laid over the map: a translucent panel, the clock ring, its
 * two lines of text, an icon button and a slot for a borrowed control. The ring and the text take
 * the same moved and waiting flags through their own set methods and do not know each other, so a
 * caller must update both to keep them in step. The slot is the piece with ownership to mind: it
 * takes a widget from its parent and has to hand it back before it dies itself.
 */
#include "features/voice/widgets/marble_world/marble_hud.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "core/theme/shadow_painter.h"
#include "features/voice/games/marble_world/client/world_texts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <utility>

namespace belmiq {

MarbleHudPanel::MarbleHudPanel(QWidget* parent, QMargins padding, double radius)
    : QWidget(parent)
    , m_radius(radius) {
    // Room for the shadow below the panel.
    setContentsMargins(padding);
    // Qt then leaves the background unfilled, so the translucent fill blends with what lies below.
    setAttribute(Qt::WA_NoSystemBackground);
}

void MarbleHudPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel border on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor shadow = AppColors::background();
    shadow.setAlphaF(0.35f);
    paintBoxShadows(painter, box, m_radius, {{shadow, QPointF(0, 3), 10}});
    QColor fill = AppColors::background();
    fill.setAlphaF(0.84f);
    QColor border = QColor::fromRgba(0xFF8A7A55);
    border.setAlphaF(0.35f);
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box, m_radius, m_radius);
}

MarbleRoundRing::MarbleRoundRing(QWidget* parent)
    : QWidget(parent) {
    setObjectName("marble_round_ring");
    setFixedSize(22, 22);
}

void MarbleRoundRing::set(double fraction, bool moved, bool waiting) {
    m_fraction = fraction;
    m_moved = moved;
    m_waiting = waiting;
    update();
}

QColor MarbleRoundRing::color() const {
    return m_moved || m_waiting ? AppColors::textSecondary() : AppColors::goldText();
}

void MarbleRoundRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the stroke of 3, so the ring is not cut at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor track = color();
    track.setAlphaF(0.2f);
    painter.setPen(QPen(track, 3));
    painter.drawEllipse(circle);
    if (value() > 0) {
        QPen arc(color(), 3);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Sixteenths of a degree from twelve o'clock, negative for clockwise: a quarter left gives
        // -1440, the arc from twelve to three.
        painter.drawArc(circle, 90 * 16, -int(std::lround(value() * 360 * 16)));
    }
    // In the 22-pixel widget center() is pixel 10, so the glyph box runs from 4 to 17.
    const QRectF glyph(rect().center().x() - 6.5 + 0.5, rect().center().y() - 6.5 + 0.5, 13, 13);
    // Waiting is tested before moved, so a held round shows the hourglass even to a player who has
    // moved.
    if (m_waiting)
        paintMarbleGlyph(painter, MarbleGlyph::hourglass, glyph, AppColors::goldText());
    else if (m_moved)
        paintMarbleGlyph(painter, MarbleGlyph::check, glyph, AppColors::textSecondary());
}

MarbleRoundStatus::MarbleRoundStatus(QWidget* parent)
    : QWidget(parent) {
    setObjectName("marble_round_status");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_first = new QLabel(this);
    m_second = new QLabel(this);
    m_second->setObjectName("marble_round_countdown");
    column->addWidget(m_first);
    column->addWidget(m_second);
}

QString MarbleRoundStatus::clockText(std::chrono::microseconds left) {
    if (left.count() <= 0)
        return worldDuration(std::chrono::milliseconds(0));
    // Whole milliseconds, then rounded up to whole seconds: 1 ms shows 1 s, half a millisecond 0.
    const qint64 ms = left.count() / 1000;
    // A started second counts in full: 1500 ms gives 2, and exactly 2000 ms stays 2.
    return worldDuration(std::chrono::seconds((ms + 999) / 1000));
}

void MarbleRoundStatus::set(int round, std::chrono::microseconds left, bool moved, bool waiting) {
    const auto css = [](const QColor& c, int px, int weight) {
        return QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
            .arg(c.name(QColor::HexArgb))
            .arg(px)
            .arg(weight);
    };
    m_first->setText(moved ? l10n::tr("marble_round_moved")
                           : l10n::trArgs("marble_round", {{"round", QString::number(round)}}));
    m_first->setStyleSheet(css(moved ? AppColors::textSecondary() : AppColors::goldText(), 12, 700));
    const QString time = clockText(left);
    // Waiting changes the second line alone; the first still tells whether the player has moved.
    if (waiting) {
        m_second->setText(l10n::tr("marble_round_waiting"));
        m_second->setStyleSheet(css(AppColors::goldText(), 11, 400));
    } else {
        m_second->setText(
            l10n::trArgs(moved ? "marble_round_next_move" : "marble_world_next_marble", {{"time", time}}));
        m_second->setStyleSheet(css(AppColors::textSecondary(), 11, 400));
    }
}

MarbleHudLentSlot::MarbleHudLentSlot(QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    hide();
}

MarbleHudLentSlot::~MarbleHudLentSlot() {
    // Must happen here: the QWidget destructor deletes the children, and the lent control is one
    // of them while it is held.
    giveBack();
}

void MarbleHudLentSlot::hold(QWidget* control) {
    if (control == m_held)
        return;
    giveBack();
    m_held = control;
    if (!control)
        return;
    // Noted before addWidget, which makes this slot the control's parent.
    m_home = control->parentWidget();
    layout()->addWidget(control);
    control->show();
    show();
}

void MarbleHudLentSlot::giveBack() {
    hide();
    // The member is cleared first, and the pointer reads null if the control was deleted
    // meanwhile. A control whose parent is no longer this slot has been taken elsewhere and is
    // left as it is.
    QPointer<QWidget> control = std::exchange(m_held, nullptr);
    if (!control || control->parentWidget() != this)
        return;
    layout()->removeWidget(control);
    control->hide();
    control->setParent(m_home);
}

QToolButton* marbleHudIconButton(QWidget* parent, const QString& key, MarbleGlyph glyph,
                                 const QString& tooltip, QColor (*color)(), std::function<void()> onPress) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    // The colour comes as a function, not a value, so a redraw after a theme change reads the new
    // one.
    followPalette(button, [button, glyph, color] { button->setIcon(marbleGlyphIcon(glyph, color(), 20)); });
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    QObject::connect(button, &QToolButton::clicked, parent, [onPress = std::move(onPress)] { onPress(); });
    return button;
}

} // namespace belmiq
