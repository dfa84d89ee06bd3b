/*
 * Shows a server's invites as painted rows and lets the user create, copy and delete them. The
 * list provider holds the data: its changes, permission changes and width changes all lead to
 * showInvites(), which builds the rows anew. A click on a row comes back as the invite's id and a
 * hotspot name, and goes to copyLink() or confirmDelete(). Creating and deleting are coroutines
 * that wait for a dialog and then call the provider; they never edit the rows themselves. Since
 * the widget can be destroyed during a wait, they check a QPointer before using it again.
 */
#include "features/servers/widgets/invite_list_widget.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/models/invite_texts.h"
#include "features/servers/models/moderation_choices.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/widgets/moderation_list_area.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/dialog_values.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/row_list_view.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Holds the two lines painted in showInvites(): the link from 6 to 36 and the details from 38 to
// 56. Changing it means checking those offsets.
constexpr int kInviteRowHeight = 64;
// Side of the square copy and delete buttons, and also the height of the link line.
constexpr int kIconButton = 30;

// Used for both the clickable area and the painting, so the two cannot drift apart. In a row 400
// wide and 64 high, right() is 399 and the center is at 31, which puts the box at x 353, y 16.
QRect deleteBox(const QRect& box) {
    return QRect(box.right() - 16 - kIconButton, box.center().y() - kIconButton / 2, kIconButton,
                 kIconButton);
}

// linkRight must be in the same coordinates as box: plain for a row at the origin, shifted by
// box.left() when painting.
QRect copyBox(const QRect& box, int linkRight) {
    return QRect(linkRight + 4, box.top() + 6, kIconButton, kIconButton);
}

