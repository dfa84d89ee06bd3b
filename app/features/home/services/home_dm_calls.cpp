/*
 * Keeps the ringtone, the incoming-call card and the call panel of the open conversation in step
 * with the call service and the voice session. Each callsChanged runs refresh, which derives all
 * of them anew from the current calls instead of tracking single events. _ringingCallId names the
 * call being announced, and _ringingConversation fills in its names once fetched, so a call can
 * ring before the caller's name is known. Accepting, starting and opening a call from a push all
 * work through startCall, which ends in another refresh.
 */
#include "features/home/services/home_dm_calls.h"

#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/livekit/voice_target.h"
#include "core/services/dm_call_service.h"
#include "core/services/dm_service.h"
#include "core/sound/call_ringtone.h"
#include "core/sound/sound_notification_service.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/direct_messages/widgets/dm_call_area.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/direct_messages/widgets/incoming_call_card.h"
#include "features/home/models/home_state.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/dm_call_panel.h"

#include <QEvent>
#include <QWidget>

namespace belmiq {

namespace {

QString participantName(const Participant& participant) {
    return participant.displayName && !participant.displayName->isEmpty() ? *participant.displayName
                                                                           : participant.username;
}

// value() with a default works on JSON objects only, hence the check. A missing key and a
// non-object both give an empty string.
QString callText(const Json& call, const char* key) {
    return call.is_object() ? jsonToQString(call.value(key, Json(""))) : QString();
}

bool someoneRings(const Json& call) {
    for (const Json& member : call.value("members", Json::array()))
        if (member.is_object() && member.value("state", Json("")) == Json("ringing"))
            return true;
    return false;
}

// The user's own entry does not count: with only u1 in the room and me as u1 the answer is false,
// and once u2 is in the room too it is true.
bool anotherInRoom(const Json& call, const std::optional<QString>& me) {
    for (const Json& member : call.value("members", Json::array()))
        if (member.is_object() && member.value("in_room", Json(false)) == Json(true) &&
            callText(member, "user_id") != me.value_or(QString()))
            return true;
    return false;
}

} // namespace

// A group's own name wins if it is not empty. Otherwise the other participants are listed: me, A
// and B give "A, B".
QString dmConversationTitle(const Conversation& conversation, const std::optional<QString>& userId) {
    if (conversation.isGroup && conversation.name && !conversation.name->isEmpty())
        return *conversation.name;
    QStringList names;
    for (const Participant& participant : conversation.participants)
        if (participant.userId != userId.value_or(QString()))
            names << participantName(participant);
    return names.join(QStringLiteral(", "));
}

HomeDmCalls::HomeDmCalls(HomeState& state, VoiceSession* session, DmCallService& calls, DMService& dms,
                         QWidget* home, Hooks hooks)
    : QObject(home)
    , _state(state)
    , _session(session)
    , _calls(calls)
    , _dms(dms)
    , _home(home)
    , _hooks(std::move(hooks)) {
    connect(&_calls, &DmCallService::callsChanged, this, &HomeDmCalls::refresh);
    // The card is placed by hand and not by a layout, so the resizes of home are watched to place
    // it again.
    _home->installEventFilter(this);
}

HomeDmCalls::~HomeDmCalls() {
    // The ringtone is a shared instance that outlives this object and would otherwise play on.
    CallRingtone::instance().stop();
}

IncomingCallCard* HomeDmCalls::card() const {
    return _card.data();
}

std::optional<QString> HomeDmCalls::me() const {
    return TokenManager::instance().currentUserId();
}

// Joining and reconnecting count as being in the call. A session without a target, or with a
// target of another kind, fails the cast and gives nullopt.
std::optional<QString> HomeDmCalls::callConversationOfSession() const {
    if (!_session)
        return std::nullopt;
    const auto* target = dynamic_cast<const DmCallTarget*>(_session->target().get());
    if (!target || !(_session->isConnected() || _session->isJoining() || _session->isReconnecting()))
        return std::nullopt;
    return target->conversationId();
}

// followIncoming has to run before updateTone and updateCard, because both read the _ringingCallId
// it sets.
void HomeDmCalls::refresh() {
    leaveEndedCall();
    followIncoming();
    updateTone();
    updateCard();
    updateView();
}

// A call the server ended while the session is live in it is left; one still connecting or
// reconnecting is left once it is live again.
void HomeDmCalls::leaveEndedCall() {
    if (!_session)
        return;
    const auto* target = dynamic_cast<const DmCallTarget*>(_session->target().get());
    if (!target || !_session->isConnected() || _session->isJoining() || _session->isReconnecting() ||
        _calls.callIn(target->conversationId())) {
        _endedNoticeShown = false;
        return;
    }
    // The calls can change again while leaving is still under way. The flag limits this to one
    // leave and one notice, and is reset as soon as the state no longer matches an ended call.
    if (_endedNoticeShown)
        return;
    _endedNoticeShown = true;
    spawn(_session->leaveVoice(), this, QStringLiteral("leaving an ended call"));
    showTransientNotice(l10n::tr(QStringLiteral("dm_call_ended")));
}

void HomeDmCalls::followIncoming() {
    const std::optional<Json> incoming = _calls.incoming(me());
    // A call the user is already in (or joining) is not announced.
    const bool announce = incoming && callText(*incoming, "conversation_id") != callConversationOfSession();
    if (!announce) {
        _ringingCallId.reset();
        _ringingConversation.reset();
        return;
    }
    const QString id = callText(*incoming, "id");
    // refresh runs on every change of the calls, so a call already announced must not be fetched
    // again. A new id clears the old conversation first, so the card cannot show the previous
    // caller's name.
    if (_ringingCallId == id)
        return;
    _ringingCallId = id;
    _ringingConversation.reset();
    spawn(fetchRingingConversation(id, callText(*incoming, "conversation_id")), this,
          QStringLiteral("fetching a calling conversation"));
}

QCoro::Task<> HomeDmCalls::fetchRingingConversation(QString callId, QString conversationId) {
    StillShown shown(this);
    QCoro::Task<std::optional<Conversation>> fetching = _dms.getConversation(conversationId);
    const std::optional<Conversation> conversation = co_await std::move(fetching);
    // A late answer for an older call is dropped.
    if (!shown || _ringingCallId != callId)
        co_return;
    _ringingConversation = conversation;
    // Only the card depends on the conversation; the tone has been playing since the call was
    // announced.
    updateCard();
}

// An incoming call goes before the ringback of the user's own call, and while notifications are
// muted as busy it is silent but keeps its card.
void HomeDmCalls::updateTone() {
    CallRingtone& tone = CallRingtone::instance();
    if (_ringingCallId && _calls.incoming(me())) {
        if (SoundNotificationService::instance().busyMuted())
            tone.stop();
        else
            spawn(tone.start(CallTone::ring), this, QStringLiteral("ringing"));
        return;
    }
    const std::optional<QString> conversation = callConversationOfSession();
    const std::optional<Json> call = conversation ? _calls.callIn(*conversation) : std::nullopt;
    // The ringback plays while the user is connected, someone is still being rung and nobody else
    // is in the room. In a group it stops when the first other member joins, even if a third is
    // still ringing.
    if (call && _session->isConnected() && someoneRings(*call) && !anotherInRoom(*call, me()))
        spawn(tone.start(CallTone::ringback), this, QStringLiteral("ringing back"));
    else
        tone.stop();
}

void HomeDmCalls::updateCard() {
    const std::optional<Json> incoming = _ringingCallId ? _calls.incoming(me()) : std::nullopt;
    if (!incoming) {
        // Deleted later and not at once, because declining calls this from the card's own button
        // callback and the card must outlive that handler.
        if (_card)
            _card->deleteLater();
        _card = nullptr;
        _cardFor.clear();
        return;
    }
    IncomingCallCard::Params params;
    const QString starter = callText(*incoming, "started_by");
    if (_ringingConversation) {
        for (const Participant& participant : _ringingConversation->participants)
            if (participant.userId == starter) {
                params.name = participantName(participant);
                params.avatarUrl = participant.avatarUrl;
            }
        if (_ringingConversation->isGroup)
            params.subtitle = dmConversationTitle(*_ringingConversation, me());
    }
    // The text stands for what the card shows. Call 7 begins as "7", two line breaks and no names;
    // when the name A arrives the text differs and the card is rebuilt. A refresh that changes
    // none of it keeps the card the user may be about to click.
    const QString shows = *_ringingCallId + u'\n' + params.name + u'\n' + params.subtitle.value_or(QString());
    if (_card && _cardFor == shows)
        return;
    if (_card)
        _card->deleteLater();
    params.onAccept = [this] { acceptIncoming(false); };
    params.onAcceptVideo = [this] { acceptIncoming(true); };
    params.onDecline = [this] { declineIncoming(); };
    _card = new IncomingCallCard(std::move(params), _home);
    _cardFor = shows;
    placeCard();
    _card->show();
    _card->raise();
}

void HomeDmCalls::placeCard() {
    if (!_card)
        return;
    // Leaves 16 pixels on each side when home is narrow: a width of 300 gives a card of 268 at x
    // 16, unless kMaxWidth is smaller.
    const int width = std::min(IncomingCallCard::kMaxWidth, _home->width() - 32);
    _card->resize(width, _card->sizeHint().height());
    _card->move((_home->width() - width) / 2, 24);
}

bool HomeDmCalls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _home && event->type() == QEvent::Resize)
        placeCard();
    // The resize is only observed; the base implementation returns false, so home still handles
    // it.
    return QObject::eventFilter(watched, event);
}

