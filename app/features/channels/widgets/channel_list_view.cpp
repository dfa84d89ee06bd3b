/*
 * Builds the channel column and turns what the user does in it into menus, service calls and
 * signals. Controller and language changes, new inputs and a window crossing the narrow limit lead
 * to refresh, which rebuilds the rows from the controller, the read state and the stored voice
 * flags, then remembers what it showed for the next comparison. The menus share one popup pointer:
 * opening one closes the last, and it is filled before it is placed. Server requests run in
 * coroutines that check the view still exists after waiting, before they touch its members.
 */
#include "features/channels/widgets/channel_list_view.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/language_changes.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/services/read_state_service.h"
#include "core/utils/breakpoints.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/channels/widgets/channel_actions.h"
#include "features/channels/widgets/channel_list_header.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_list_rows.h"
#include "features/channels/widgets/channel_menu_popup.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "features/channels/widgets/voice_invite_dialog.h"
#include "features/channels/widgets/voice_member_actions.h"
#include "shared/widgets/fading_picture.h"

#include <QMessageBox>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace belmiq {

namespace {

// Blocks in a modal dialog and returns true for the leave button alone. Cancel is the default, so
// Enter does not leave, and Escape counts as cancel because that is the one button with the reject
// role.
bool confirmLeavingServer(QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(l10n::tr(QStringLiteral("leave_server")));
    box.setText(l10n::tr(QStringLiteral("leave_server_confirm")));
    QPushButton* cancel = box.addButton(l10n::tr(QStringLiteral("cancel")), QMessageBox::RejectRole);
    QPushButton* leave = box.addButton(l10n::tr(QStringLiteral("leave_server")), QMessageBox::AcceptRole);
    box.setDefaultButton(cancel);
    // The hover fill is written with its alpha channel, which a plain name() would drop.
    box.setStyleSheet(QStringLiteral("QMessageBox { background: %1; } QLabel { color: %2; font-size: 14px; }"
                                     "QPushButton { background: %3; color: %2; border: none; border-radius: 8px;"
                                     " padding: 8px 16px; }"
                                     "QPushButton:hover { background: %4; }")
                          .arg(AppColors::cardBackground().name(), AppColors::onSurface().name(),
                               AppColors::inputFill().name(), AppColors::hover().name(QColor::HexArgb)));
    // The button's own sheet wins over the box's for the text colour, while its background, radius
    // and padding still come from the box.
    leave->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::statusText(AppColors::dangerFill()).name()));
    box.exec();
    return box.clickedButton() == leave;
}

// The previous server's list fading out over the new one.
void fadeOutOver(QWidget* over, QPixmap picture, int durationMs) {
    // The overlay is a child of the covered widget and the animation a child of the overlay.
    // Deleting the overlay at the end removes both, and destroying the covered widget midway takes
    // them along.
    auto* fading = new FadingPicture(over);
    fading->setPicture(std::move(picture));
    fading->setGeometry(over->rect());
    auto* fade = new QVariantAnimation(fading);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The curve holds the picture at first and drops it late: halfway through 220 ms the eased
    // progress is 0.5 cubed, or 0.125, so the opacity is still 0.875.
    fade->setEasingCurve(QEasingCurve::InCubic);
    QObject::connect(fade, &QVariantAnimation::valueChanged, fading,
                     [fading](const QVariant& value) { fading->setOpacity(value.toReal()); });
    QObject::connect(fade, &QVariantAnimation::finished, fading, &QObject::deleteLater);
    fading->show();
    fade->start();
}

} // namespace