// The creation dialog: {"max_uses": none or a number, "expiry": a choice's value}, or none.
QCoro::Task<std::optional<Json>> askForInvite(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    // The dialog deletes itself once closed, so its fields have to be read before that; the
    // callback at the end does this.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("create_invite_dialog"));
    dialog->setWindowTitle(moderationText("create_invite"));
    dialog->setMinimumWidth(340);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    auto* title = new QLabel(moderationText("create_invite"));
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addWidget(serverSettingsFieldLabel(moderationText("max_uses")));
    auto* maxUses = new QComboBox;
    maxUses->setObjectName(QStringLiteral("create_invite_max_uses"));
    // "No limit" carries an invalid QVariant as its data, which keeps it apart from any number.
    for (const std::optional<qint64>& limit : inviteMaxUsesChoices())
        maxUses->addItem(limit ? QString::number(*limit) : moderationText("no_limit"),
                         limit ? QVariant(*limit) : QVariant());
    column->addWidget(maxUses);
    column->addWidget(serverSettingsFieldLabel(moderationText("expires")));
    auto* expiry = new QComboBox;
    expiry->setObjectName(QStringLiteral("create_invite_expiry"));
    for (const InviteExpiryChoice& choice : inviteExpiryChoices())
        expiry->addItem(l10n::tr(choice.labelKey), choice.value);
    // The default is found by its value, not its position, so the choices can be reordered freely.
    expiry->setCurrentIndex(expiry->findData(kDefaultInviteExpiry));
    column->addWidget(expiry);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(moderationText("cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("create_invite_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    QPushButton* create = buttons->addButton(moderationText("create"), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("create_invite_confirm"));
    create->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addSpacing(8);
    column->addWidget(buttons);
    // Guarded pointers, because the combo boxes belong to the dialog and go away with it.
    QPointer<QComboBox> limitField = maxUses;
    QPointer<QComboBox> expiryField = expiry;
    // An invalid limit becomes JSON null, which createInvite() turns back into "no maximum"; a
    // choice of 10 would travel as the number 10.
    QCoro::Task<std::optional<Json>> asking = openDialogAndTakeValues(dialog, [limitField, expiryField] {
        const QVariant limit = limitField->currentData();
        return Json{{"max_uses", limit.isValid() ? Json(limit.toLongLong()) : Json()},
                    {"expiry", expiryField->currentData().toString()}};
    });
    co_return co_await std::move(asking);
}

} // namespace

InviteListWidget::InviteListWidget(Server server, QWidget* parent)
    : QWidget(parent)
    , _server(std::move(server))
    , _invites(ServerProviders::instance().invites()) {
    setObjectName(QStringLiteral("invite_list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const qint64 bits = ServerProviders::instance().currentUserPermissions();
    // Either bit is enough. Without them no button is built, a case setCreating() allows for by
    // checking _create.
    if (bits & (permission::administrator | permission::createInvite)) {
        auto* top = new QWidget;
        auto* topColumn = new QVBoxLayout(top);
        topColumn->setContentsMargins(16, 12, 16, 12);
        _create = new QPushButton(homeIcon(HomeIcon::add, Qt::white, 18), moderationText("create_invite"));
        _create->setObjectName(QStringLiteral("create_invite"));
        _create->setCursor(Qt::PointingHandCursor);
        _create->setMinimumHeight(40);
        // A child of the button, so it is drawn over it; setCreating() places and shows it.
        _createRing = new BusyRing(16, 2, _create);
        _createRing->setArcColor(Qt::white);
        _createRing->hide();
        connect(_create, &QPushButton::clicked, this,
                [this] { spawn(createInvite(), this, QStringLiteral("creating an invite")); });
        topColumn->addWidget(_create);
        column->addWidget(top);
    }
    column->addWidget(settingsDivider());
    _area = new ModerationListArea(
        QStringLiteral("invites"),
        moderationEmptyText(QStringLiteral("no_invites"), moderationText("no_invites"), 16));
    column->addWidget(_area, 1);
    // The key is the invite id and the hotspot names are those given to the rows in showInvites();
    // both sides must use the same strings.
    connect(_area->list(), &RowListView::hotspotClicked, this,
            [this](const QString& key, const QString& hotspot) {
                if (hotspot == u"copy")
                    copyLink(key);
                else if (hotspot == u"delete")
                    spawn(confirmDelete(key), this, QStringLiteral("deleting an invite"));
            });
    // Rows hold link texts and hotspots worked out for one width, so a new width needs new rows.
    connect(_area->list(), &RowListView::widthChanged, this, &InviteListWidget::showInvites);
    connect(&_invites.list(), &ProviderBase::changed, this, &InviteListWidget::showInvites);
    connect(&ServerProviders::instance(), &ServerProviders::permissionsChanged, this,
            &InviteListWidget::showInvites);
    _invites.list().ensure();
    // Draws whatever the provider holds now; later states arrive through the signals connected
    // above.
    showInvites();
}

// Administrators and member managers may delete any invite, other users only those they created.
bool InviteListWidget::mayDelete(const Invite& invite) const {
    const qint64 bits = ServerProviders::instance().currentUserPermissions();
    if (bits & (permission::administrator | permission::manageMembers))
        return true;
    return invite.createdBy == TokenManager::instance().currentUserId().value_or(QString());
}

// The community's base address is filled in only when the mode check holds; the slug is passed in
// both cases.
QString InviteListWidget::linkOf(const Invite& invite) const {
    InviteLinkPlace place;
    place.selfHosted = AppModeController::isRivovur();
    if (place.selfHosted)
        place.communityBaseUrl = ApiConfig::instance().currentCommunityBaseUrl();
    place.slug = _server.slug;
    return inviteLink(invite, place);
}

void InviteListWidget::showInvites() {
    Provider<QList<Invite>>& invites = _invites.list();
    // A held value wins over an error: the error is shown only while there is no list at all, and
    // with neither of them the area shows loading.
    if (!invites.value()) {
        if (!invites.error().isEmpty())
            _area->showError(moderationText("error_prefix") + QStringLiteral(": ") + invites.error());
        else
            _area->showLoading();
        return;
    }
    if (invites.value()->isEmpty()) {
        _area->showEmpty();
        return;
    }
    // The viewport's width leaves out the scroll bar, which would otherwise cover the delete
    // button.
    const int width = _area->list()->viewport()->width();
    // Taken once, so that the expiry texts of all rows are measured against the same moment.
    const QDateTime now = Clock::instance().now().toUTC();
    QFont linkFont = appFont(13);
    const QFontMetrics linkMetrics(linkFont);
    QList<ListRow> rows;
    for (const Invite& invite : *invites.value()) {
        const bool deletable = mayDelete(invite);
        const QRect full(0, 0, width, kInviteRowHeight);
        // Room for the link after both margins, the copy button and its gaps. At width 400 a
        // deletable row has 353 - 70 = 283 px, another one 399 - 70 = 329. Very narrow lists would
        // go below zero, hence the max() in the next step.
        const int linkRoom = (deletable ? deleteBox(full).left() : full.right()) - 16 - 16 - kIconButton - 8;
        const QString link = linkMetrics.elidedText(linkOf(invite), Qt::ElideMiddle, std::max(0, linkRoom));
        // Measured on the shortened link, so the copy button follows the visible text. A link of
        // 283 px ends at 299 and puts the button at 303 to 333, clear of the delete button at 353.
        const int linkRight = 16 + linkMetrics.horizontalAdvance(link);
        const QString details = moderationText("uses") + QStringLiteral(": ") + inviteUsesText(invite) +
                                QStringLiteral("  •  ") + moderationText("expires") + QStringLiteral(": ") +
                                inviteExpiryText(invite.expiresAt, now) + QStringLiteral("  •  ") +
                                isoDatePart(invite.createdAt);
        ListRow row;
        row.key = invite.id;
        row.height = kInviteRowHeight;
        // Hotspots are given relative to a row at the origin, while the painter below gets the
        // row's real box. Both go through the same helpers, so the icons lie where the clicks are
        // taken.
        row.hotspots = {RowHotspot{QStringLiteral("copy"), copyBox(full, linkRight), moderationText("copy")}};
        if (deletable)
            row.hotspots << RowHotspot{QStringLiteral("delete"), deleteBox(full), moderationText("delete")};
        // Captures copies of the finished texts and sizes, as the painter runs long after this
        // function has returned and the provider's list may have been replaced by then.
        row.paint = [=](QPainter& painter, const QRect& box, const ListRowState& state) {
            painter.save();
            painter.setFont(linkFont);
            painter.setPen(AppColors::primary());
            painter.drawText(QRect(box.left() + 16, box.top() + 6, linkRight, kIconButton),
                             Qt::AlignLeft | Qt::AlignVCenter, link);
            const QRect copy = copyBox(box, box.left() + linkRight);
            paintRowHoverDisc(painter, copy, state.hoveredHotspot == u"copy");
            paintDialogIcon(painter, DialogIcon::copy, QRectF(copy).adjusted(7, 7, -7, -7),
                            AppColors::textSecondary());
            const QFont detailFont = appFont(11);
            painter.setFont(detailFont);
            painter.setPen(AppColors::textSecondary());
            // The details stop 8 px before the delete button, or at the margin when there is none.
            const int right = deletable ? deleteBox(box).left() - 8 : box.right() - 16;
            painter.drawText(
                QRect(box.left() + 16, box.top() + 38, right - box.left() - 16, 18),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(detailFont).elidedText(details, Qt::ElideRight, right - box.left() - 16));
            if (deletable) {
                const QRect bin = deleteBox(box);
                paintRowHoverDisc(painter, bin, state.hoveredHotspot == u"delete");
                paintDialogIcon(painter, DialogIcon::bin, QRectF(bin).adjusted(6, 6, -6, -6),
                                AppColors::danger());
            }
            // Undoes the font and pen set above, so they do not carry over into whatever is
            // painted next.
            painter.restore();
        };
        rows << row;
    }
    _area->list()->setRows(std::move(rows));
    _area->showList();
}

// Looks the invite up again by id, since the list may have changed after the row was built; an id
// no longer in it does nothing. The clipboard gets the full link, not the shortened one in the
// row.
void InviteListWidget::copyLink(const QString& inviteId) {
    const std::optional<QList<Invite>>& invites = _invites.list().value();
    if (!invites)
        return;
    for (const Invite& invite : *invites)
        if (invite.id == inviteId) {
            QGuiApplication::clipboard()->setText(linkOf(invite));
            showTransientNotice(moderationText("link_copied"));
            return;
        }
}

// The flag is set before the button check, so createInvite() can rely on it even without a button.
void InviteListWidget::setCreating(bool creating) {
    _creating = creating;
    if (!_create)
        return;
    _create->setEnabled(!creating);
    _create->setIcon(creating ? QIcon() : homeIcon(HomeIcon::add, Qt::white, 18));
    // The ring stands where the icon was, before the label.
    const QSize hint = _create->sizeHint();
    // Worked out after the icon has changed, as the hint depends on it. With a button 300 wide and
    // a hint of 140 the ring starts at 80 + 8 = 88.
    const int iconLeft = (_create->width() - hint.width()) / 2 + 8;
    _createRing->setGeometry(iconLeft, (_create->height() - 20) / 2, 20, 20);
    _createRing->setVisible(creating);
}

QCoro::Task<> InviteListWidget::createInvite() {
    QPointer<InviteListWidget> self(this);
    if (_creating)
        co_return;
    QCoro::Task<std::optional<Json>> asking = askForInvite(this);
    const std::optional<Json> chosen = co_await std::move(asking);
    // Cancelling gives no value and ends here, before the button is ever put in its busy state.
    if (!self || !chosen)
        co_return;
    const Json limit = chosen->value("max_uses", Json());
    // JSON null stands for "no limit" and becomes an empty optional; only a whole number is passed
    // on as a maximum.
    const std::optional<qint64> maxUses =
        limit.is_number_integer() ? std::optional(limit.get<qint64>()) : std::nullopt;
    // The clock is read after the dialog has closed, so time spent choosing does not shorten the
    // invite's life.
    const std::optional<QString> expiresAt = inviteExpiresAt(
        QString::fromStdString(chosen->value("expiry", std::string())), Clock::instance().now());
    setCreating(true);
    QCoro::Task<bool> creating = _invites.create(expiresAt, maxUses);
    co_await std::move(creating);
    // The widget may have been destroyed while the request ran, and its button with it.
    if (self)
        setCreating(false);
}

// Takes the id by value: the coroutine outlives the click handler, whose string is only a
// reference.
QCoro::Task<> InviteListWidget::confirmDelete(QString inviteId) {
    QPointer<InviteListWidget> self(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("delete_invite"), moderationText("delete_invite"),
                                  moderationText("delete_invite_confirm"), moderationText("cancel"),
                                  moderationText("delete"), true});
    const bool confirmed = co_await std::move(asking);
    // Stops on a refusal, and also when the widget went away while the question was open, since
    // _invites is reached through it.
    if (!self || !confirmed)
        co_return;
    QCoro::Task<bool> deleting = _invites.deleteInvite(inviteId);
    co_await std::move(deleting);
}

} // namespace belmiq