void HomeDmCalls::updateView() {
    DmView* view = _hooks.currentView ? _hooks.currentView() : nullptr;
    if (!view)
        return;
    const std::optional<Conversation>& selected = _state.data().selectedDm;
    const QString id = view->conversationId();
    QWidget* panel = nullptr;
    // The session's call, the view and the selected conversation must all have the same id.
    // Otherwise the view gets a null panel, as when the user reads one conversation while in a
    // call in another.
    if (_session && callConversationOfSession() == id && selected && selected->id == id) {
        // The panel follows the session and the calls by itself: one is made per call.
        panel = view->callArea().panel();
        if (!panel)
            panel = makeDmCallPanel(
                *_session, _calls, *selected, dmConversationTitle(*selected, me()), me(),
                [this, conversation = *selected] {
                    // The conversation is captured by copy, because selected refers into the state
                    // and may hold something else by the time the panel calls back.
                    spawn(startCall(conversation, false), this, QStringLiteral("starting a call"));
                });
    }
    view->setCallState(_calls.enabled(), _calls.callIn(id), panel);
}

void HomeDmCalls::acceptIncoming(bool video) {
    spawn(accept(video), this, QStringLiteral("accepting a call"));
}

// The conversation is fetched here if the user accepts before the announcing fetch has answered.
// If it cannot be had, the method returns before touching the ringing state, so the call stays
// announced.
QCoro::Task<> HomeDmCalls::accept(bool video) {
    StillShown shown(this);
    const std::optional<Json> incoming = _calls.incoming(me());
    if (!incoming)
        co_return;
    std::optional<Conversation> conversation = _ringingConversation;
    if (!conversation) {
        QCoro::Task<std::optional<Conversation>> fetching =
            _dms.getConversation(callText(*incoming, "conversation_id"));
        conversation = co_await std::move(fetching);
    }
    if (!shown || !conversation)
        co_return;
    // The ringing state is cleared before the join starts, so the card and the tone do not last
    // through the connecting. It also makes a pending fetchRingingConversation drop its answer.
    _ringingCallId.reset();
    _ringingConversation.reset();
    updateCard();
    CallRingtone::instance().stop();
    if (_hooks.openConversation)
        _hooks.openConversation(*conversation);
    QCoro::Task<> starting = startCall(*conversation, video);
    co_await std::move(starting);
}

