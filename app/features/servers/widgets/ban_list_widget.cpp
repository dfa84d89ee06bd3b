/*
 * Shows the selected server's bans and, for viewers with the right permission, the guest policy
 * above them. The ban rows are rebuilt from the shared bans notifier by showBans, which runs on a
 * change of the list, a new width or an arrived name. The policy follows its own path: loadPolicy
 * fetches it, changePolicy shows an edit at once, and savePolicy restores the old values if the
 * server refuses. showPolicy and showBans each redraw their part from the members, so the other
 * methods change state first and then call them. Each coroutine that touches the widget after a
 * wait checks a QPointer first.
 */
#include "features/servers/widgets/ban_list_widget.h"

#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/profile_service.h"
#include "core/services/server_service.h"
#include "core/services/server_settings_changes.h"
#include "core/theme/app_fonts.h"
#include "core/utils/json.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/models/invite_texts.h"
#include "features/servers/models/moderation_choices.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/widgets/moderation_list_area.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/switch_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kBanRowHeight = 68;
constexpr int kBanBadge = 40;
constexpr int kUnbanWidth = 84;
constexpr int kUnbanHeight = 32;

QWidget* noBansView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("no_bans"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(dialogIcon(DialogIcon::check, AppColors::textSecondary(), 48).pixmap(48, 48));
    column->addWidget(icon, 0, Qt::AlignCenter);
    auto* text = new QLabel(moderationText("no_bans"));
    text->setFont(appFont(16));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(text, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

// Places the Unban button at the right edge of a row, centred in height. A row 600 wide and 68
// high at the origin has right() 599 and centre y 33, which gives x 499, y 17, 84 by 32. Painting
// and the click area both use this function, so they stay in step.
QRect unbanBox(const QRect& box) {
    return QRect(box.right() - 16 - kUnbanWidth, box.center().y() - kUnbanHeight / 2, kUnbanWidth,
                 kUnbanHeight);
}

} // namespace

BanListWidget::BanListWidget(QWidget* parent)
    : QWidget(parent)
    , _bans(ServerProviders::instance().bans()) {
    setObjectName(QStringLiteral("ban_list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const qint64 bits = ServerProviders::instance().currentUserPermissions();
    // The policy widgets exist only inside this branch and stay null otherwise, so showPolicy and
    // loadPolicy must not be called for other viewers.
    if (!AppModeController::isRivovur() && (bits & (permission::administrator | permission::manageServer))) {
        column->addWidget(buildGuestPolicy());
        column->addWidget(settingsDivider());
        spawn(loadPolicy(), this, QStringLiteral("loading the guest policy"));
    }
    _area = new ModerationListArea(QStringLiteral("bans"), noBansView());
    column->addWidget(_area, 1);
    // The key is the banned user's id, as set in showBans, and the hotspot name must match the one
    // given to the row there.
    connect(_area->list(), &RowListView::hotspotClicked, this,
            [this](const QString& key, const QString& hotspot) {
                if (hotspot == u"unban")
                    spawn(confirmUnban(key), this, QStringLiteral("unbanning"));
            });
    // The click areas are computed from the viewport's width, so a new width needs new rows.
    connect(_area->list(), &RowListView::widthChanged, this, &BanListWidget::showBans);
    connect(&_bans.list(), &ProviderBase::changed, this, &BanListWidget::showBans);
    // Connected before this call, so a change it sets off is not missed. The showBans below then
    // draws whatever state the list is in already.
    _bans.list().ensure();
    showBans();
}

// Builds two alternative blocks, one for the time before the policy is known and one with its
// controls. showPolicy decides which is visible, and it uses the widgets of both, so it is called
// only after all of them exist.
QWidget* BanListWidget::buildGuestPolicy() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("guest_policy"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    _policyPending = new QWidget;
    auto* pending = new QHBoxLayout(_policyPending);
    pending->setContentsMargins(0, 0, 0, 0);
    auto* pendingTitle = new QLabel(moderationText("allow_guest_join"));
    pendingTitle->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    pending->addWidget(pendingTitle, 1);
    _policyRing = new BusyRing(16);
    _policyRing->setFixedSize(20, 20);
    pending->addWidget(_policyRing);
    _retry = new QPushButton(moderationText("retry"));
    _retry->setObjectName(QStringLiteral("guest_policy_retry"));
    _retry->setProperty("variant", QStringLiteral("text"));
    _retry->setCursor(Qt::PointingHandCursor);
    connect(_retry, &QPushButton::clicked, this,
            [this] { spawn(loadPolicy(), this, QStringLiteral("loading the guest policy")); });
    pending->addWidget(_retry);
    column->addWidget(_policyPending);

    _policyLoaded = new QWidget;
    auto* loaded = new QVBoxLayout(_policyLoaded);
    loaded->setContentsMargins(0, 0, 0, 0);
    loaded->setSpacing(6);
    _allowRow = new SwitchRow(moderationText("allow_guest_join"), moderationText("allow_guest_join_desc"));
    _allowRow->setObjectName(QStringLiteral("allow_guest_join"));
    _allowRow->toggle()->setCheckable(true);
    // clicked comes from the user only; setChecked in showPolicy does not emit it, so a redraw
    // does not start a save.
    connect(_allowRow->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { changePolicy(on, std::nullopt); });
    loaded->addWidget(_allowRow);
    auto* kickTitle = new QLabel(moderationText("guest_autokick"));
    QFont kickFont = appFont(14);
    kickFont.setWeight(QFont::Medium);
    kickTitle->setFont(kickFont);
    loaded->addWidget(kickTitle);
    auto* kickText = new QLabel(moderationText("guest_autokick_desc"));
    kickText->setWordWrap(true);
    kickText->setFont(appFont(12));
    kickText->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    loaded->addWidget(kickText);
    _autokick = new QComboBox;
    _autokick->setObjectName(QStringLiteral("guest_autokick"));
    // activated is likewise not emitted when showPolicy refills the box. Picking the value already
    // held sends nothing.
    connect(_autokick, &QComboBox::activated, this, [this](int index) {
        const int days = _autokick->itemData(index).toInt();
        if (days != _autokickDays)
            changePolicy(std::nullopt, days);
    });
    loaded->addWidget(_autokick, 0, Qt::AlignLeft);
    column->addWidget(_policyLoaded);
    showPolicy();
    return section;
}

// An empty _allowGuests means not loaded: then the title shows with either the ring or, after a
// failure, the retry button. Once loaded, the controls take the held values and are disabled while
// a save runs.
void BanListWidget::showPolicy() {
    const bool loaded = _allowGuests.has_value();
    _policyPending->setVisible(!loaded);
    _policyRing->setVisible(!loaded && !_policyFailed);
    _retry->setVisible(!loaded && _policyFailed);
    _policyLoaded->setVisible(loaded);
    if (!loaded)
        return;
    _allowRow->toggle()->setChecked(*_allowGuests);
    _allowRow->setRowEnabled(!_saving);
    _autokick->setEnabled(!_saving);
    // The box is refilled on each call, so an extra entry added for one value does not linger
    // after another is chosen.
    _autokick->clear();
    bool listed = false;
    for (const ModerationChoice<int>& choice : guestAutokickChoices()) {
        _autokick->addItem(l10n::tr(choice.labelKey), choice.value);
        listed = listed || choice.value == _autokickDays;
    }
    // A value the server holds outside the choices is offered as it stands.
    if (!listed)
        _autokick->addItem(QString::number(_autokickDays) + u' ' + moderationText("poll_days"),
                           _autokickDays);
    // findData succeeds because a value missing from the choices was just added. With 45 held and
    // no such choice, the last entry carries 45 and becomes the current one; without it the index
    // would be -1 and the box would look blank.
    _autokick->setCurrentIndex(_autokick->findData(_autokickDays));
}

// Runs at the start and again from the retry button. Clearing the failure first hides that button
// behind the ring, so it cannot be pressed again during the fetch.
QCoro::Task<> BanListWidget::loadPolicy() {
    QPointer<BanListWidget> self(this);
    _policyFailed = false;
    showPolicy();
    QCoro::Task<std::optional<Json>> fetching = ServerService::instance().getServerSettings();
    const std::optional<Json> settings = co_await std::move(fetching);
    if (!self)
        co_return;
    if (!settings) {
        _policyFailed = true;
    } else {
        const JsonReader reader(*settings);
        // A missing setting counts as guests allowed. Setting this member is also what marks the
        // policy as loaded.
        _allowGuests = reader.optBool("allow_guest_join").value_or(true);
        const Json days = settings->value("guest_autokick_days", Json());
        // Any JSON number is accepted and its fraction cut off, so 7.0 and 7.9 both give 7; null,
        // text or a missing key gives 0.
        _autokickDays = days.is_number() ? int(days.get<double>()) : 0;
    }
    showPolicy();
}

// An empty argument leaves that setting alone and out of the request's edits. Turning guests off
// while 7 days are held sends only allowGuestJoin false, and the pair true and 7 is kept for a
// refusal.
void BanListWidget::changePolicy(std::optional<bool> allowGuests, std::optional<int> autokickDays) {
    ServerSettingsChanges change;
    change.allowGuestJoin = allowGuests;
    change.guestAutokickDays = autokickDays;
    // The old values are passed before the members are overwritten below; swapping the order would
    // make a refusal restore the new values. A QCoro task starts running at the call, so _saving
    // is already true when showPolicy disables the controls.
    spawn(savePolicy(std::move(change), _allowGuests, _autokickDays), this,
          QStringLiteral("saving the guest policy"));
    if (allowGuests)
        _allowGuests = allowGuests;
    _autokickDays = autokickDays.value_or(_autokickDays);
    showPolicy();
}

QCoro::Task<> BanListWidget::savePolicy(ServerSettingsChanges change, std::optional<bool> allowBefore,
                                        int daysBefore) {
    QPointer<BanListWidget> self(this);
    // Keeps both controls disabled until the answer, so a second edit cannot start from values
    // that may yet be rolled back.
    _saving = true;
    QCoro::Task<bool> saving = ServerService::instance().updateServerSettings(std::move(change));
    const bool saved = co_await std::move(saving);
    if (!self)
        co_return;
    _saving = false;
    if (!saved) {
        _allowGuests = allowBefore;
        _autokickDays = daysBefore;
        showTransientNotice(moderationText("error_prefix"));
    }
    showPolicy();
}

QString BanListWidget::titleOf(const Ban& ban) const {
    return _names.value(ban.userId, ban.userId);
}

// A held value wins over an error: the error or loading view appears only while there is no list
// at all. An empty list gets its own view.
void BanListWidget::showBans() {
    Provider<QList<Ban>>& bans = _bans.list();
    if (!bans.value()) {
        if (!bans.error().isEmpty())
            _area->showError(QStringLiteral("Error: ") + bans.error());
        else
            _area->showLoading();
        return;
    }
    if (bans.value()->isEmpty()) {
        _area->showEmpty();
        return;
    }
    QList<ListRow> rows;
    for (const Ban& ban : *bans.value()) {
        // Each id is asked for once in this widget's life. loadName ends by calling showBans
        // again, so without _asked every redraw would repeat the request for a name still missing.
        // A failed profile is not retried, and the row keeps the id as its title.
        if (!ban.userId.isEmpty() && !_asked.contains(ban.userId)) {
            _asked.insert(ban.userId);
            spawn(loadName(ban.userId), this, QStringLiteral("loading a banned user's name"));
        }
        ListRow row;
        row.key = ban.userId;
        row.height = kBanRowHeight;
        const QString title = titleOf(ban);
        // The ban and title are captured by value because painting happens after this function has
        // returned and its locals are gone.
        row.paint = [ban, title](QPainter& painter, const QRect& box, const ListRowState& state) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            const QRect badge(box.left() + 16, box.center().y() - kBanBadge / 2, kBanBadge, kBanBadge);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::dangerFill());
            painter.drawEllipse(badge);
            paintPeopleIcon(painter, PeopleIcon::block, QRectF(badge).adjusted(10, 10, -10, -10), Qt::white);
            const int textLeft = badge.right() + 14;
            const QRect unban = unbanBox(box);
            // The text runs from 14 past the badge to 12 before the button. In a row 600 wide at
            // the origin, it starts at 69 and the button at 499, so 418 remain and longer text is
            // elided.
            const int textWidth = unban.left() - 12 - textLeft;
            QFont titleFont = appFont(14);
            titleFont.setWeight(QFont::Medium);
            painter.setFont(titleFont);
            painter.setPen(AppColors::onSurface());
            const QFontMetrics titleMetrics(titleFont);
            painter.drawText(QRect(textLeft, box.top() + 10, textWidth, titleMetrics.height()), Qt::AlignLeft,
                             titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
            QFont reasonFont = appFont(12);
            // A missing reason and an empty one are treated alike, with a replacement text in
            // italics.
            const bool hasReason = ban.reason && !ban.reason->isEmpty();
            reasonFont.setItalic(!hasReason);
            painter.setFont(reasonFont);
            painter.setPen(AppColors::textSecondary());
            const QString reason = hasReason ? moderationText("reason") + QStringLiteral(": ") + *ban.reason
                                             : moderationText("no_reason");
            const QFontMetrics reasonMetrics(reasonFont);
            const int reasonTop = box.top() + 12 + titleMetrics.height();
            painter.drawText(QRect(textLeft, reasonTop, textWidth, reasonMetrics.height()), Qt::AlignLeft,
                             reasonMetrics.elidedText(reason, Qt::ElideRight, textWidth));
            painter.setFont(appFont(11));
            painter.drawText(QRect(textLeft, reasonTop + reasonMetrics.height() + 1, textWidth, 16),
                             Qt::AlignLeft, isoDatePart(ban.createdAt));
            // The state is restored first so the button is not drawn with the font, pen and brush
            // set for the text.
            painter.restore();
            paintRowTextButton(painter, unban, moderationText("unban"), AppColors::success(),
                               state.hoveredHotspot == u"unban");
        };
        rows << row;
    }
    const int width = _area->list()->viewport()->width();
    // Hotspots are measured from the row's own top left corner, hence the box at 0, 0, whereas
    // paint receives the row's actual box.
    for (ListRow& row : rows)
        row.hotspots = {RowHotspot{QStringLiteral("unban"), unbanBox(QRect(0, 0, width, row.height)),
                                   moderationText("unban")}};
    _area->list()->setRows(std::move(rows));
    _area->showList();
}

// Prefers a non-empty display name, then the username, then the id itself. The redraw is needed
// because the rows hold copies of their titles.
QCoro::Task<> BanListWidget::loadName(QString userId) {
    QPointer<BanListWidget> self(this);
    QCoro::Task<std::optional<User>> fetching = ProfileService::instance().getProfile(userId);
    const std::optional<User> profile = co_await std::move(fetching);
    if (!self || !profile)
        co_return;
    const QString name = profile->displayName && !profile->displayName->isEmpty() ? *profile->displayName
                         : !profile->username.isEmpty()                           ? profile->username
                                                                                  : userId;
    _names.insert(userId, name);
    showBans();
}

// Asks first and lifts the ban only after a yes. The notifier does the work, and its changed
// signal is what redraws the list, so no rows are removed here.
QCoro::Task<> BanListWidget::confirmUnban(QString userId) {
    QPointer<BanListWidget> self(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("unban"), moderationText("unban"),
                                  moderationText("unban_confirm") + u' ' + _names.value(userId) + u'?',
                                  moderationText("cancel"), moderationText("unban")});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<bool> lifting = _bans.unban(userId);
    co_await std::move(lifting);
}

} // namespace belmiq
