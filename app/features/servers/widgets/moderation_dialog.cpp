/*
 * Builds a modal dialog frame and keeps it in step with one running action. A subclass fills
 * content(), registers its fields with addInput() and implements submit(), which the action button
 * calls; the subclass then brackets its work with setBusy(true) and setBusy(false). The busy flag
 * blocks both a second submit and reject().
 */
#include "features/servers/widgets/moderation_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kBusyRing = 16;

} // namespace

ModerationDialog::ModerationDialog(const QString& name, const QString& title, const QString& actionText,
                                   bool actionDanger, QWidget* parent)
    : QDialog(parent)
    , _actionText(actionText) {
    const auto named = [&](const char* part) { return name + QLatin1Char('_') + QLatin1String(part); };
    setObjectName(named("dialog"));
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(380);

    auto* heading = new QLabel(title);
    heading->setObjectName(named("title"));
    // Plain text keeps a title with characters such as "<b>" from being read as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont font = appFont(17);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);

    _content = new QVBoxLayout;
    _content->setSpacing(12);

    auto* buttons = new QDialogButtonBox;
    _cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    _cancel->setObjectName(named("cancel"));
    _cancel->setProperty("variant", QStringLiteral("text"));
    _cancel->setCursor(Qt::PointingHandCursor);
    // The button box's accepted() signal is not connected, so a press runs submit() and leaves the
    // dialog open until the subclass closes it.
    _action = buttons->addButton(actionText, QDialogButtonBox::AcceptRole);
    _action->setObjectName(named("submit"));
    _action->setCursor(Qt::PointingHandCursor);
    _action->setDefault(true);
    if (actionDanger)
        _action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                   .arg(AppColors::dangerFill().name(QColor::HexArgb)));
    // The label keeps the button's width while the ring stands in for it.
    _action->setMinimumWidth(_action->sizeHint().width());
    // The ring is a child of the button and in no layout, so placeRing() has to size it by hand.
    _ring = new BusyRing(kBusyRing, 2, _action);
    _ring->setArcColor(Qt::white);
    _ring->hide();
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_action, &QPushButton::clicked, this, [this] {
        if (!_busy)
            submit();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(heading);
    column->addLayout(_content);
    column->addWidget(buttons);
}

// Cancel, Escape and the window's close button all end up here, so this one check holds the dialog
// open while busy. accept() does not pass through it and can still close the dialog.
void ModerationDialog::reject() {
    if (!_busy)
        QDialog::reject();
}

// Reaches only the inputs registered so far; one added while busy stays enabled until the next
// call.
void ModerationDialog::setBusy(bool busy) {
    _busy = busy;
    for (QWidget* input : _inputs)
        input->setEnabled(!busy);
    _cancel->setEnabled(!busy);
    _action->setEnabled(!busy);
    // The label is restored from _actionText, since the button's own text is cleared while busy.
    _action->setText(busy ? QString() : _actionText);
    _ring->setVisible(busy);
    placeRing();
}

// The base class goes first, and the ring is then fitted to the button's size.
void ModerationDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeRing();
}

void ModerationDialog::placeRing() {
    _ring->setGeometry(QRect(QPoint(0, 0), _action->size()));
}

} // namespace belmiq