void HomeDmCalls::declineIncoming() {
    const std::optional<Json> incoming = _calls.incoming(me());
    if (!incoming)
        return;
    spawn(_calls.decline(callText(*incoming, "conversation_id")), this, QStringLiteral("declining a call"));
    // Cleared without waiting for the decline to be answered; updateCard and updateTone then find
    // no ringing call and take the card and the tone away at once.
    _ringingCallId.reset();
    _ringingConversation.reset();
    updateCard();
    updateTone();
}

QCoro::Task<> HomeDmCalls::openCallFromPush(QString conversationId, bool accept) {
    if (conversationId.isEmpty())
        co_return;
    StillShown shown(this);
    QCoro::Task<std::optional<Conversation>> fetching = _dms.getConversation(conversationId);
    const std::optional<Conversation> conversation = co_await std::move(fetching);
    if (!shown || !conversation)
        co_return;
    if (_hooks.openConversation)
        _hooks.openConversation(*conversation);
    // Without accepting, the ringing call shows once the state is fresh.
    QCoro::Task<> next = accept ? startCall(*conversation, false) : _calls.refresh();
    co_await std::move(next);
}

// The conversation is taken by value, since it is still needed after the waits, when the caller's
// object may be gone. A request made while the session is joining is dropped.
QCoro::Task<> HomeDmCalls::startCall(Conversation conversation, bool video) {
    if (!_session || _session->isJoining())
        co_return;
    StillShown shown(this);
    auto target = std::make_shared<DmCallTarget>(conversation.id, dmConversationTitle(conversation, me()), _calls);
    const std::optional<QString> avatar = _hooks.ownAvatarUrl ? _hooks.ownAvatarUrl() : std::nullopt;
    QCoro::Task<> joining = _session->connectToVoiceTarget(std::move(target), avatar);
    co_await std::move(joining);
    // The session may have failed to connect or moved to another target during the wait. For
    // conversation 42 the key must be "dm:42"; otherwise the camera and the refresh are left
    // alone.
    if (!shown || !_session->isConnected() || _session->target()->key() != QStringLiteral("dm:") + conversation.id)
        co_return;
    // toggleCamera flips the state, so it is called only while the camera is off; a camera already
    // on would be switched off.
    if (video && !_session->cameraEnabled() && _session->canUseCamera()) {
        QCoro::Task<> camera = _session->toggleCamera();
        co_await std::move(camera);
        if (!shown)
            co_return;
    }
    // Brings in the panel and the ringback for the new connection without waiting for the next
    // callsChanged.
    refresh();
}

} // namespace belmiq
