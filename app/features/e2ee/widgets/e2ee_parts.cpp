/*
 * Builds the small widgets the encryption screens share, so that font, colour and object name are
 * set in one place. The label builders go through e2eeText and hand back widgets without a parent,
 * which the caller has to put into a layout. E2eeBusyButton keeps label, busy and ready as
 * separate state, and its three setters end in refresh, which derives the whole look from them, so
 * they may be called in any order.
 */
#include "features/e2ee/widgets/e2ee_parts.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"

#include <QHBoxLayout>
#include <QLabel>

namespace belmiq {

namespace e2eeColors {
QColor secondary() {
    return AppColors::textSecondary();
}
QColor muted() {
    return AppColors::onSurface54();
}
QColor faint() {
    return AppColors::onSurface38();
}
QColor warning() {
    return AppColors::warnFill();
}
QColor good() {
    return AppColors::success();
}
QColor bad() {
    return AppColors::danger();
}
} // namespace e2eeColors

QLabel* e2eeText(const QString& objectName, int pixelSize, const QColor& color, QFont::Weight weight) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = appFont(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    // HexArgb writes the alpha channel too; the default name() would drop it and make a
    // translucent colour opaque.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

QFont e2eeMonoFont(int pixelSize) {
    QFont font = appFont(pixelSize);
    // The families are tried in order; the style hint steers Qt to a fixed-width face when neither
    // is installed.
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QLabel* e2eeHeading(const QString& objectName) {
    return e2eeText(objectName, 18, AppColors::onSurface(), QFont::Bold);
}

QLabel* e2eeErrorLabel(const QString& objectName) {
    QLabel* label = e2eeText(objectName, 13, e2eeColors::bad());
    label->hide();
    return label;
}

// An empty text is how callers clear the failure: the label is then hidden and takes no room in
// its layout.
void showE2eeError(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QPushButton* e2eeTextButton(const QString& objectName) {
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* e2eeKeyedTextButton(const QString& key) {
    QPushButton* button = e2eeTextButton(key);
    button->setText(l10n::tr(key));
    return button;
}

QWidget* e2eeNoticeRow(const QString& objectName, E2eeIcon icon, const QColor& color, const QString& text) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    QLabel* label = e2eeText(objectName + QStringLiteral("_text"), 12, color);
    label->setText(text);
    auto* layout = e2eeIconRow(e2eeIconLabel(icon, color, 14), label, 8);
    row->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Hiding and unparenting work at once, so the widget has left its layout before a replacement goes
// in, while deleteLater lets a click handler of the widget or its children finish first. Null is
// ignored.
void discardLater(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QHBoxLayout* e2eeIconRow(QLabel* icon, QLabel* text, int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

E2eeBusyButton::E2eeBusyButton(const QString& objectName, QWidget* parent)
    : QPushButton(parent), _ring(new BusyRing(16, 2, this)) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
    _ring->setArcColor(Qt::white);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_ring, 0, Qt::AlignCenter);
    _ring->hide();
}

void E2eeBusyButton::setLabel(const QString& label) {
    _label = label;
    refresh();
}

void E2eeBusyButton::setBusy(bool busy) {
    _busy = busy;
    refresh();
}

void E2eeBusyButton::setReady(bool ready) {
    _ready = ready;
    refresh();
}

void E2eeBusyButton::refresh() {
    setEnabled(!_busy && _ready);
    // The label keeps the button's width while the spinner stands in for it.
    setText(_busy ? QString() : _label);
    // The layout has not yet reacted to the emptied text, so width() is still the labelled width;
    // 0 lifts the limit again.
    setMinimumWidth(_busy ? width() : 0);
    _ring->setVisible(_busy);
    setAccessibleName(_label);
}

} // namespace belmiq
