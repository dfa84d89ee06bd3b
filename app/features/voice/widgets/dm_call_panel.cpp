/*
 * Shows a direct-message call as a line of the people still being rung above the call's room. Free
 * functions read the call's JSON record into ids, and dmCallRinging matches those ids against the
 * conversation's participants. The panel holds the resulting list, while its child row keeps no
 * copy and reads the list back from the panel on each paint. makeDmCallPanel ties this together:
 * it checks that the session is in this conversation's call, builds the room and recomputes the
 * list whenever the call service reports a change.
 */
#include "features/voice/widgets/dm_call_panel.h"

#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/voice_target.h"
#include "core/services/dm_call_service.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/home_voice_room.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

// The text form of a record's field, as the call service reads it (a number counts as text).
QString dmCallFieldText(const Json& object, const char* key) {
    // The key is checked first because indexing a const JSON object with a missing key is not
    // allowed.
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json& value = object[key];
    if (value.is_string())
        return jsonToQString(value);
    // A numeric id 42 becomes the text "42", so it compares equal to an id held as a string.
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return {};
}

// Gathers the user ids of the members that pass the test, in the record's order. A record without
// a members array gives an empty list. The test only ever sees JSON objects, so it may look up
// keys without checking the type itself.
QStringList dmCallMembersWhere(const Json& call, const std::function<bool(const Json&)>& test) {
    QStringList ids;
    if (!call.is_object() || !call.contains("members") || !call["members"].is_array())
        return ids;
    for (const Json& member : call["members"])
        if (member.is_object() && test(member))
            ids << dmCallFieldText(member, "user_id");
    return ids;
}

// The ringing line: the small avatars and the names.
class DmCallRingingRow : public QWidget {
public:
    // The panel is both parent and data source, so Qt deletes the row no later than the panel it
    // points to.
    explicit DmCallRingingRow(DmCallPanel* panel)
        : QWidget(panel)
        , _panel(panel) {
        setObjectName(QStringLiteral("dm_call_ringing"));
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QList<Participant>& ringing = _panel->ringing();
        const int avatars = std::min<int>(int(ringing.size()), DmCallPanel::kRingingAvatars);
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        const QString text = _panel->callingText();
        // The specs are built before anything is drawn, because centring the line needs its total
        // width first.
        QList<UserAvatarSpec> specs;
        double avatarsWidth = 0;
        for (int i = 0; i < avatars; ++i) {
            specs << ringingAvatar(ringing[i]);
            avatarsWidth += stepOf(specs.last());
        }
        // The text gets its natural width, or what is left after the avatars, the gap of 8 and 24
        // of side margin. In a row 400 wide with two plain avatars of 22 each, the limit is 400 -
        // 24 - 44 - 8 = 324; the total is then 376 and drawing starts at x = 12.
        const int textWidth =
            std::min(p.fontMetrics().horizontalAdvance(text) + 2, width() - 24 - int(avatarsWidth) - 8);
        const double total = avatarsWidth + (avatars ? 8 : 0) + textWidth;
        double x = (width() - total) / 2.0;
        for (const UserAvatarSpec& spec : specs) {
            // A held weapon takes its room before the circle, so that it never covers the one before.
            const double lead = std::ceil(UserAvatar::reachOf(spec).left);
            UserAvatar::paint(p, QPointF(x + lead, height() / 2.0 - spec.radius), spec,
                              ImageStore::instance());
            // Must advance by the same width that was summed above, or the line would drift off
            // centre.
            x += stepOf(spec);
        }
        if (avatars)
            x += 8;
        p.setPen(AppColors::textBright());
        p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, textWidth));
    }

private:
    // A ringing member's small avatar, wearing what the app-wide user cache knows they wear.
    static UserAvatarSpec ringingAvatar(const Participant& member) {
        UserAvatarSpec spec;
        spec.name = dmCallNameOf(member);
        spec.radius = 10;
        spec.avatarUrl = member.avatarUrl;
        const std::optional<User> cached = CacheManager::instance().users.get(member.userId);
        // A member the cache doesn't hold is dressed with no hat id.
        UserAvatar::dress(spec, member.userId, cached ? cached->wornHatId : std::nullopt);
        return spec;
    }
    // The width an avatar takes in the line: its circle, what its weapon holds out and 2 apart.
    static double stepOf(const UserAvatarSpec& spec) {
        // Each side is rounded up on its own. With a radius of 10 and a reach of 3.2 to the left
        // only, the step is 4 + 20 + 0 + 2 = 26.
        const CosmeticReach reach = UserAvatar::reachOf(spec);
        return std::ceil(reach.left) + 2 * spec.radius + std::ceil(reach.right) + 2;
    }

    DmCallPanel* _panel;
};

} // namespace

QStringList dmCallRingingIds(const Json& call) {
    return dmCallMembersWhere(call, [](const Json& m) { return dmCallFieldText(m, "state") == u"ringing"; });
}

