/*
 * Shows the friends who can be asked into a voice channel and sends the chosen ones a link by
 * direct message. What is on screen is derived from the friend store and from the dialog's own
 * state: the search text, the ids being sent, the ids done, and the last error. The coroutine
 * invite changes that state and calls rebuild after each change, which makes the rows anew. A
 * press on a row's button leads through invite to the invite code, then the conversation, then the
 * message. Each wait may outlast the dialog, so invite tests that it is still shown before it
 * touches a member again.
 */
#include "features/channels/widgets/voice_invite_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/user_status.h"
#include "core/services/dm_service.h"
#include "core/services/friend_store.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "shared/avatar/avatar_icon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// A friend without a profile counts as offline.
QString statusOf(const Friend& row) {
    return row.friendProfile ? getActualUserStatus(row.friendProfile->toJson()) : QStringLiteral("offline");
}

// The display name is preferred, then the username. The result is empty when there is neither, and
// the caller chooses what to show for that.
QString nameOf(const Friend& row) {
    if (row.friendProfile) {
        const FriendProfile& profile = *row.friendProfile;
        if (profile.displayName && !profile.displayName->isEmpty())
            return *profile.displayName;
        if (!profile.username.isEmpty())
            return profile.username;
    }
    return QString();
}

} // namespace

// Every status other than "offline" goes into the first group. Within a group the last-seen values
// are compared as text, so newest first relies on a format whose text order is also its time
// order. A friend without a profile has an empty value and sorts to the end of the offline group,
// and equal entries keep the order they came in.
QList<Friend> voiceInviteOrder(QList<Friend> friends) {
    std::stable_sort(friends.begin(), friends.end(), [](const Friend& a, const Friend& b) {
        const bool aOnline = statusOf(a) != u"offline";
        const bool bOnline = statusOf(b) != u"offline";
        if (aOnline != bOnline)
            return aOnline;
        const QString aSeen = a.friendProfile ? a.friendProfile->lastSeen : QString();
        const QString bSeen = b.friendProfile ? b.friendProfile->lastSeen : QString();
        return aSeen > bSeen;
    });
    return friends;
}

