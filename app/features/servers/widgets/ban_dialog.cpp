/*
 * Asks for confirmation of a member's ban and sends it to the moderation service. showBanDialog
 * reads the viewer's permission bits, opens the dialog and turns its result into a bool. The
 * constructor builds the deletion choice and its warning only when the viewer may delete messages.
 * submit starts ban as a coroutine, which accepts the dialog on success or frees it for another
 * try.
 */
#include "features/servers/widgets/ban_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/moderation_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/models/moderation_choices.h"
#include "features/servers/providers/server_providers.h"
#include "shared/widgets/dialog_outcome.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace belmiq {

BanDialog::BanDialog(const QString& name, QString userId, bool canDeleteMessages, QWidget* parent)
    : ModerationDialog(QStringLiteral("ban"), l10n::tr(QStringLiteral("ban")),
                       l10n::tr(QStringLiteral("ban")), true, parent)
    , _userId(std::move(userId)) {
    auto* question = new QLabel(l10n::tr(QStringLiteral("ban_confirm")) + u' ' + name + u'?');
    question->setObjectName(QStringLiteral("ban_question"));
    // QLabel detects rich text by default, so a name containing markup would be rendered instead
    // of shown as typed.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setFont(appFont(14));
    content()->addWidget(question);

    _reason = new QLineEdit;
    _reason->setObjectName(QStringLiteral("ban_reason"));
    _reason->setPlaceholderText(l10n::tr(QStringLiteral("reason")));
    addInput(_reason);
    content()->addWidget(_reason);

    // From here on _scopes and _warning stay null for this viewer. deletionScope checks for that,
    // and showWarning is only reached from the code below.
    if (!canDeleteMessages)
        return;
    auto* heading = new QLabel(l10n::tr(QStringLiteral("ban_delete_messages")).toUpper());
    QFont headingFont = appFont(12);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    content()->addWidget(heading);
    _scopes = new QButtonGroup(this);
    for (const ModerationChoice<QString>& scope : banDeletionScopes()) {
        auto* radio = new QRadioButton(l10n::tr(scope.labelKey));
        radio->setObjectName(QStringLiteral("ban_delete_") + scope.value);
        radio->setProperty("scope", scope.value);
        radio->setCursor(Qt::PointingHandCursor);
        // Checked before the signal is connected below, so this does not call showWarning while
        // _warning is still null.
        radio->setChecked(scope.value == u"none");
        _scopes->addButton(radio);
        addInput(radio);
        content()->addWidget(radio);
    }
    _warning = new QWidget;
    _warning->setObjectName(QStringLiteral("ban_delete_warning"));
    auto* warningRow = new QHBoxLayout(_warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    const QColor amber = AppColors::warnFill();
    auto* icon = new QLabel;
    icon->setPixmap(dialogIcon(DialogIcon::warning, amber, 16).pixmap(16, 16));
    warningRow->addWidget(icon, 0, Qt::AlignTop);
    auto* warningText = new QLabel(l10n::tr(QStringLiteral("ban_delete_warning")));
    warningText->setWordWrap(true);
    warningText->setFont(appFont(12));
    warningText->setStyleSheet(QStringLiteral("color: %1;").arg(amber.name(QColor::HexArgb)));
    warningRow->addWidget(warningText, 1);
    content()->addWidget(_warning);
    // buttonToggled fires for the button going off as well as the one going on, so showWarning has
    // to bear repeated calls.
    connect(_scopes, &QButtonGroup::buttonToggled, this, &BanDialog::showWarning);
    // Sets the first state by hand: "none" is checked, so the warning starts hidden.
    showWarning();
}

QString BanDialog::deletionScope() const {
    if (!_scopes || !_scopes->checkedButton())
        return QStringLiteral("none");
    return _scopes->checkedButton()->property("scope").toString();
}

void BanDialog::showWarning() {
    _warning->setVisible(deletionScope() != u"none");
    adjustSize();
}

void BanDialog::submit() {
    spawn(ban(), this, QStringLiteral("banning a member"));
}

// Reason and scope are read before the first suspension, so the request holds what was shown on
// submit. A reason of only spaces is sent as an empty string.
QCoro::Task<> BanDialog::ban() {
    QPointer<BanDialog> self(this);
    setBusy(true);
    QCoro::Task<bool> banning =
        ModerationService::instance().banMember(_userId, _reason->text().trimmed(), deletionScope());
    const bool banned = co_await std::move(banning);
    // The dialog may be destroyed during the wait; from here no member may be touched unless self
    // still points to it.
    if (!self)
        co_return;
    if (banned) {
        accept();
        co_return;
    }
    setBusy(false);
    showTransientNotice(l10n::tr(QStringLiteral("ban_failed")));
}

// Name and id are taken by value because a coroutine can outlive its caller's arguments.
QCoro::Task<bool> showBanDialog(QWidget* context, QString name, QString userId) {
    const qint64 bits = ServerProviders::instance().currentUserPermissions();
    auto* dialog =
        new BanDialog(name, std::move(userId),
                      (bits & (permission::administrator | permission::manageMessages)) != 0, context);
    // The dialog deletes itself on closing, so it must not be used after the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // An empty result compares unequal to Accepted, so it counts as not banned.
    co_return result == QDialog::Accepted;
}

} // namespace belmiq