// Only a real boolean true counts; a missing flag, a number or a string means not in the room.
QStringList dmCallInRoomIds(const Json& call) {
    return dmCallMembersWhere(call, [](const Json& m) {
        return m.contains("in_room") && m["in_room"].is_boolean() && m["in_room"].get<bool>();
    });
}

QString dmCallNameOf(const Participant& participant) {
    return participant.displayName && !participant.displayName->isEmpty() ? *participant.displayName
                                                                          : participant.username;
}

// Lists who is still being rung, leaving out the user. The result follows the order of the
// conversation's participants, and a rung id that matches no participant is dropped.
QList<Participant> dmCallRinging(const Conversation& conversation, const std::optional<Json>& call,
                                 const std::optional<QString>& userId) {
    QList<Participant> ringing;
    if (!call)
        return ringing;
    const QString own = userId.value_or(QString());
    const QStringList inRoom = dmCallInRoomIds(*call);
    // The user's own presence doesn't end the ringing line, but anyone else's does. With own id 7,
    // a room of 7 keeps the line, while a room of 7 and 9 empties it even if others still ring.
    if (std::any_of(inRoom.begin(), inRoom.end(), [&](const QString& id) { return id != own; }))
        return ringing;
    const QStringList rung = dmCallRingingIds(*call);
    for (const Participant& participant : conversation.participants)
        if (participant.userId != own && rung.contains(participant.userId))
            ringing << participant;
    return ringing;
}

DmCallPanel::DmCallPanel(QList<Participant> ringing, QWidget* room, QWidget* parent)
    : QWidget(parent)
    , _ringingRow(new DmCallRingingRow(this))
    , _room(room) {
    setObjectName(QStringLiteral("dm_call_panel"));
    auto* layout = new QVBoxLayout(this);
    // The bottom margin of 1 keeps the children off the pixel row where paintEvent draws the
    // divider.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addWidget(_ringingRow);
    // Adding the room to the layout makes it a child of the panel, which then deletes it. The
    // stretch of 1 gives it all the height the fixed row doesn't take.
    layout->addWidget(room, 1);
    setRinging(std::move(ringing));
}

void DmCallPanel::setRinging(QList<Participant> ringing) {
    _ringing = std::move(ringing);
    // A hidden row takes no space in the layout, so the room grows into its 40 pixels when nobody
    // rings.
    _ringingRow->setVisible(!_ringing.isEmpty());
    // Needed when the names change but the row stays visible, since setVisible alone then repaints
    // nothing.
    _ringingRow->update();
}

// Names everyone who rings, even those beyond the avatar limit; the row shortens the text if it
// doesn't fit.
QString DmCallPanel::callingText() const {
    if (_ringing.isEmpty())
        return {};
    QStringList names;
    for (const Participant& participant : _ringing)
        names << dmCallNameOf(participant);
    return l10n::trArgs(QStringLiteral("dm_call_calling_name"),
                        {{QStringLiteral("name"), names.join(QStringLiteral(", "))}});
}

void DmCallPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::cardBackground());
    p.fillRect(QRect(0, height() - 1, width(), 1), AppColors::divider());
}

// Returns null unless the session targets this conversation's call and is connected, joining or
// reconnecting. The new panel has no parent, so the caller must place it in a widget or delete it.
QWidget* makeDmCallPanel(VoiceSession& session, DmCallService& calls, const Conversation& conversation,
                         const QString& title, const std::optional<QString>& currentUserId,
                         std::function<void()> onStartCall) {
    // The cast also gives null when there is no target or it is of another kind, so one check
    // covers these cases.
    const auto* target = dynamic_cast<const DmCallTarget*>(session.target().get());
    if (!target || target->conversationId() != conversation.id ||
        !(session.isConnected() || session.isJoining() || session.isReconnecting()))
        return nullptr;
    DmCallRoomSources sources;
    sources.conversationId = conversation.id;
    sources.title = title;
    for (const Participant& participant : conversation.participants) {
        if (participant.avatarUrl && !participant.avatarUrl->isEmpty())
            sources.avatarUrls.insert(participant.userId, *participant.avatarUrl);
        sources.displayNames.insert(participant.userId, dmCallNameOf(participant));
    }
    sources.currentUserId = currentUserId;
    sources.onStartCall = std::move(onStartCall);
    auto* panel = new DmCallPanel(dmCallRinging(conversation, calls.callIn(conversation.id), currentUserId),
                                  makeDmCallRoom(session, sources));
    // The panel is the connection's context object, so the connection ends with it and the
    // captured pointer is never used after deletion. The conversation is captured by copy: later
    // updates reread the call but match it against the participants known when the panel was made.
    QObject::connect(
        &calls, &DmCallService::callsChanged, panel, [panel, &calls, conversation, currentUserId] {
            panel->setRinging(dmCallRinging(conversation, calls.callIn(conversation.id), currentUserId));
        });
    return panel;
}

} // namespace belmiq