QString voiceInviteBody(const Server& server, const Channel& channel, const QString& code) {
    QUrl link(buildJoinLink(server.slug));
    QUrlQuery query;
    // The values are percent-encoded before they are added because QUrlQuery takes a bare & as the
    // start of the next item. A channel named "R&B" becomes channel_name=R%26B and stays one
    // value.
    query.addQueryItem(QStringLiteral("code"), QString::fromUtf8(QUrl::toPercentEncoding(code)));
    query.addQueryItem(QStringLiteral("channel"), QString::fromUtf8(QUrl::toPercentEncoding(channel.id)));
    query.addQueryItem(QStringLiteral("channel_name"), QString::fromUtf8(QUrl::toPercentEncoding(channel.name)));
    // This replaces any query the join link already has, so everything the link must carry in its
    // query is added above.
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

VoiceInviteDialog::VoiceInviteDialog(Server server, Channel channel, FriendStore& friends, ServerService& servers,
                                     DMService& dms, QWidget* parent)
    : QDialog(parent)
    , _server(std::move(server))
    , _channel(std::move(channel))
    , _friends(friends)
    , _servers(servers)
    , _dms(dms)
    , _body(new QStackedWidget(this))
    , _search(new QLineEdit(this))
    , _list(new QWidget)
    , _rows(new QVBoxLayout(_list))
    , _errorLine(new QLabel(this)) {
    setObjectName(QStringLiteral("voice_invite_dialog"));
    setWindowTitle(l10n::trArgs(QStringLiteral("people_voice_invite_title"),
                                {{QStringLiteral("channel"), _channel.name}}));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* loading = new QLabel(QStringLiteral("…"), _body);
    loading->setObjectName(QStringLiteral("voice_invite_loading"));
    loading->setAlignment(Qt::AlignCenter);
    loading->setFixedHeight(140);
    // The order of the two addWidget calls on _body is fixed: rebuild selects the loading page as
    // index 0 and the content as index 1.
    _body->addWidget(loading);
    auto* content = new QWidget(_body);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    auto* lead = new QLabel(l10n::tr(QStringLiteral("people_voice_invite_lead")), content);
    lead->setWordWrap(true);
    contentColumn->addWidget(lead);
    _search->setObjectName(QStringLiteral("voice_invite_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _query = text;
        rebuild();
    });
    contentColumn->addWidget(_search);
    auto* scroll = new QScrollArea(content);
    scroll->setFixedHeight(260);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setAlignment(Qt::AlignTop);
    // _list was created without a parent; from here on the scroll area owns it, together with its
    // layout and rows.
    scroll->setWidget(_list);
    contentColumn->addWidget(scroll);
    _errorLine->setObjectName(QStringLiteral("voice_invite_error"));
    _errorLine->setWordWrap(true);
    contentColumn->addWidget(_errorLine);
    _body->addWidget(content);
    column->addWidget(_body);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(l10n::tr(QStringLiteral("close")), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("voice_invite_close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // Connected before the refresh starts, so no change it brings is missed. The rebuild in
    // between shows at once what the store already holds, or the loading page if it has not loaded
    // yet.
    connect(&_friends, &FriendStore::changed, this, &VoiceInviteDialog::rebuild);
    rebuild();
    spawn(_friends.refresh(), this, QStringLiteral("loading friends"));
}

void VoiceInviteDialog::open(QWidget* parent, const Server& server, const Channel& channel) {
    auto* dialog = new VoiceInviteDialog(server, channel, FriendStore::instance(), ServerService::instance(),
                                         DMService::instance(), parent);
    // The dialog is shown without blocking and nobody keeps a pointer to it, so closing it is what
    // frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

QString VoiceInviteDialog::errorText() const {
    return _error.value_or(QString());
}

// Brings the whole dialog in line with the present state; call it after any change to _query,
// _error, _sending or _sent. While the friends are not loaded it only selects the loading page and
// returns without emitting changed.
void VoiceInviteDialog::rebuild() {
    if (!_friends.isLoaded()) {
        _body->setCurrentIndex(0);
        return;
    }
    _body->setCurrentIndex(1);
    const QList<Friend> friends = voiceInviteOrder(_friends.friends());
    // The count is that of all friends and not of the matches, so the field does not vanish while
    // a search narrows the list. Six friends hide it and seven show it.
    _search->setVisible(friends.size() >= kSearchFrom);
    const QString needle = _query.trimmed().toLower();
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int shown = 0;
    for (const Friend& row : friends) {
        // The search looks for the text anywhere in the name, without regard to case or outer
        // spaces: " Ab " finds "Crab". A friend with no name at all is listed only while the
        // search is empty.
        if (!needle.isEmpty() && !nameOf(row).toLower().contains(needle))
            continue;
        _rows->addWidget(rowOf(row));
        ++shown;
    }
    if (shown == 0) {
        // An empty list has two causes that read differently: there are no friends, or none of
        // them matches the search.
        auto* none = new QLabel(l10n::tr(friends.isEmpty() ? QStringLiteral("no_friends") : QStringLiteral("no_results")));
        none->setObjectName(QStringLiteral("voice_invite_empty"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        _rows->addWidget(none);
    }
    _errorLine->setVisible(_error.has_value());
    _errorLine->setText(errorText());
    _errorLine->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::pick(0xFFFF8A80, 0xFFB71C1C).name()));
    emit changed();
}

// The end of the row has three states: a mark once the invite was sent, a disabled button while it
// is under way, and otherwise a button that can be pressed. The widget has no parent until rebuild
// adds it to the layout.
QWidget* VoiceInviteDialog::rowOf(const Friend& row) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("voice_invite_row_") + row.friendId);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(4, 4, 4, 4);
    QString name = nameOf(row);
    if (name.isEmpty())
        name = l10n::tr(QStringLiteral("unknown"));
    UserAvatarSpec avatar;
    avatar.name = name;
    avatar.radius = 8;
    avatar.status = statusOf(row);
    if (row.friendProfile)
        avatar.avatarUrl = row.friendProfile->avatarUrl;
    // A friend record names no hat; the weapon comes from what the profiles told.
    UserAvatar::dress(avatar, row.friendId, std::nullopt);
    line->addWidget(new AvatarIcon(avatar, widget));
    auto* label = new QLabel(name, widget);
    label->setObjectName(QStringLiteral("voice_invite_name"));
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    line->addWidget(label, 1);
    // Copied for the button's handler, which can run long after the friend record passed in here
    // is gone.
    const QString id = row.friendId;
    if (_sent.contains(id)) {
        auto* done = new QLabel(QStringLiteral("✓ ") + l10n::tr(QStringLiteral("invite_sent")), widget);
        done->setObjectName(QStringLiteral("voice_invite_sent"));
        done->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::success().name()));
        line->addWidget(done);
    } else {
        auto* send = new QPushButton(l10n::tr(QStringLiteral("people_voice_invite_send")), widget);
        send->setObjectName(QStringLiteral("voice_invite_send"));
        send->setCursor(Qt::PointingHandCursor);
        send->setEnabled(!_sending.contains(id));
        connect(send, &QPushButton::clicked, this,
                [this, id] { spawn(invite(id), this, QStringLiteral("inviting a friend to voice")); });
        line->addWidget(send);
    }
    return widget;
}

