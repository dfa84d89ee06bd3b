/*
 * Shows a partner's safety number for comparison in a scrolling dialog, without pinning anything.
 * SafetyNumberView loads the number and calls the lambda given to it for each load state, and
 * verifyContent() then makes a complete new content widget. showSafetyNumberDialog() creates the
 * dialog, leaves its deletion to Qt and waits until it has closed.
 */
#include "features/e2ee/widgets/safety_number_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/e2ee/widgets/e2ee_parts.h"
#include "features/e2ee/widgets/safety_number_view.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kContentWidth = 360;

// The headline and body are built again for every state because the view replaces the whole
// widget, not just the part below them. The result holds a value in the ready state only.
QWidget* verifyContent(const QString& name, SafetyNumberLoad load, const std::optional<SafetyNumberResult>& result,
                       const std::function<void()>& retry) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* headline = e2eeText(QStringLiteral("e2ee_verify_headline"), 16, AppColors::onSurface(), QFont::DemiBold);
    headline->setText(l10n::trArgs(QStringLiteral("e2ee_verify_headline"), {{QStringLiteral("name"), name}}));
    layout->addWidget(headline);
    QLabel* body = e2eeText(QStringLiteral("e2ee_verify_body"), 13, e2eeColors::secondary());
    body->setText(l10n::tr(QStringLiteral("e2ee_verify_body")));
    layout->addWidget(body);
    switch (load) {
    case SafetyNumberLoad::loading:
        layout->addWidget(new BusyRing(24), 0, Qt::AlignHCenter);
        break;
    case SafetyNumberLoad::ready:
        layout->addWidget(new SafetyNumberBody(*result, l10n::tr(QStringLiteral("e2ee_verify_number_label"))));
        break;
    case SafetyNumberLoad::unavailable: {
        auto* row = new QHBoxLayout;
        QLabel* text = e2eeText(QStringLiteral("e2ee_verify_unavailable"), 13, e2eeColors::muted());
        text->setText(l10n::tr(QStringLiteral("e2ee_verify_unavailable")));
        row->addWidget(text, 1);
        QPushButton* again = e2eeKeyedTextButton(QStringLiteral("e2ee_retry"));
        // The button is its own context object, so the connection ends when the button is
        // destroyed.
        QObject::connect(again, &QPushButton::clicked, again, retry);
        row->addWidget(again);
        layout->addLayout(row);
        break;
    }
    }
    // Takes up the spare height, so that a short state such as the ring stays at the top.
    layout->addStretch();
    return content;
}

} // namespace

QString e2eePartnerName(const std::optional<QString>& name) {
    // None and an empty string both fall back to the translated text; a name made of spaces is
    // used as it stands.
    return name && !name->isEmpty() ? *name : l10n::tr(QStringLiteral("e2ee_keychange_this_contact"));
}

SafetyNumberDialog::SafetyNumberDialog(std::optional<QString> partnerName, QString partnerId,
                                       E2eeService& service, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("e2ee_safety_number_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("e2ee_verify_title")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    QLabel* title = e2eeText(QStringLiteral("e2ee_verify_title"), 20, AppColors::onSurface(), QFont::DemiBold);
    title->setText(l10n::tr(QStringLiteral("e2ee_verify_title")));
    layout->addWidget(title);
    const QString name = e2eePartnerName(partnerName);
    // Loading starts within this constructor call, and the first content is built before it
    // returns.
    _view = new SafetyNumberView(
        std::move(partnerId),
        [name](SafetyNumberLoad load, const std::optional<SafetyNumberResult>& result, std::function<void()> retry) {
            // The name is captured by value because the view calls this again after the dialog's
            // constructor has returned.
            return verifyContent(name, load, result, retry);
        },
        service);
    _view->setFixedWidth(kContentWidth);
    QScrollArea* scroll = plainScrollArea(_view);
    scroll->setObjectName(QStringLiteral("e2ee_safety_scroll"));
    // The content lies on the dialog's own card.
    scroll->setStyleSheet(QStringLiteral("#e2ee_safety_scroll, #e2ee_safety_scroll > QWidget, "
                                         "#e2ee_safety_scroll > QWidget > QWidget { background: transparent; }"));
    // This makes 372, which leaves 12 pixels beside the fixed content.
    scroll->setFixedWidth(kContentWidth + 12);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* close = e2eeKeyedTextButton(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The width is 420; less the margins of 24 on the left and right, that gives exactly the 372
    // of the scroll area. A change to one of these numbers needs the others adjusted.
    resize(kContentWidth + 60, 640);
}

QCoro::Task<> showSafetyNumberDialog(QWidget* parent, std::optional<QString> partnerName, QString partnerId) {
    // The parent's top-level window owns the dialog, so the dialog can vanish with it while the
    // coroutine waits. The QPointer then reads null instead of dangling.
    QPointer<SafetyNumberDialog> dialog =
        new SafetyNumberDialog(std::move(partnerName), std::move(partnerId), E2eeService::instance(),
                               parent ? parent->window() : nullptr);
    // Nothing here deletes the dialog by hand, so without this attribute closed dialogs would pile
    // up under the window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog, OutsideClick::closes);
}

} // namespace belmiq