// The action objects take their services from the stored _services, not from the parameter, which
// has been moved from by then. This relies on _services being declared before them in the class,
// since members are initialised in declaration order.
ChannelListView::ChannelListView(ChannelListController& controller, ChannelListServices services,
                                 QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _services(std::move(services))
    , _header(new ChannelListHeader(this))
    , _rows(new ChannelRowsView(this))
    , _voicePanel(new VoiceControlPanel(this))
    , _actions(new ChannelActions(controller, _services.channels, this))
    , _memberActions(new VoiceMemberActions(controller, _services.tokens, this))
    , _confirmLeave(confirmLeavingServer) {
    setObjectName(QStringLiteral("channel_list"));
    setFixedWidth(kWidth);
    _controller.setColumnWidget(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    // The stretch of 1 gives the rows all the spare height, so the header and the voice panel keep
    // their own.
    column->addWidget(_rows, 1);
    column->addWidget(_voicePanel);
    _voicePanel->hide();

    connect(&_controller, &ChannelListController::changed, this, &ChannelListView::refresh);
    // The section titles and the voice panel's tips are written as the rows are built.
    connect(&l10n::languageChanges(), &l10n::LanguageChanges::changed, this, &ChannelListView::refresh);
    connect(&_controller, &ChannelListController::channelSelected, this, &ChannelListView::channelSelected);
    connect(_header, &ChannelListHeader::menuRequested, this, &ChannelListView::showServerMenu);
    // The rows report what was touched and hand over the whole row. Opening a row or its chat
    // needs nothing more from the column, so its channel is passed straight on as a signal; menus,
    // drops and creation go to the methods and action objects below.
    connect(_rows, &ChannelRowsView::rowOpened, this, [this](const ChannelListRow& row) { emit channelSelected(row.channel); });
    connect(_rows, &ChannelRowsView::chatRequested, this,
            [this](const ChannelListRow& row) { emit openChannelChat(row.channel); });
    connect(_rows, &ChannelRowsView::inviteRequested, this, [this](const ChannelListRow& row) {
        VoiceInviteDialog::open(window(), _controller.inputs().server, row.channel);
    });
    connect(_rows, &ChannelRowsView::menuRequested, this, &ChannelListView::showRowMenu);
    connect(_rows, &ChannelRowsView::createChannelRequested, _actions, &ChannelActions::createChannel);
    connect(_rows, &ChannelRowsView::categoryMenuRequested, this, &ChannelListView::showCategoryMenu);
    connect(_actions, &ChannelActions::channelSelected, this, &ChannelListView::channelSelected);
    connect(_rows, &ChannelRowsView::channelDropped, _actions, &ChannelActions::dropChannel);
    connect(_rows, &ChannelRowsView::voiceMemberDropped, _memberActions, &VoiceMemberActions::dropMember);
    connect(_rows, &ChannelRowsView::memberMenuRequested, _memberActions,
            [this](const ChannelListRow& row) { _memberActions->showMenu(row); });
    connect(_memberActions, &VoiceMemberActions::shareWatched, this, &ChannelListView::watchMemberShare);
    connect(_memberActions, &VoiceMemberActions::volumeChanged, this, &ChannelListView::memberVolumeChanged);
    // A filled identity means the sharer is in the room the user is already in, so the share can
    // be named by it alone. Otherwise the channel goes along with the user id, since the listener
    // has to join that channel first.
    connect(_rows, &ChannelRowsView::watchRequested, this, [this](const ChannelListRow& row) {
        if (!row.memberIdentity.isEmpty())
            emit watchMemberShare(row.memberIdentity);
        else
            emit watchShareRequested(row.channel, row.userId);
    });
    connect(_rows, &ChannelRowsView::categoryDropped, this, [this](const QString& categoryId, int index) {
        for (const Category& category : _controller.categories())
            if (category.id == categoryId)
                _actions->dropCategory(category, index);
    });
    connect(_voicePanel, &VoiceControlPanel::toggleMic, this, &ChannelListView::toggleMic);
    connect(_voicePanel, &VoiceControlPanel::toggleDeafen, this, &ChannelListView::toggleDeafen);
    connect(_voicePanel, &VoiceControlPanel::leaveVoice, this, &ChannelListView::leaveVoice);
    // The first build comes last because it uses the header, the rows and the panel. It shows what
    // the controller already holds without waiting for a changed signal.
    refresh();
}

// The pointer is null when no menu was opened or the last one has been deleted after closing, so a
// popup that still exists is closed before the view's members go.
ChannelListView::~ChannelListView() {
    if (_menu)
        _menu->close();
}

void ChannelListView::setInputs(ChannelListInputs inputs, ChannelColumnVoice voice) {
    // The voice flags are stored first: a changed signal raised inside update runs refresh, which
    // reads them and would otherwise draw the new channels with the old voice state. The refresh
    // at the end covers the case where the voice flags are all that changed.
    _voice = std::move(voice);
    _controller.update(std::move(inputs));
    refresh();
}

// False while there is no current user id, so an unknown user is treated as an ordinary member.
bool ChannelListView::isOwner() const {
    const std::optional<QString> me = _services.tokens.currentUserId();
    return me && _controller.inputs().server.ownerId == *me;
}

// Ownership is enough by itself; otherwise one of the two permission bits must be set. With
// permissions of 0x1000 the mask leaves 0x1000, so inviting is offered without the administrator
// bit.
bool ChannelListView::canCreateInvites() const {
    constexpr qint64 kCreateInvite = 0x1000;
    return isOwner() ||
           (_controller.permissions() & (ChannelListController::kAdministrator | kCreateInvite)) != 0;
}

// Rebuilds everything the column shows from current state, so it can be called at any moment and
// repeatedly. The _shown members describe the previous build and must be compared before they are
// overwritten.
void ChannelListView::refresh() {
    const Server& server = _controller.inputs().server;
    // An empty shown id means no server has been drawn yet, so the first build counts as no switch
    // and nothing fades. Going from server A to server B does.
    const bool anotherServer = !_shownServerId.isEmpty() && _shownServerId != server.id;
    // The old rows have to be photographed here, before setRows below replaces them.
    if (anotherServer)
        crossFadeRows();
    _shownServerId = server.id;
    _header->setServer(server.id, server.name,
                       _services.readState.isServerMuted(_services.endpoints.currentCommunityBaseUrl()));
    // Kept so that showEvent and eventFilter can tell whether the window has crossed the limit
    // since these rows were built.
    _shownNarrow = isNarrowScreen(this);
    _rows->setRows(buildChannelListRows(_controller, _services.readState, _voice,
                                        {_services.tokens.currentUserId(), _shownNarrow}));
    const std::optional<Channel>& selected = _controller.inputs().selectedChannel;
    const std::optional<QString> selectedId = selected ? std::optional<QString>(selected->id) : std::nullopt;
    // The list follows the selection when the server or the selected channel differs from the last
    // build. Other rebuilds, such as a new unread count, leave it alone, so they do not pull the
    // user back to the selected row while reading elsewhere in the list. It must come after
    // setRows, once the selected row is in the list.
    if (anotherServer || selectedId != _shownSelectionId)
        _rows->followSelection();
    _shownSelectionId = selectedId;
    // The panel gets the voice state while a channel is connected and before it becomes visible,
    // so it does not appear with the values of an earlier call. Without a connection it is just
    // hidden.
    if (_voice.connectedVoiceChannel)
        _voicePanel->setVoice(_voice);
    _voicePanel->setVisible(_voice.connectedVoiceChannel.has_value());
}

// Covers the rows with a picture of themselves that fades away while the new server's rows are set
// beneath it.
void ChannelListView::crossFadeRows() {
    QWidget* viewport = _rows->viewport();
    // A hidden column or an empty viewport has nothing to fade, so the switch is immediate.
    if (!isVisible() || viewport->size().isEmpty())
        return;
    fadeOutOver(viewport, viewport->grab(), kCrossFadeMs);
}

void ChannelListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::panelBackground());
}

