/*
 * Builds the menu for one server, and the confirmation and member list that go with it. The
 * constructor turns the keys from serverMenuEntryKeys into rows, and a clicked row closes the menu
 * and then runs its callback. The notification selector works differently: a choice there goes
 * through chooseMode to changeServerNotificationMode while the menu stays open, and refreshMode
 * then sets the selector from ReadStateService, which holds the actual flags. The coroutines wait
 * on the server, so they check a QPointer before touching a widget that may have gone in the
 * meantime.
 */
#include "features/home/widgets/dialogs/server_menu_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/member_names.h"
#include "core/services/read_state_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/home/widgets/dialogs/dialog_row.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr int kServerMenuWidth = 340;

// Plain text format matters because a server's name can end up here: markup in it is shown as
// typed instead of being rendered. The label has no parent until the caller adds it to a layout.
QLabel* titleLabel(const QString& text, const QString& key) {
    auto* title = new QLabel(text);
    title->setObjectName(key);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = appFont(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

// A member's row: a lettered circle (amber for the owner), the name and the owner's chip.
class MemberRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by showMembersDialog on each item; an item without it reads as false and is painted as
    // an ordinary member.
    static constexpr int kOwnerRole = Qt::UserRole + 1;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {300, 48}; }
    // Paints the whole row itself and does not call the base class, so no selection or hover
    // background appears. The view's painter is shared between rows, hence the save and restore
    // around the pen, brush and font changes.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        const bool owner = index.data(kOwnerRole).toBool();
        const QString name = index.data(Qt::DisplayRole).toString();
        // The 32-pixel circle with 8 above and below fills the 48-pixel height from sizeHint;
        // changing one means changing the other.
        const QRectF circle(row.left() + 8, row.top() + 8, 32, 32);
        p->setPen(Qt::NoPen);
        const QColor fill = owner ? QColor::fromRgba(kAmber) : AppColors::primary();
        p->setBrush(fill);
        p->drawEllipse(circle);
        p->setPen(AppColors::onFill(fill));
        p->setFont(appFont(14));
        // An empty name gives an empty string here, so the circle is drawn without a letter.
        p->drawText(circle, Qt::AlignCenter, name.left(1).toUpper());
        int chipWidth = 0;
        QFont chipFont = appFont(11);
        chipFont.setWeight(QFont::DemiBold);
        if (owner) {
            const QString chip = l10n::tr(QStringLiteral("owner"));
            // The added 16 is 8 pixels of padding on either side of the text. Without a chip the
            // width stays 0 and the name gets that room.
            chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 16;
            const QRectF chipBox(row.right() - 8 - chipWidth, row.center().y() - 10, chipWidth, 20);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(kAmber).darker(110));
            p->drawRoundedRect(chipBox, 10, 10);
            p->setPen(QColor(0xFF1E1F22));
            p->setFont(chipFont);
            p->drawText(chipBox, Qt::AlignCenter, chip);
        }
        // The 60 is the 52 on the left plus a margin of 8 on the right, and the last 8 is the gap
        // to the chip. In a row 300 wide at x = 0 with a chip of 50, the name gets 300 - 60 - 50 -
        // 8 = 182 pixels and ends at 234, while the chip starts at 299 - 8 - 50 = 241.
        const QRect text(row.left() + 52, row.top(), row.width() - 60 - chipWidth - 8, row.height());
        p->setPen(AppColors::onSurface());
        p->setFont(appFont(14));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(appFont(14)).elidedText(name, Qt::ElideRight, text.width()));
        p->restore();
    }
};

