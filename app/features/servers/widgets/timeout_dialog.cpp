/*
 * Asks for a length and an optional reason, sends the time-out and reports whether it was applied.
 * showTimeoutDialog() opens the dialog and waits for it to close, while submit() starts timeOut(),
 * which calls the moderation service. Success closes the dialog with Accepted, and that code
 * becomes the caller's true. The dialog deletes itself on closing, so code that resumes after a
 * wait must not assume it still exists.
 */
#include "features/servers/widgets/timeout_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/moderation_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/servers/models/moderation_choices.h"
#include "shared/widgets/dialog_outcome.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

TimeoutDialog::TimeoutDialog(const QString& name, QString userId, QWidget* parent)
    : ModerationDialog(QStringLiteral("timeout"),
                       l10n::trArgs(QStringLiteral("timeout_dialog_title"), {{QStringLiteral("name"), name}}),
                       l10n::tr(QStringLiteral("timeout_member")), false, parent)
    , _userId(std::move(userId)) {
    auto* body = new QLabel(l10n::tr(QStringLiteral("timeout_dialog_body")));
    body->setWordWrap(true);
    body->setFont(appFont(13));
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface70().name(QColor::HexArgb)));
    content()->addWidget(body);

    auto* label = new QLabel(l10n::tr(QStringLiteral("timeout_duration")).toUpper());
    QFont labelFont = appFont(12);
    labelFont.setBold(true);
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    content()->addWidget(label);
    _duration = new QComboBox;
    _duration->setObjectName(QStringLiteral("timeout_duration"));
    for (const ModerationChoice<qint64>& choice : timeoutDurations())
        _duration->addItem(l10n::tr(choice.labelKey), choice.value);
    // The default must be one of timeoutDurations(): for a missing value findData() gives -1,
    // which selects nothing and makes chosenSeconds() return 0.
    _duration->setCurrentIndex(_duration->findData(kDefaultTimeoutSeconds));
    addInput(_duration);
    content()->addWidget(_duration);

    _reason = new QLineEdit;
    _reason->setObjectName(QStringLiteral("timeout_reason"));
    _reason->setPlaceholderText(l10n::tr(QStringLiteral("timeout_reason_hint")));
    addInput(_reason);
    content()->addWidget(_reason);
}

qint64 TimeoutDialog::chosenSeconds() const {
    return _duration->currentData().toLongLong();
}

void TimeoutDialog::submit() {
    spawn(timeOut(), this, QStringLiteral("timing a member out"));
}

QCoro::Task<> TimeoutDialog::timeOut() {
    // The dialog can be closed and deleted while the request runs, so members may be touched after
    // the wait only once this pointer has been checked.
    QPointer<TimeoutDialog> self(this);
    setBusy(true);
    // The length and reason are read here, before the wait; a reason of only spaces is sent as an
    // empty string.
    QCoro::Task<ModerationAnswer> applying =
        ModerationService::instance().timeoutMember(_userId, chosenSeconds(), _reason->text().trimmed());
    const ModerationAnswer answer = co_await std::move(applying);
    if (!self)
        co_return;
    if (answer) {
        accept();
        co_return;
    }
    // Unlocks the dialog with its inputs intact, so the same request can be tried again.
    setBusy(false);
    showTransientNotice(l10n::tr(QStringLiteral("timeout_failed")));
}

QCoro::Task<bool> showTimeoutDialog(QWidget* context, QString name, QString userId) {
    auto* dialog = new TimeoutDialog(name, std::move(userId), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A dismissal without a result code gives an empty optional, which compares unequal to
    // Accepted and so counts as false.
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    co_return result == QDialog::Accepted;
}

} // namespace belmiq