// Adds the friend to _sending, and takes the id out again on every path where the dialog is still
// shown. After a failure the button can be pressed again; after a success the id moves to _sent.
// The id is taken by value because it must last across the waits.
QCoro::Task<> VoiceInviteDialog::invite(QString friendId) {
    // A second call for a friend who is being invited or was already invited does nothing, so the
    // message is not sent twice.
    if (_sending.contains(friendId) || _sent.contains(friendId))
        co_return;
    StillShown shown(this);
    _sending.insert(friendId);
    // The error of an earlier attempt is cleared, and the rebuild disables this friend's button
    // before the first wait.
    _error.reset();
    rebuild();
    // A code already obtained is used again for the next friend. A failed attempt stores none, so
    // the next press asks the server again.
    if (!_inviteCode) {
        const std::optional<QString> apiUrl =
            _server.apiUrl.isEmpty() ? std::nullopt : std::optional<QString>(_server.apiUrl);
        QCoro::Task<std::optional<Json>> creating = _servers.createInvite(apiUrl);
        const std::optional<Json> answer = co_await std::move(creating);
        if (!shown)
            co_return;
        // No answer, an answer that is not an object and one without a code all give an empty
        // text, which is handled as one failure below.
        const QString code = answer && answer->is_object() ? jsonTextForm(answer->value("code", Json(""))) : QString();
        if (code.isEmpty()) {
            _sending.remove(friendId);
            _error = l10n::tr(QStringLiteral("people_voice_invite_no_code"));
            rebuild();
            co_return;
        }
        _inviteCode = code;
    }
    const QString code = *_inviteCode;
    QCoro::Task<std::optional<Conversation>> opening = _dms.getOrCreateConversation(friendId);
    const std::optional<Conversation> conversation = co_await std::move(opening);
    if (!shown)
        co_return;
    // The invite code stays stored here, so a new attempt goes straight to opening the
    // conversation.
    if (!conversation) {
        _sending.remove(friendId);
        _error = l10n::tr(QStringLiteral("people_voice_invite_failed"));
        rebuild();
        co_return;
    }
    // A client message id lets the invite be sealed where the conversation is encrypted.
    DmSendOptions options;
    options.clientMsgId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QCoro::Task<SendOutcome> sending =
        _dms.sendMessage(voiceInviteBody(_server, _channel, code), conversation->id, friendId, options);
    const SendOutcome outcome = co_await std::move(sending);
    if (!shown)
        co_return;
    _sending.remove(friendId);
    // Only an outcome that carries a message counts as sent.
    if (outcome.message)
        _sent.insert(friendId);
    else
        _error = l10n::tr(QStringLiteral("people_voice_invite_failed"));
    rebuild();
}

} // namespace belmiq
