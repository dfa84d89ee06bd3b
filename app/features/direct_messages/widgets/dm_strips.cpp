/*
 * Builds the coloured strips of a conversation and decides what stands in the composer's place. A
 * strip gets its look and wording from present, which can be called again to change them, while
 * setPressable separately controls whether the strip itself reacts to a click. The button and the
 * strip's surface report through different signals.
 */
#include "features/direct_messages/widgets/dm_strips.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

namespace {

QColor toneColor(DmStripTone tone) {
    switch (tone) {
    case DmStripTone::warning:
        return AppColors::warnFill();
    case DmStripTone::error:
        return AppColors::danger();
    case DmStripTone::primary:
        return AppColors::primary();
    case DmStripTone::neutral:
        // Leaves the switch for the return below, which also covers a value outside the enum.
        break;
    }
    return AppColors::onSurface54();
}

QColor tint(DmStripTone tone) {
    if (tone == DmStripTone::neutral)
        return AppColors::onSurfaceAlpha(0.05);
    QColor wash = toneColor(tone);
    // The accent at 12 percent: an opaque #ff0000 is written to the style sheet as #1eff0000,
    // alpha first.
    wash.setAlphaF(0.12);
    return wash;
}

} // namespace

DmStrip::DmStrip(const QString& objectName, QWidget* parent)
    : QFrame(parent), _icon(new QLabel), _text(new QLabel), _action(new QPushButton), _trailing(new QLabel) {
    setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    _icon->setFixedSize(18, 18);
    _text->setObjectName(objectName + QStringLiteral("_text"));
    _text->setWordWrap(true);
    // Plain text shows any markup in the wording literally instead of rendering it.
    _text->setTextFormat(Qt::PlainText);
    _text->setFont(appFont(13));
    _action->setObjectName(objectName + QStringLiteral("_action"));
    _action->setCursor(Qt::PointingHandCursor);
    _trailing->setFixedSize(18, 18);
    _trailing->hide();
    // The widgets were created without a parent; adding them to a layout installed on the strip
    // makes the strip their owner.
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addWidget(_text, 1);
    row->addWidget(_action);
    row->addWidget(_trailing);
    connect(_action, &QPushButton::clicked, this, &DmStrip::actionTriggered);
}

void DmStrip::present(E2eeIcon icon, DmStripTone tone, const QString& text, const QString& actionText, bool filled) {
    const QColor accent = toneColor(tone);
    _icon->setPixmap(e2eeIcon(icon, accent, 18).pixmap(18, 18));
    _text->setText(text);
    // The rules select by object name, so they reach this strip and its labels only, and stop
    // matching if the name is changed later.
    setStyleSheet(QStringLiteral("#%1 { background: %2; } #%1 QLabel { color: %3; }")
                      .arg(objectName(), tint(tone).name(QColor::HexArgb),
                           AppColors::onSurface().name(QColor::HexArgb)));
    _action->setText(actionText);
    // An invalid QVariant removes the property, which returns the button to its default look.
    _action->setProperty("variant", filled ? QVariant() : QVariant(QStringLiteral("text")));
    _action->setIcon(filled ? e2eeIcon(E2eeIcon::call, Qt::white, 16) : QIcon());
    // Style rules that depend on a property are not evaluated again when it changes, so the button
    // is repolished, and this must follow setProperty.
    _action->style()->unpolish(_action);
    _action->style()->polish(_action);
    _action->setVisible(!actionText.isEmpty());
}

QString DmStrip::text() const {
    return _text->text();
}

void DmStrip::setPressable(bool pressable, bool chevron) {
    _pressable = pressable;
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _trailing->setPixmap(e2eeIcon(E2eeIcon::chevronDown, AppColors::onSurface54(), 18).pixmap(18, 18));
    _trailing->setVisible(chevron);
}

void DmStrip::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A widget keeps receiving the mouse until the release, even outside its bounds; the rect test
    // lets a user cancel by dragging away.
    if (_pressable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit pressed();
}

// The order is the priority: a user block wins over every key state, so a blocked user whose key
// also changed gives userBlocked. No key state yet, or one not tested here, leaves the composer in
// place.
DmComposerSlot dmComposerSlotFor(const std::optional<QString>& userBlock, const std::optional<ConvKeyState>& keyState) {
    if (userBlock)
        return DmComposerSlot::userBlocked;
    if (!keyState)
        return DmComposerSlot::composer;
    if (std::holds_alternative<ConvKeyPeerChanged>(*keyState))
        return DmComposerSlot::keyChanged;
    if (std::holds_alternative<ConvKeyBlocked>(*keyState))
        return DmComposerSlot::keyBlocked;
    if (std::holds_alternative<ConvKeyNoPeer>(*keyState))
        return DmComposerSlot::noPeer;
    return DmComposerSlot::composer;
}

} // namespace belmiq