// The filter goes on the window at each show because the view may have been placed in another
// window since. Qt keeps one entry for the same filter object, so showing the column again does
// not make it run twice.
void ChannelListView::showEvent(QShowEvent* event) {
    // People can be dragged only on a wide window: its width decides, not the column's.
    window()->installEventFilter(this);
    // The window may have been resized while the column was hidden, or the column may have been
    // built before it had its final window; the rows are rebuilt if the answer differs from the
    // one they were built with.
    if (isNarrowScreen(this) != _shownNarrow)
        refresh();
    QWidget::showEvent(event);
}

// Rebuilds when a resize crosses the narrow limit and ignores the other resizes, so dragging the
// window's edge does not rebuild the list at every step. The comparison with window() also skips
// events from a window the view has since left. The event is passed on, not consumed.
bool ChannelListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Resize && isNarrowScreen(this) != _shownNarrow)
        refresh();
    return QWidget::eventFilter(watched, event);
}

// Returns an empty popup that the caller must fill and then place. The previous one is closed
// before the pointer moves on; it deletes itself on closing, so nothing else has to free it.
ChannelMenuPopup* ChannelListView::newMenu() {
    if (_menu)
        _menu->close();
    _menu = new ChannelMenuPopup(this);
    return _menu;
}

// Collects the entries the user is entitled to, in a fixed order, each with the action to run when
// it is clicked. The actions capture the view, which is also the popup's parent, so the popup does
// not outlive it.
void ChannelListView::showServerMenu(const QPoint& at) {
    QList<ChannelMenuEntry> entries;
    // The server's settings belong to another view: offered once the shell listens for it.
    if (isSignalConnected(QMetaMethod::fromSignal(&ChannelListView::openServerSettings)))
        entries.append({QStringLiteral("server_settings"), ChannelIcon::gear,
                        l10n::tr(QStringLiteral("server_settings")), false, false,
                        [this] { emit openServerSettings(); }});
    if (_controller.canManageChannels())
        entries.append({QStringLiteral("create_category"), ChannelIcon::folder, l10n::tr(QStringLiteral("create_category")),
                        false, false, [this] { _actions->createCategory(); }});
    if (canCreateInvites())
        entries.append({QStringLiteral("invite_people"), ChannelIcon::personAdd,
                        l10n::tr(QStringLiteral("invite_people")), false, false,
                        [this] { emit inviteRequested(); }});
    // An owner is not offered leaving. The popup has already closed when the action runs, which is
    // why the confirmation gets the column as its parent and not the menu.
    if (!isOwner())
        entries.append({QStringLiteral("leave_server"), ChannelIcon::logout, l10n::tr(QStringLiteral("leave_server")), true,
                        true, [this] {
                            if (_confirmLeave(this))
                                emit leaveServer();
                        }});
    ChannelMenuPopup* menu = newMenu();
    menu->setContent(_controller.inputs().server.name, std::nullopt, {}, entries);
    menu->popupAt(at);
}

