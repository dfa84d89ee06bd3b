/*
 * Presents a partner's changed identity key with the safety number made from it, and lets the user
 * accept that key. The dialog gives SafetyNumberView a builder that the view calls for each load
 * state, so the action buttons exist just in the states that need them. A click on the accept
 * button leads to accept(), which takes the key from the view's result and pins it through the
 * service. The dialog's own buttons close it with a bool, and showKeyChangeDialog() turns that
 * into its answer.
 */
#include "features/e2ee/widgets/key_change_dialog.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/crypto/identity_pin_store.h"
#include "core/l10n/translations.h"
#include "core/utils/debug_print.h"
#include "core/utils/transient_notice.h"
#include "features/e2ee/widgets/e2ee_dialog.h"
#include "features/e2ee/widgets/e2ee_parts.h"
#include "features/e2ee/widgets/safety_number_dialog.h"
#include "features/e2ee/widgets/safety_number_view.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/rivovur_dialog_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

KeyChangeDialog::KeyChangeDialog(std::optional<QString> partnerName, QString partnerId, E2eeService& service,
                                 QWidget* parent)
    : QWidget(parent), _partnerId(partnerId), _service(service) {
    setObjectName(QStringLiteral("e2ee_key_change_dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QString name = e2eePartnerName(partnerName);
    QLabel* headline = e2eeHeading(QStringLiteral("e2ee_keychange_headline"));
    headline->setText(l10n::trArgs(QStringLiteral("e2ee_keychange_headline"), {{QStringLiteral("name"), name}}));
    layout->addWidget(headline);
    QLabel* body = e2eeText(QStringLiteral("e2ee_keychange_body"), 13, e2eeColors::secondary());
    body->setText(l10n::tr(QStringLiteral("e2ee_keychange_body")));
    layout->addWidget(body);
    // The view calls this builder for the first time inside its own constructor, when _view is not
    // assigned yet, so the builder must not use _view. Moving partnerId is fine here because the
    // initialiser list has already copied it into _partnerId.
    _view = new SafetyNumberView(
        std::move(partnerId),
        [this](SafetyNumberLoad load, const std::optional<SafetyNumberResult>& result, std::function<void()> retry) {
            // It has no parent yet; the view becomes its owner when it adds the widget to its
            // layout.
            auto* state = new QWidget;
            auto* column = new QVBoxLayout(state);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            // The buttons sit at the end, under what they answer.
            const auto actionRow = [column] {
                auto* actions = new QHBoxLayout;
                actions->setSpacing(8);
                actions->addStretch();
                column->addLayout(actions);
                return actions;
            };
            // The buttons of the previous state belong to a widget that is being discarded, so the
            // pointers are cleared before the new state is built. They stay null while loading or
            // unavailable. Only the ready state sets them, and only its button leads to accept().
            _accept = nullptr;
            _notNow = nullptr;
            switch (load) {
            case SafetyNumberLoad::loading:
                column->addWidget(new BusyRing(24), 0, Qt::AlignHCenter);
                break;
            case SafetyNumberLoad::ready: {
                // The view passes a result in the ready state alone, so no other case may
                // dereference it.
                column->addWidget(
                    new SafetyNumberBody(*result, l10n::tr(QStringLiteral("e2ee_keychange_number_label"))));
                QLabel* compare = e2eeText(QStringLiteral("e2ee_keychange_compare"), 12, e2eeColors::muted());
                compare->setText(l10n::tr(QStringLiteral("e2ee_keychange_compare")));
                column->addWidget(compare);
                QPushButton* later = e2eeKeyedTextButton(QStringLiteral("e2ee_keychange_not_now"));
                // Closing with false pins nothing, so the key change remains unaccepted.
                connect(later, &QPushButton::clicked, this, [this] { closeRivovurDialog(this, false); });
                _notNow = later;
                _accept = new E2eeBusyButton(QStringLiteral("e2ee_keychange_accept"));
                _accept->setLabel(l10n::tr(QStringLiteral("e2ee_keychange_accept")));
                connect(_accept, &QPushButton::clicked, this, &KeyChangeDialog::accept);
                QHBoxLayout* actions = actionRow();
                actions->addWidget(later);
                actions->addWidget(_accept);
                break;
            }
            case SafetyNumberLoad::unavailable: {
                QLabel* notice = e2eeText(QStringLiteral("e2ee_keychange_unavailable"), 13, e2eeColors::warning());
                notice->setText(l10n::tr(QStringLiteral("e2ee_keychange_unavailable")));
                column->addWidget(notice);
                QPushButton* close = e2eeKeyedTextButton(QStringLiteral("close"));
                connect(close, &QPushButton::clicked, this, [this] { closeRivovurDialog(this, false); });
                QPushButton* again = e2eeKeyedTextButton(QStringLiteral("e2ee_retry"));
                // A retry makes the view call this builder again with the loading state, which
                // replaces the widget this button sits in.
                connect(again, &QPushButton::clicked, this, retry);
                QHBoxLayout* actions = actionRow();
                actions->addWidget(close);
                actions->addWidget(again);
                break;
            }
            }
            return state;
        },
        service);
    layout->addWidget(_view);
}

// Pins exactly the key the shown number was computed from, never one fetched again now.
void KeyChangeDialog::accept() {
    const std::optional<QString> me = _service.session().currentUserId();
    const std::optional<SafetyNumberResult>& shown = _view->result();
    // Without a signed-in user or a result there is nothing to pin, and a second click while busy
    // is ignored. shown refers to the view's own member, so it has to be used before the dialog is
    // closed.
    if (!me || !shown || _busy)
        return;
    // The flag stays set after a success, so a further click while the dialog closes does nothing.
    _busy = true;
    _accept->setBusy(true);
    _notNow->setEnabled(false);
    try {
        _service.pins().acknowledge(shown->partnerIdentityKey, *me, _partnerId);
    } catch (const std::exception& error) {
        // A failed pin leaves the dialog open with both buttons usable again. The early return
        // keeps it from closing with true although no key was pinned.
        debugPrint(QStringLiteral("[e2ee] pin acknowledge failed: ") + QString::fromUtf8(error.what()));
        _busy = false;
        _accept->setBusy(false);
        _notNow->setEnabled(true);
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        return;
    }
    closeRivovurDialog(this, true);
}

// The page is built while the shell is made, before the first wait: its captures may be references.
QCoro::Task<std::optional<bool>> showKeyChangeDialog(QWidget* context, std::optional<QString> partnerName,
                                                     QString partnerId) {
    RivovurPageBuilder page = [&partnerName, &partnerId] {
        // The dialog receives copies of both strings, so it does not depend on this coroutine's
        // parameters later.
        return e2eeDialogPage(QStringLiteral("e2ee_keychange_title"), new KeyChangeDialog(partnerName, partnerId));
    };
    const std::any closed = co_await showRivovurDialog(context, std::move(page));
    co_return e2eeDialogAnswer(closed);
}

} // namespace belmiq
