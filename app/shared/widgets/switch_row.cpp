/*
 * Provides a hand-painted switch and a settings row that pairs it with a title and subtitle. The
 * checked state lives in the button alone: the row forwards clicks on its own area to the switch
 * and keeps just its enabled flag, from which restyle derives text colours and cursor.
 */
#include "shared/widgets/switch_row.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize SettingsSwitch::sizeHint() const {
    return {40, 22};
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? AppColors::primary() : AppColors::onSurface24();
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45);
    else if (_hovered)
        fill = fill.lighter(112);
    painter.setPen(hasFocus() ? QPen(AppColors::onSurface54(), 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 40 by 22 the track is 38 by 20 and the knob 14 wide with 3 of clearance, so its left edge
    // sits at 4 when off and 22 when on.
    const double knob = track.height() - 6;
    const double x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 160));
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

void SettingsSwitch::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void SettingsSwitch::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = new QLabel;
    _title->setFont(appFont(14));
    _title->setWordWrap(true);
    _subtitle = new QLabel;
    _subtitle->setFont(appFont(12));
    _subtitle->setWordWrap(true);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _switch = new SettingsSwitch;
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // Must follow the addLayout call that gives the labels their parent: making a subtitle visible
    // while it has none would open it as a window of its own.
    setTexts(title, subtitle);
    restyle();
}

void SwitchRow::setTexts(const QString& title, const QString& subtitle) {
    _title->setText(title);
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

// Just the switch is disabled as a widget; the row itself stays enabled and turns clicks away by
// its flag.
void SwitchRow::setRowEnabled(bool enabled) {
    _enabled = enabled;
    _switch->setEnabled(enabled);
    restyle();
}

void SwitchRow::restyle() {
    const QColor title = _enabled ? AppColors::onSurface() : AppColors::onSurface38();
    const QColor subtitle = _enabled ? AppColors::textSecondary() : AppColors::onSurface30();
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(title.name(QColor::HexArgb)));
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(subtitle.name(QColor::HexArgb)));
    setCursor(_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released outside does nothing. click() takes the
    // button's normal path, so its signals fire as for a direct click.
    if (_enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _switch->click();
}

} // namespace belmiq