void ChannelListView::showRowMenu(const ChannelListRow& row, const QPoint& at) {
    const bool thread = row.kind == ChannelListRow::Kind::thread;
    if (!thread && !row.channel.isText() && !row.channel.isVoice() && !_controller.canManageChannels())
        return; // a game channel's menu holds only managers' actions
    // Made after the check above, so a row without a menu leaves no empty popup behind. The
    // content goes in before popupAt, which needs the final size to keep the menu on the screen.
    ChannelMenuPopup* menu = newMenu();
    if (thread)
        fillThreadMenu(*menu, row.channel);
    else
        fillChannelMenu(*menu, row.channel);
    menu->popupAt(at);
}

// Fills a new menu and also refills an open one after a mode change, so unread state and mode are
// read afresh on each call. The actions hold copies of the channel or its id, because they run
// long after the caller's reference may have gone.
void ChannelListView::fillChannelMenu(ChannelMenuPopup& menu, const Channel& channel) {
    ReadStateService& read = _services.readState;
    QList<ChannelMenuEntry> entries;
    const QString id = channel.id;
    // A game channel's menu holds only the managers' actions: it has no messages to read or mute.
    const bool messages = channel.isText() || channel.isVoice();
    // Either count is enough: with no unread messages but 2 mentions the entry still reads "mark
    // as read". Both variants carry the same key, so the toggle can be looked up whichever way it
    // stands.
    if (messages && (read.getUnreadCount(id) >= 1 || read.getMentionCount(id) >= 1))
        entries.append({QStringLiteral("channel_menu_read_toggle"), ChannelIcon::markRead,
                        l10n::tr(QStringLiteral("mark_as_read")), false, false, [this, id] {
                            // Both counts are cleared because the condition above looks at both;
                            // with mentions left over, the next menu would offer marking as read
                            // again.
                            _services.readState.markRead(id, true);
                            _services.readState.clearMentions(id);
                        }});
    else if (messages)
        entries.append({QStringLiteral("channel_menu_read_toggle"), ChannelIcon::markUnread,
                        l10n::tr(QStringLiteral("mark_as_unread")), false, false,
                        [this, id] { spawn(markUnread(id), this, QStringLiteral("marking a channel unread")); }});
    if (channel.isVoice())
        entries.append({QStringLiteral("channel_menu_open_voice_chat"), ChannelIcon::chatBubble,
                        l10n::tr(QStringLiteral("voice_open_chat")), false, false,
                        [this, channel] { emit openChannelChat(channel); }});
    if (channel.isVoice())
        entries.append({QStringLiteral("people_invite_voice"), ChannelIcon::personAdd,
                        l10n::tr(QStringLiteral("people_invite_voice")), false, false, [this, channel] {
                            VoiceInviteDialog::open(window(), _controller.inputs().server, channel);
                        }});
    // A channel that has a parent is itself a thread, and no thread can be started beneath it.
    if (channel.isText() && !channel.parentChannelId)
        entries.append({QStringLiteral("create_thread"), ChannelIcon::forum, l10n::tr(QStringLiteral("create_thread")),
                        false, false, [this, channel] { _actions->createThread(channel); }});
    if (_controller.canManageChannels())
        entries.append(managerEntries(channel));
    // Without a mode the popup leaves out the notification selector, as for a channel that holds
    // no messages.
    menu.setContent(
        channel.name, messages ? std::optional(notificationModeOf(read, id)) : std::nullopt,
        [this, channel](NotificationMode mode) { chooseMode(channel, false, mode); }, entries);
}