// Takes parentless widgets; adding them to the column makes the dialog their owner. The dialog
// deletes itself when closed, so a caller must neither delete it nor use it after waiting for it.
// The key also names the button: "members_dialog" gives "members_dialog_close".
QDialog* closableDialog(QWidget* parent, const QString& key, QWidget* title, QWidget* content) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(content);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(l10n::tr(QStringLiteral("close")), QDialogButtonBox::RejectRole);
    close->setObjectName(key + QStringLiteral("_close"));
    close->setProperty("variant", QStringLiteral("text"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

} // namespace

ServerMenuDialog::ServerMenuDialog(const Server& server, const ServerMenuFacts& facts,
                                   ReadStateService& readState, ServerMenuActions actions, QWidget* parent)
    : QDialog(parent)
    , _server(server)
    , _facts(facts)
    , _readState(readState)
    , _actions(std::move(actions)) {
    setObjectName(QStringLiteral("server_menu"));
    setWindowTitle(server.name);
    setFixedWidth(kServerMenuWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 14);
    column->setSpacing(8);
    column->addWidget(titleLabel(server.name, QStringLiteral("server_menu_title")));
    _rows = new QVBoxLayout;
    _rows->setSpacing(2);
    column->addLayout(_rows);

    // The key list decides which rows appear and in what order; the branches below only give each
    // key its look and action. A key without a branch adds nothing.
    for (const QString& key : serverMenuEntryKeys(facts)) {
        // A row whose view the shell has nothing to open with is not offered.
        if ((key == QLatin1String("server_menu_sparks") && !_actions.onSparks) ||
            (key == QLatin1String("server_menu_settings") && !_actions.onSettings))
            continue;
        if (key == QLatin1String("server_menu_pending_warning")) {
            // The empty action makes this a notice that does nothing when clicked.
            DialogRow* warning = addRow(key, DialogIcon::warning,
                                        l10n::tr(QStringLiteral("pending_server_warning_title")), {});
            const QColor orange = AppColors::statusText(QColor::fromRgba(kOrange));
            warning->setIconColor(orange);
            warning->setTitleColor(orange);
            warning->setDescription(l10n::tr(QStringLiteral("pending_server_warning_body")));
            QColor tint = QColor::fromRgba(kOrange);
            tint.setAlphaF(0.10);
            warning->setNoticeTint(tint);
        } else if (key == QLatin1String("server_menu_profile")) {
            addRow(key, DialogIcon::info, l10n::tr(QStringLiteral("server_profile")), _actions.onProfile);
        } else if (key == QLatin1String("server_menu_members")) {
            addRow(key, DialogIcon::person, l10n::tr(QStringLiteral("members")), _actions.onMembers);
        } else if (key == QLatin1String("server_menu_invite")) {
            addRow(key, DialogIcon::link, l10n::tr(QStringLiteral("invite_people")), _actions.onInvite);
        } else if (key == QLatin1String("server_menu_sparks")) {
            addRow(key, DialogIcon::sparkle, l10n::tr(QStringLiteral("sparks_tab")), _actions.onSparks);
        } else if (key == QLatin1String("server_menu_settings")) {
            addRow(key, DialogIcon::gear, l10n::tr(QStringLiteral("settings")), _actions.onSettings);
        } else if (key == QLatin1String("server_menu_mark_read")) {
            // addRow has already closed the menu when this runs, so the task is spawned on the
            // read state, which outlives the menu, and not on the dialog.
            addRow(key, DialogIcon::markRead, l10n::tr(QStringLiteral("mark_as_read")), [this] {
                spawn(_readState.markServerRead(_facts.apiUrl), &_readState,
                      QStringLiteral("marking a server read"));
            });
        } else if (key == QLatin1String("server_menu_notifications")) {
            addModeSelector();
        } else if (key == QLatin1String("server_menu_leave")) {
            // A self-hosted server gets the bin and others the exit icon; the title comes from the
            // same facts, so icon and wording agree.
            DialogRow* leave = addRow(key, facts.selfHosted ? DialogIcon::bin : DialogIcon::exit,
                                      l10n::tr(serverMenuLeaveKey(facts)), _actions.onLeave);
            const QColor red = AppColors::statusText(AppColors::dangerFill());
            leave->setIconColor(red);
            leave->setTitleColor(red);
        }
    }
    // The selector was created showing "all"; this puts it on the server's real mode before the
    // menu is seen.
    refreshMode();
}

DialogRow* ServerMenuDialog::addRow(const QString& key, DialogIcon icon, const QString& title,
                                    std::function<void()> action) {
    auto* row = new DialogRow(key, icon, title, this);
    // With an empty action nothing is connected, so a click neither closes the menu nor calls an
    // empty std::function, which would throw.
    if (action)
        connect(row, &QAbstractButton::clicked, this, [this, action] {
            // The menu goes first: what the row opens takes its place.
            accept();
            action();
        });
    _rows->addWidget(row);
    return row;
}

// Called from the constructor's loop, so the selector takes its place among the rows. The mode
// passed here is a placeholder until refreshMode runs.
void ServerMenuDialog::addModeSelector() {
    _modes = new NotificationModeSelector(
        NotificationMode::all,
        [this](NotificationMode mode) {
            spawn(chooseMode(mode), this, QStringLiteral("changing a server's notifications"));
        },
        this);
    _modes->setObjectName(QStringLiteral("server_menu_notifications"));
    _rows->addSpacing(6);
    _rows->addWidget(_modes, 0, Qt::AlignHCenter);
    _rows->addSpacing(4);
}

// Muted wins if both flags are set. The selector exists only if the key list asked for it, so a
// menu without one is left as it is.
void ServerMenuDialog::refreshMode() {
    const bool muted = _readState.isServerMuted(_facts.apiUrl);
    const bool mentionsOnly = _readState.isServerMentionsOnly(_facts.apiUrl);
    if (_modes)
        _modes->setMode(muted          ? NotificationMode::muted
                        : mentionsOnly ? NotificationMode::mentionsOnly
                                       : NotificationMode::all);
}

// One change at a time: a choice made while one runs waits for it, and only the last such
// choice is made.
QCoro::Task<> ServerMenuDialog::chooseMode(NotificationMode mode) {
    // Only the newest waiting choice is kept. If muted is being sent and the user picks
    // mentionsOnly and then all, all overwrites mentionsOnly, which is never sent. The running
    // call picks the value up in its loop.
    if (_changing) {
        _pendingMode = mode;
        co_return;
    }
    // The menu can be closed and destroyed while a request runs; after each wait this pointer
    // tells whether the members may still be used.
    QPointer<ServerMenuDialog> self(this);
    _changing = true;
    std::optional<NotificationMode> next = mode;
    while (next) {
        const NotificationMode chosen = *next;
        // The flags as they are now, after the change before this one.
        const bool muted = _readState.isServerMuted(_facts.apiUrl);
        const bool mentionsOnly = _readState.isServerMentionsOnly(_facts.apiUrl);
        // A refusal does not end the loop: the notice is shown and a waiting choice is still
        // tried. The notice comes before the check on the menu because it uses no member, so the
        // user hears of the failure even after closing the menu.
        const bool changed =
            co_await changeServerNotificationMode(_readState, _facts.apiUrl, chosen, muted, mentionsOnly);
        if (!changed)
            showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        if (!self)
            co_return;
        // Taking the waiting choice also clears it, so the loop ends unless another choice arrives
        // during the next request.
        next = std::exchange(_pendingMode, std::nullopt);
    }
    // Cleared only once nothing is waiting, so two changes never overlap. The refresh then shows
    // what the read state holds, which moves the selector back if the last change was refused.
    _changing = false;
    refreshMode();
}

QStringList ServerMenuDialog::entryKeys() const {
    QStringList keys;
    // The spacings around the selector are layout items without a widget, so they are skipped; the
    // selector itself is listed under its object name.
    for (int i = 0; i < _rows->count(); ++i)
        if (QWidget* widget = _rows->itemAt(i)->widget(); widget && !widget->objectName().isEmpty())
            keys << widget->objectName();
    return keys;
}

// The URL is taken by value so that it lives in the coroutine even if the menu it came from is
// destroyed; readState is a reference and must outlive the call. Going from mentionsOnly to muted
// sends unsetServerMentionsOnly, then muteServer, and the second only if the first succeeded.
QCoro::Task<bool> changeServerNotificationMode(ReadStateService& readState, QString apiUrl,
                                               NotificationMode chosen, bool wasMuted, bool wasMentionsOnly) {
    bool ok = true;
    switch (chosen) {
    case NotificationMode::muted:
        if (wasMentionsOnly)
            ok = co_await readState.unsetServerMentionsOnly(apiUrl);
        if (ok)
            ok = co_await readState.muteServer(apiUrl);
        break;
    case NotificationMode::mentionsOnly:
        if (wasMuted)
            ok = co_await readState.unmuteServer(apiUrl);
        if (ok)
            ok = co_await readState.setServerMentionsOnly(apiUrl);
        break;
    // With neither flag set no request is sent and the result is true.
    case NotificationMode::all:
        if (wasMuted)
            ok = co_await readState.unmuteServer(apiUrl);
        if (ok && wasMentionsOnly)
            ok = co_await readState.unsetServerMentionsOnly(apiUrl);
        break;
    }
    co_return ok;
}

QCoro::Task<bool> confirmServerRemoval(QWidget* parent, ServerMenuFacts facts) {
    ConfirmQuestion question;
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.destructive = true;
    // Self-hosted is tested before ownership, so the owner of a self-hosted server is asked about
    // forgetting it and not about deleting it.
    if (facts.selfHosted) {
        question.name = QStringLiteral("forget_server");
        question.title = l10n::tr(QStringLiteral("rivovur_forget_server"));
        question.text = l10n::tr(QStringLiteral("rivovur_forget_server_confirm"));
        question.confirmText = l10n::tr(QStringLiteral("rivovur_forget_server"));
    } else if (facts.owner) {
        question.name = QStringLiteral("delete_server");
        question.title = l10n::tr(QStringLiteral("delete_server_on_leave_title"));
        question.text = l10n::tr(QStringLiteral("delete_server_on_leave_body"));
        question.confirmText = l10n::tr(QStringLiteral("delete_server"));
    } else {
        question.name = QStringLiteral("leave_server");
        question.title = l10n::tr(QStringLiteral("leave_server"));
        question.text = l10n::tr(QStringLiteral("leave_server_confirm"));
        question.confirmText = l10n::tr(QStringLiteral("leave_server"));
    }
    return ConfirmDialog::ask(parent, std::move(question));
}

QCoro::Task<> showMembersDialog(QWidget* parent, Server server) {
    // Loading takes time and the parent may be destroyed meanwhile; the list is built only after
    // checking that it still exists.
    QPointer<QWidget> asking(parent);
    const QList<Member> members = co_await ServerService::instance().loadMembers(server.id);
    if (!asking)
        co_return;
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("members_dialog_list"));
    list->setFixedWidth(300);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setItemDelegate(new MemberRowDelegate(list));
    for (const Member& member : members) {
        // Passing the list to the constructor appends the item and makes the list its owner.
        // Either sign of ownership is enough: the member's own flag or a match with the server's
        // ownerId.
        auto* item = new QListWidgetItem(memberProfileName(member), list);
        item->setData(MemberRowDelegate::kOwnerRole, member.isOwner || member.userId == server.ownerId);
    }
    QDialog* dialog =
        closableDialog(asking, QStringLiteral("members_dialog"),
                       titleLabel(l10n::tr(QStringLiteral("members")) + QStringLiteral(": ") + server.name,
                                  QStringLiteral("members_dialog_title")),
                       list);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