// Someone who neither manages channels nor started the thread gets the notification selector and
// no entries. Without a user id the creator test fails, which leaves managers alone with the two
// actions.
void ChannelListView::fillThreadMenu(ChannelMenuPopup& menu, const Channel& thread) {
    const std::optional<QString> me = _services.tokens.currentUserId();
    const bool moderates = _controller.canManageChannels() || (me && thread.threadCreatorId == *me);
    QList<ChannelMenuEntry> entries;
    if (moderates) {
        // The label, the icon and the request sent by moderateThread all follow isPinned in the
        // same copy of the thread, so a click does what the label said when the menu was filled.
        entries.append({QStringLiteral("thread_menu_pin"),
                        thread.isPinned ? ChannelIcon::bookmarkRemove : ChannelIcon::bookmarkAdd,
                        l10n::tr(thread.isPinned ? QStringLiteral("unpin_thread") : QStringLiteral("pin_thread")), false,
                        false, [this, thread] { spawn(moderateThread(thread, false), this, QStringLiteral("pinning a thread")); }});
        entries.append({QStringLiteral("thread_menu_close"), ChannelIcon::archive, l10n::tr(QStringLiteral("close_thread")),
                        false, false,
                        [this, thread] { spawn(moderateThread(thread, true), this, QStringLiteral("closing a thread")); }});
    }
    menu.setContent(thread.name, notificationModeOf(_services.readState, thread.id),
                    [this, thread](NotificationMode mode) { chooseMode(thread, true, mode); }, entries);
}

QList<ChannelMenuEntry> ChannelListView::managerEntries(const Channel& channel) const {
    // The siblings and the place among them are the ones of the moment the menu opened.
    QList<Channel> siblings;
    // Channels without a category have equal empty ids, so they count as siblings of one another.
    for (const Channel& each : _controller.channels())
        if (each.categoryId == channel.categoryId)
            siblings.append(each);
    // With siblings A, B and C, B has index 1 and gets both moves, A at 0 gets down alone and C at
    // 2 gets up alone. An only child gets neither, and so does a channel not found among them,
    // whose index is -1.
    const int index = int(siblings.indexOf(channel));
    QList<ChannelMenuEntry> entries;
    entries.append({QStringLiteral("edit_name"), ChannelIcon::pencil, l10n::tr(QStringLiteral("edit_name")), false, false,
                    [this, channel] { _actions->editChannel(channel); }});
    entries.append({QStringLiteral("permissions"), ChannelIcon::shield, l10n::tr(QStringLiteral("permissions")), false,
                    false, [this, channel] { _actions->editPermissions(channel); }});
    if (index > 0)
        entries.append({QStringLiteral("move_up"), ChannelIcon::arrowUp, l10n::tr(QStringLiteral("move_up")), false, false,
                        [this, channel, siblings, index] { _actions->moveChannelUp(channel, siblings, index); }});
    if (index >= 0 && index < siblings.size() - 1)
        entries.append({QStringLiteral("move_down"), ChannelIcon::arrowDown, l10n::tr(QStringLiteral("move_down")), false,
                        false, [this, channel, siblings, index] { _actions->moveChannelDown(channel, siblings, index); }});
    entries.append({QStringLiteral("move_to_category"), ChannelIcon::folder, l10n::tr(QStringLiteral("move_to_category")),
                    false, false, [this, channel] { _actions->moveToCategory(channel); }});
    entries.append({QStringLiteral("delete_channel"), ChannelIcon::bin, l10n::tr(QStringLiteral("delete_channel")), true,
                    false, [this, channel] { _actions->deleteChannel(channel); }});
    return entries;
}

void ChannelListView::showCategoryMenu(const QString& categoryId, const QPoint& at) {
    const QList<Category>& categories = _controller.categories();
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [&](const Category& category) { return category.id == categoryId; });
    // Checked before a popup is made: a user without the right, or a category removed since the
    // row was drawn, gets no menu.
    if (!_controller.canManageChannels() || found == categories.end())
        return;
    // Copied because the iterator points into the controller's list, which may have been replaced
    // by the time an entry is clicked.
    const Category category = *found;
    const int index = int(found - categories.begin());
    QList<ChannelMenuEntry> entries;
    entries.append({QStringLiteral("edit_name"), ChannelIcon::pencil, l10n::tr(QStringLiteral("edit_name")), false, false,
                    [this, category] { _actions->editCategory(category); }});
    entries.append({QStringLiteral("create_channel"), ChannelIcon::plus, l10n::tr(QStringLiteral("create_channel")), false,
                    false, [this] { _actions->createChannel(); }});
    // The first category cannot go up and the last cannot go down: of three, index 0 lacks the
    // first entry and index 2 the second. The moves pass the index taken when the menu opened.
    if (index > 0)
        entries.append({QStringLiteral("move_up"), ChannelIcon::arrowUp, l10n::tr(QStringLiteral("move_up")), false, false,
                        [this, index] { _actions->moveCategoryUp(index); }});
    if (index < categories.size() - 1)
        entries.append({QStringLiteral("move_down"), ChannelIcon::arrowDown, l10n::tr(QStringLiteral("move_down")), false,
                        false, [this, index] { _actions->moveCategoryDown(index); }});
    entries.append({QStringLiteral("delete_category"), ChannelIcon::bin, l10n::tr(QStringLiteral("delete_category")), true,
                    false, [this, category] { _actions->deleteCategory(category); }});
    ChannelMenuPopup* menu = newMenu();
    menu->setContent(category.name, std::nullopt, {}, entries);
    menu->popupAt(at);
}

void ChannelListView::chooseMode(const Channel& channel, bool thread, NotificationMode mode) {
    // The state before the change is read here and passed by value, so the change is worked out
    // from what held at the moment of the choice, even if the read state moves on during the
    // request.
    const bool wasMuted = _services.readState.isChannelMuted(channel.id);
    const bool wasMentionsOnly = _services.readState.isChannelMentionsOnly(channel.id);
    spawn(changeMode(channel, thread, mode, wasMuted, wasMentionsOnly), this,
          QStringLiteral("changing a channel's notifications"));
}

// The channel is taken by value because the coroutine outlives the call, and refilling the menu
// discards the callback that held the caller's copy.
QCoro::Task<> ChannelListView::changeMode(Channel channel, bool thread, NotificationMode mode, bool wasMuted,
                                          bool wasMentionsOnly) {
    StillShown shown(this);
    const bool changed =
        co_await changeNotificationMode(_services.readState, channel.id, mode, wasMuted, wasMentionsOnly);
    if (!changed)
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
    // The view is asked about first, as _menu is one of its members. The menu itself may have been
    // closed during the wait, and then there is nothing to refill.
    if (!shown || !_menu)
        co_return;
    // The refill runs after a failure too, so the selector shows the mode the read state really
    // holds and not the one that was clicked.
    if (thread)
        fillThreadMenu(*_menu, channel);
    else
        fillChannelMenu(*_menu, channel);
}

QCoro::Task<> ChannelListView::markUnread(QString channelId) {
    StillShown shown(this);
    const bool marked = co_await _services.readState.markUnread(channelId);
    // A false result brings up the "nothing to mark" notice, and not once the column is gone.
    if (shown && !marked)
        showTransientNotice(l10n::tr(QStringLiteral("mark_unread_nothing")));
}

// Serves both thread entries: close picks the request, and pinning sends the opposite of the
// current state, so a pinned thread is sent false.
QCoro::Task<> ChannelListView::moderateThread(Channel thread, bool close) {
    StillShown shown(this);
    bool done = false;
    if (close)
        done = co_await _services.channels.closeThread(thread.id);
    else
        done = co_await _services.channels.pinThread(thread.id, !thread.isPinned);
    // The controller is reached through the view, so nothing below may run once the view has been
    // destroyed.
    if (!shown)
        co_return;
    if (!done) {
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    // The channels are loaded again so the column can show the thread's new state; after a failure
    // the list is left as it was. The task is tied to the controller, which outlives the view, so
    // the load can finish even if the column closes.
    spawn(_controller.load(), &_controller, QStringLiteral("loading channels"));
}

} // namespace belmiq
