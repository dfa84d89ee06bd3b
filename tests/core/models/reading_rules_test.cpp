// The record reading rules, one table per rule across the records.
#include "core/models/attachment_ref.h"
#include "core/models/billing.h"
#include "core/models/bot_command.h"
#include "core/models/channel.h"
#include "core/models/chat_message.h"
#include "core/models/conversation.h"
#include "core/models/custom_emoji.h"
#include "core/models/discovery_facets.h"
#include "core/models/dm_message.h"
#include "core/models/friend.h"
#include "core/models/hosting.h"
#include "core/models/interaction.h"
#include "core/models/member.h"
#include "core/models/person.h"
#include "core/models/poll.h"
#include "core/models/reaction.h"
#include "core/models/rewards.h"
#include "core/models/record_reading.h"
#include "core/models/rivovur_server_info.h"
#include "core/models/server.h"
#include "core/models/user.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace belmiq;
using belmiq::testing::json;
using belmiq::testing::shown;

namespace {

// One member of one record after reading, as text.
struct FieldCase {
    // Goes into the failure trace, which is the only way to tell the rows apart, as they all share
    // the same two expectations.
    const char* name;
    // Receives the whole object, not the single value, so the member passes through the record's
    // real fromJson and is then turned into text.
    std::function<QString(const Json&)> read;
    // Must be spelled exactly as fromJson looks it up. The test builds the null case from it, and
    // a misspelt key would leave the real one missing, so the row would pass without ever trying
    // null. It can differ from the member's name: Member.profile comes from profiles and
    // DmMessage.encState from _enc_state.
    const char* key;      // the JSON key the member comes from
    const char* expected; // the default
};

// Uses the JSON spellings, so expected values in the tables can be written as plain true or false.
QString flag(bool value) {
    return value ? "true" : "false";
}
QString number(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("<none>");
}

// Every row is read twice, once with the key missing and once with it set to null, and both reads
// must give the same default. Not all defaults are zero, empty or absent: Channel.isPinned is
// true, AttachmentRef.alg is 1 and RivovurServerInfo.registrationMode is invite. Readers that end
// in has_value() or size() check only that a nested record or list is absent or empty. A new
// member belongs here only if null and missing mean the same for it.
const FieldCase defaultCases[] = {
    {"User.username", [](const Json& j) { return User::fromJson(j).username; }, "username", ""},
    {"User.status", [](const Json& j) { return User::fromJson(j).status; }, "status", "offline"},
    {"User.displayName", [](const Json& j) { return shown(User::fromJson(j).displayName); }, "display_name", "<none>"},
    {"User.isGuest", [](const Json& j) { return flag(User::fromJson(j).isGuest); }, "is_guest", "false"},
    {"Server.memberCount", [](const Json& j) { return QString::number(Server::fromJson(j).memberCount); },
     "member_count", "0"},
    {"Server.tags", [](const Json& j) { return Server::fromJson(j).tags.join(","); }, "tags", ""},
    {"Server.onlineCount", [](const Json& j) { return number(Server::fromJson(j).onlineCount); }, "online_count",
     "<none>"},
    {"Server.isPublicEffective",
     [](const Json& j) {
         const auto value = Server::fromJson(j).isPublicEffective;
         return value ? flag(*value) : QStringLiteral("<none>");
     },
     "is_public_effective", "<none>"},
    {"Category.position", [](const Json& j) { return QString::number(Category::fromJson(j).position); }, "position",
     "0"},
    {"Invite.maxUses", [](const Json& j) { return number(Invite::fromJson(j).maxUses); }, "max_uses", "<none>"},
    {"Ban.reason", [](const Json& j) { return shown(Ban::fromJson(j).reason); }, "reason", "<none>"},
    {"RivovurServerInfo.registrationMode",
     [](const Json& j) { return RivovurServerInfo::fromJson("https://h", j).registrationMode; }, "registration_mode",
     "invite"},
    {"Channel.type", [](const Json& j) { return Channel::fromJson(j).type; }, "type", "text"},
    {"Channel.visibility", [](const Json& j) { return Channel::fromJson(j).visibility; }, "visibility", "public"},
    {"Channel.isPinned", [](const Json& j) { return flag(Channel::fromJson(j).isPinned); }, "is_pinned", "true"},
    {"Channel.isArchived", [](const Json& j) { return flag(Channel::fromJson(j).isArchived); }, "is_archived",
     "false"},
    {"Member.roles", [](const Json& j) { return QString::number(Member::fromJson(j).roles.size()); }, "roles", "0"},
    {"Member.profile", [](const Json& j) { return flag(Member::fromJson(j).profile.has_value()); }, "profiles",
     "false"},
    {"Member.isBot", [](const Json& j) { return flag(Member::fromJson(j).isBot); }, "is_bot", "false"},
    {"Role.permissions", [](const Json& j) { return QString::number(Role::fromJson(j).permissions); }, "permissions",
     "0"},
    {"Role.hatId", [](const Json& j) { return shown(Role::fromJson(j).hatId); }, "hat_id", "<none>"},
    {"PermissionOverride.deny", [](const Json& j) { return QString::number(PermissionOverride::fromJson(j).deny); },
     "deny", "0"},
    {"AttachmentRef.m", [](const Json& j) { return AttachmentRef::fromJson(j).m; }, "m",
     "application/octet-stream"},
    {"AttachmentRef.alg", [](const Json& j) { return QString::number(AttachmentRef::fromJson(j).alg); }, "alg", "1"},
    {"CustomEmoji.fileSize", [](const Json& j) { return number(CustomEmoji::fromJson(j).fileSize); }, "file_size",
     "<none>"},
    {"CustomEmoji.animated", [](const Json& j) { return flag(CustomEmoji::fromJson(j).animated); }, "animated",
     "false"},
    {"Friend.friendProfile", [](const Json& j) { return flag(Friend::fromJson(j).friendProfile.has_value()); },
     "friend", "false"},
    {"FriendProfile.status", [](const Json& j) { return FriendProfile::fromJson(j).status; }, "status", "offline"},
    {"FriendProfile.lastSeen", [](const Json& j) { return FriendProfile::fromJson(j).lastSeen; }, "last_seen", ""},
    {"Message.replyToId", [](const Json& j) { return shown(Message::fromJson(j).replyToId); }, "reply_to_id",
     "<none>"},
    {"Message.embedsJson", [](const Json& j) { return flag(Message::fromJson(j).embedsJson.has_value()); }, "embeds",
     "false"},
    {"ChatMessage.profiles", [](const Json& j) { return flag(ChatMessage::fromJson(j).profiles.has_value()); },
     "profiles", "false"},
    {"Reaction.count", [](const Json& j) { return QString::number(Reaction::fromJson(j).count); }, "count", "0"},
    {"Tipper.hatId", [](const Json& j) { return shown(Tipper::fromJson(j).hatId); }, "hat_id", "<none>"},
    {"Poll.endsAt", [](const Json& j) { return shown(Poll::fromJson(j).endsAt); }, "ends_at", "<none>"},
    {"Poll.options", [](const Json& j) { return QString::number(Poll::fromJson(j).options.size()); }, "options", "0"},
    {"PollOption.voters", [](const Json& j) { return PollOption::fromJson(j).voters.join(","); }, "voters", ""},
    {"DmMessage.kind", [](const Json& j) { return DmMessage::fromJson(j).kind; }, "kind", "text"},
    {"DmMessage.encV", [](const Json& j) { return number(DmMessage::fromJson(j).encV); }, "enc_v", "<none>"},
    {"DmMessage.encState", [](const Json& j) { return toString(DmMessage::fromJson(j).encState); }, "_enc_state",
     "EncState.plaintext"},
    {"Conversation.unreadCount", [](const Json& j) { return QString::number(Conversation::fromJson(j).unreadCount); },
     "unread_count", "0"},
    {"Conversation.name", [](const Json& j) { return shown(Conversation::fromJson(j).name); }, "name", "<none>"},
    {"Participant.status", [](const Json& j) { return shown(Participant::fromJson(j).status); }, "status", "<none>"},
    {"BotCommand.botIconUrl", [](const Json& j) { return shown(BotCommand::fromJson(j).botIconUrl); }, "bot_icon_url",
     "<none>"},
    {"Interaction.state", [](const Json& j) { return toString(Interaction::fromJson(j).state); }, "state",
     "InteractionState.unknown"},
    {"EphemeralResponse.modal", [](const Json& j) { return flag(EphemeralResponse::fromJson(j).modal.has_value()); },
     "modal", "false"},
    {"Person.status", [](const Json& j) { return Person::fromJson(j).status; }, "status", "offline"},
    {"Person.friendState", [](const Json& j) { return toString(Person::fromJson(j).friendState); }, "friend_state",
     "FriendState.none"},
    {"Person.answers", [](const Json& j) { return QString::number(Person::fromJson(j).answers.total()); }, "answers",
     "0"},
    {"DiscoveryFacets.officialTotal",
     [](const Json& j) { return QString::number(DiscoveryFacets::fromJson(j).officialTotal); }, "official_total", "0"},
    {"RewardItem.rarity", [](const Json& j) { return RewardItem::fromJson(j).rarity; }, "rarity", "common"},
    {"RewardItem.priceSparks", [](const Json& j) { return number(RewardItem::fromJson(j).priceSparks); },
     "price_sparks", "<none>"},
    {"Rewards.progress", [](const Json& j) { return QString::number(Rewards::fromJson(j).progress.size()); },
     "progress", "0"},
    {"HostingStatus.startedAt", [](const Json& j) { return flag(HostingStatus::fromJson(j).startedAt.has_value()); },
     "started_at", "false"},
    {"HostingPlan.recommendedMembers",
     [](const Json& j) { return QString::number(HostingPlan::fromJson(j).recommendedMembers); }, "recommended_members",
     "0"},
};

// Reading that must fail as a whole.
struct FailCase {
    // Names the record and the bad value, since the exception itself does not say which row was
    // running.
    const char* name;
    // Returns nothing because the record is of no interest: the read is expected to throw before
    // there is one to look at.
    std::function<void(const Json&)> read;
    // Has to be well-formed JSON. It is parsed inside the same EXPECT_THROW as the read, and the
    // row is meant to exercise the record, not the parser.
    const char* json;
};

// The rows fail in different places: at a key of the record, at an input that is not an object at
// all, or inside a nested record, whose failure takes the outer one with it, as with a bad
// username under friend. Whole-valued reals count as wrong where an integer is required, so uses
// as 2.0 throws. A good alternative key does not rescue a bad one: a numeric member_id throws even
// with a valid id beside it, and so does a numeric author_id next to a sender_id.
const FailCase wrongTypeCases[] = {
    {"User display_name number", [](const Json& j) { User::fromJson(j); }, R"({"display_name": 5})"},
    {"User bio list", [](const Json& j) { User::fromJson(j); }, R"({"bio": []})"},
    {"User not an object", [](const Json& j) { User::fromJson(j); }, R"([])"},
    {"Server member_count text", [](const Json& j) { Server::fromJson(j); }, R"({"member_count": "3"})"},
    {"Server position fraction", [](const Json& j) { Server::fromJson(j); }, R"({"position": 1.5})"},
    {"Server tags text", [](const Json& j) { Server::fromJson(j); }, R"({"tags": "a,b"})"},
    {"Server is_public_effective text", [](const Json& j) { Server::fromJson(j); },
     R"({"is_public_effective": "yes"})"},
    {"Category name number", [](const Json& j) { Category::fromJson(j); }, R"({"name": 1})"},
    {"Invite uses real", [](const Json& j) { Invite::fromJson(j); }, R"({"uses": 2.0})"},
    {"Ban user_id number", [](const Json& j) { Ban::fromJson(j); }, R"({"user_id": 7})"},
    {"RivovurServerInfo member_count text", [](const Json& j) { RivovurServerInfo::fromJson("", j); },
     R"({"member_count": "4"})"},
    {"Channel is_pinned text", [](const Json& j) { Channel::fromJson(j); }, R"({"is_pinned": "true"})"},
    {"Channel has_access number", [](const Json& j) { Channel::fromJson(j); }, R"({"has_access": 1})"},
    {"Member role element not an object", [](const Json& j) { Member::fromJson(j); }, R"({"roles": [{}, 1]})"},
    {"Member is_bot text", [](const Json& j) { Member::fromJson(j); }, R"({"is_bot": "x"})"},
    {"Member member_id number", [](const Json& j) { Member::fromJson(j); }, R"({"member_id": 3, "id": "m"})"},
    {"Member profile with a bad key", [](const Json& j) { Member::fromJson(j); },
     R"({"profiles": {"id": "u", "bio": 3}})"},
    {"Role permissions text", [](const Json& j) { Role::fromJson(j); }, R"({"permissions": "64"})"},
    {"PermissionOverride allow real", [](const Json& j) { PermissionOverride::fromJson(j); }, R"({"allow": 1.5})"},
    {"AttachmentRef s text", [](const Json& j) { AttachmentRef::fromJson(j); }, R"({"s": "10"})"},
    {"AttachmentRef poster with a bad key", [](const Json& j) { AttachmentRef::fromJson(j); },
     R"({"poster": {"n": 1}})"},
    {"CustomEmoji file_size text", [](const Json& j) { CustomEmoji::fromJson(j); }, R"({"file_size": "10"})"},
    {"Friend created_at number", [](const Json& j) { Friend::fromJson(j); }, R"({"created_at": 1})"},
    {"Friend profile with a bad key", [](const Json& j) { Friend::fromJson(j); }, R"({"friend": {"username": 1}})"},
    {"Message reply_to_id number", [](const Json& j) { Message::fromJson(j); }, R"({"reply_to_id": 3})"},
    {"ChatMessage attachment_key list", [](const Json& j) { ChatMessage::fromJson(j); }, R"({"attachment_key": []})"},
    {"ChatMessage author_id number", [](const Json& j) { ChatMessage::fromJson(j); },
     R"({"author_id": 1, "sender_id": "s"})"},
    {"Reaction emoji number", [](const Json& j) { Reaction::fromJson(j); }, R"({"emoji": 1})"},
    {"Poll question number", [](const Json& j) { Poll::fromJson(j); }, R"({"question": 1})"},
    {"PollOption voters object", [](const Json& j) { PollOption::fromJson(j); }, R"({"voters": {}})"},
    {"DmMessage enc_v text", [](const Json& j) { DmMessage::fromJson(j); }, R"({"enc_v": "1"})"},
    {"DmMessage attachment with a bad key", [](const Json& j) { DmMessage::fromJson(j); }, R"({"_att": {"s": "1"}})"},
    {"Conversation participant element", [](const Json& j) { Conversation::fromJson(j); }, R"({"participants": [1]})"},
    {"Conversation last message with a bad key", [](const Json& j) { Conversation::fromJson(j); },
     R"({"last_message": {"id": 1}})"},
    {"Participant username number", [](const Json& j) { Participant::fromJson(j); }, R"({"username": 1})"},
    {"BotCommand option description number", [](const Json& j) { BotCommand::fromJson(j); },
     R"({"options": [{"name": "o", "description": 1}]})"},
    {"Interaction id number", [](const Json& j) { Interaction::fromJson(j); }, R"({"id": 1})"},
    {"EphemeralResponse type number", [](const Json& j) { EphemeralResponse::fromJson(j); }, R"({"type": 1})"},
    {"Person answers list", [](const Json& j) { Person::fromJson(j); }, R"({"answers": []})"},
    {"Person shared_count real", [](const Json& j) { Person::fromJson(j); }, R"({"shared_count": 1.0})"},
    {"Answer weight text", [](const Json& j) { Answer::fromJson(j); }, R"({"weight": "1"})"},
    {"DiscoveryFacets total real", [](const Json& j) { DiscoveryFacets::fromJson(j); }, R"({"total": 12.0})"},
    {"RewardGrant note number", [](const Json& j) { RewardGrant::fromJson(j); }, R"({"note": 1})"},
    {"RewardRule sparks text", [](const Json& j) { RewardRule::fromJson(j); }, R"({"sparks": "5"})"},
    {"HostingStatus status number", [](const Json& j) { HostingStatus::fromJson(j); }, R"({"status": 1})"},
    {"HostingExport size text", [](const Json& j) { HostingExport::fromJson(j); }, R"({"size_bytes": "1"})"},
    {"SubscriptionInfo tier number", [](const Json& j) { SubscriptionInfo::fromJson(j); },
     R"({"tier": 1, "current_period_end": "2025-01-01"})"},
};

// Keys read tolerantly: any value is accepted and turned into the member shown.
struct TolerantCase {
    // Tells what is odd about the input, which the expected text alone often does not reveal.
    const char* name;
    // Some readers dereference an optional straight away, such as embedsJson or the result of
    // tryParse. The row's JSON must therefore contain whatever makes that optional present.
    std::function<QString(const Json&)> read;
    // Carries the odd value plus any key the record needs besides it, such as the name in the
    // CommandOption row.
    const char* json;
    // Where the odd value has no member to show, another member proves that the read went through:
    // the Interaction row passes an object as created_at and expects the id i.
    const char* expected;
};

// Odd values are either converted or dropped. The number 42 becomes the text 42, and 3.9 is cut to
// 3; a list or object of the wrong shape becomes empty or absent. A row vouches only for the input
// it shows: tags may mix numbers and texts inside a list, yet tags given as one text throw, and
// AttachmentRef takes 10.9 for s but rejects "10". In the row with both profiles and profile, the
// unusable list under profiles still wins, so no profile is read.
const TolerantCase tolerantCases[] = {
    {"StaffUser id number", [](const Json& j) { return StaffUser::fromJson(j).id; }, R"({"id": 42})", "42"},
    {"StaffUser empty display name", [](const Json& j) { return shown(StaffUser::fromJson(j).displayName); },
     R"({"display_name": ""})", "<none>"},
    {"StaffUser ban reason bool", [](const Json& j) { return shown(StaffUser::fromJson(j).banReason); },
     R"({"ban_reason": true})", "true"},
    {"StaffUser servers skip non-objects",
     [](const Json& j) { return StaffUser::fromJson(j).servers.value(0).name; },
     R"({"servers": [3, {"name": 9}]})", "9"},
    {"StaffUser servers not a list", [](const Json& j) { return QString::number(StaffUser::fromJson(j).servers.size()); },
     R"({"servers": "x"})", "0"},
    {"Server tags in text form", [](const Json& j) { return Server::fromJson(j).tags.join(","); },
     R"({"tags": [3, "rpg", 1.5]})", "3,rpg,1.5"},
    {"Server online_count truncated", [](const Json& j) { return number(Server::fromJson(j).onlineCount); },
     R"({"online_count": 3.9})", "3"},
    {"RivovurServerInfo unknown mode", [](const Json& j) { return RivovurServerInfo::fromJson("", j).registrationMode; },
     R"({"registration_mode": "OPEN"})", "invite"},
    {"RivovurServerInfo mode number", [](const Json& j) { return RivovurServerInfo::fromJson("", j).registrationMode; },
     R"({"registration_mode": 1})", "invite"},
    {"Member profile list", [](const Json& j) { return flag(Member::fromJson(j).profile.has_value()); },
     R"({"profiles": [1], "profile": {"id": "u"}})", "false"},
    {"Member empty profile object", [](const Json& j) { return flag(Member::fromJson(j).profile.has_value()); },
     R"({"profiles": {}})", "false"},
    {"Member role not a text", [](const Json& j) { return flag(Member::fromJson(j).isOwner); }, R"({"role": 1})",
     "false"},
    {"AttachmentRef poster not an object",
     [](const Json& j) { return flag(AttachmentRef::fromJson(j).poster != nullptr); }, R"({"poster": "p"})", "false"},
    {"AttachmentRef s truncated", [](const Json& j) { return QString::number(AttachmentRef::fromJson(j).s); },
     R"({"s": 10.9})", "10"},
    {"CustomEmoji created_at number", [](const Json& j) { return flag(CustomEmoji::fromJson(j).createdAt.has_value()); },
     R"({"created_at": 0})", "false"},
    {"Tipper user_id number", [](const Json& j) { return Tipper::fromJson(j).userId; }, R"({"user_id": 42})", "42"},
    {"Message embeds of any type", [](const Json& j) { return QString::fromUtf8(serializeJson(*Message::fromJson(j).embedsJson)); },
     R"({"embeds": "x"})", "\"x\""},
    {"ChatMessage embeds of the wrong shape",
     [](const Json& j) { return QString::number(ChatMessage::fromJson(j).embeds().size()); }, R"({"embeds": {"a": 1}})",
     "0"},
    {"ChatMessage overlay of the wrong shape",
     [](const Json& j) { return flag(ChatMessage::fromJson(j).welcomeOverlay().has_value()); },
     R"({"welcome_overlay": [1]})", "false"},
    {"DmMessage meta not an object", [](const Json& j) { return flag(DmMessage::fromJson(j).meta.has_value()); },
     R"({"meta": "x"})", "false"},
    {"DmMessage unknown state", [](const Json& j) { return toString(DmMessage::fromJson(j).encState); },
     R"({"_enc_state": ["ok"]})", "EncState.plaintext"},
    {"BotCommand options not a list", [](const Json& j) { return QString::number(BotCommand::fromJson(j).options.size()); },
     R"({"options": "o"})", "0"},
    {"CommandOption min of any type", [](const Json& j) { return number(CommandOption::tryParse(j)->min); },
     R"({"name": "o", "min": [1]})", "<none>"},
    {"Interaction created_at of any type", [](const Json& j) { return Interaction::fromJson(j).id; },
     R"({"id": "i", "created_at": {}})", "i"},
    {"Rewards owned not a list", [](const Json& j) { return QString::number(Rewards::fromJson(j).owned.size()); },
     R"({"owned": {"item_id": "x"}})", "0"},
    {"RewardItem metadata not an object", [](const Json& j) { return flag(RewardItem::fromJson(j).metadata.empty()); },
     R"({"metadata": "m"})", "true"},
    {"FacetOption unknown facet", [](const Json& j) { return flag(FacetOption::fromJson(j).has_value()); },
     R"({"facet": "languages"})", "false"},
};

// Flags: strict ones are true only for true, default-true ones false only for false.
struct FlagCase {
    // Forms the outer half of the failure trace; the tried value is added as the inner half.
    const char* name;
    // Returns a bool instead of text, because the expected result is computed in the test from the
    // rule and is not stored in the row.
    std::function<bool(const Json&)> read;
    // The wire name, which need not follow the member's: RewardRule.enabled is read from
    // is_enabled and ChatMessage.isPending from _pending. With a wrong key, every value would read
    // as the default, and a strict flag would fail only at the value true.
    const char* key;
    // Serves twice: it is the result expected when the key is missing, and it selects which of the
    // two rules applies to the values tried.
    bool defaultTrue;
};

// A flag fits here only if texts and numbers are accepted without an exception. The is_pinned and
// has_access keys of Channel and the is_bot key of Member throw on such values, so they have rows
// in wrongTypeCases instead.
const FlagCase flagCases[] = {
    {"User.voiceDeafened", [](const Json& j) { return User::fromJson(j).voiceDeafened; }, "voice_deafened", false},
    {"User.clanBannerHidden", [](const Json& j) { return User::fromJson(j).clanBannerHidden; }, "clan_banner_hidden",
     false},
    {"Server.online", [](const Json& j) { return Server::fromJson(j).online; }, "online", false},
    {"Server.supercharged", [](const Json& j) { return Server::fromJson(j).supercharged; }, "supercharged", false},
    {"StaffUserServer.publicListingBanned",
     [](const Json& j) { return StaffUserServer::fromJson(j).publicListingBanned; }, "public_listing_banned", false},
    {"RivovurServerInfo.claimAvailable",
     [](const Json& j) { return RivovurServerInfo::fromJson("", j).claimAvailable; }, "claim_available", false},
    {"Role.isDefault", [](const Json& j) { return Role::fromJson(j).isDefault; }, "is_default", false},
    {"ChatMessage.isPending", [](const Json& j) { return ChatMessage::fromJson(j).isPending; }, "_pending", false},
    {"ChatMessage.forwarded", [](const Json& j) { return ChatMessage::fromJson(j).forwarded; }, "forwarded", false},
    {"Message.isSystem", [](const Json& j) { return Message::fromJson(j).isSystem; }, "is_system", false},
    {"Poll.multiple", [](const Json& j) { return Poll::fromJson(j).multiple; }, "multiple", false},
    {"DmMessage.forwarded", [](const Json& j) { return DmMessage::fromJson(j).forwarded; }, "forwarded", false},
    {"Conversation.isSelf", [](const Json& j) { return Conversation::fromJson(j).isSelf; }, "is_self", false},
    {"CommandOption.required",
     [](const Json& j) {
         // The test passes an object with at most the flag's key in it. The copy gets a name as
         // well, so that tryParse has an option to return, and the result is dereferenced at once.
         // The argument is const, hence the copy.
         Json named = j;
         named["name"] = "o";
         return CommandOption::tryParse(named)->required;
     },
     "required", false},
    {"ButtonComponent.disabled", [](const Json& j) { return ButtonComponent::fromJson(j).disabled; }, "disabled", false},
    {"MyListing.listed", [](const Json& j) { return MyListing::fromJson(j).listed; }, "listed", false},
    {"MyListing.visible", [](const Json& j) { return MyListing::fromJson(j).visible; }, "visible", true},
    {"Rewards.collectionPublic", [](const Json& j) { return Rewards::fromJson(j).collectionPublic; },
     "collection_public", true},
    {"Rewards.onboarded", [](const Json& j) { return Rewards::fromJson(j).onboarded; }, "onboarded", true},
    {"RewardRule.enabled", [](const Json& j) { return RewardRule::fromJson(j).enabled; }, "is_enabled", true},
    {"RewardGrant.isNew", [](const Json& j) { return RewardGrant::fromJson(j).isNew; }, "is_new", false},
    {"HostingStatus.reachable", [](const Json& j) { return HostingStatus::fromJson(j).reachable; }, "reachable",
     false},
    {"HostingCatalog.enabled", [](const Json& j) { return HostingCatalog::fromJson(j).enabled; }, "enabled", false},
};

// Builds an object with a single key. Taking the value as Json lets callers pass nullptr for a
// JSON null as well as a parsed value: the key status with nullptr gives {"status":null}.
Json objectWith(const char* key, Json value) {
    Json object = Json::object();
    object[key] = std::move(value);
    return object;
}

} // namespace

TEST(RecordReading, MissingAndNullTakeTheDefault) {
    // The expectations in this loop are non-fatal, so a wrong default in one row does not hide
    // those in the rows after it.
    for (const FieldCase& c : defaultCases) {
        SCOPED_TRACE(c.name);
        // The input has to be an empty object. An empty list would not do as a record without
        // keys, since User throws on one.
        EXPECT_EQ(c.read(Json::object()), QString::fromUtf8(c.expected));
        EXPECT_EQ(c.read(objectWith(c.key, nullptr)), QString::fromUtf8(c.expected));
    }
}

TEST(RecordReading, AWrongTypeFailsTheWholeRead) {
    // Installed before the loop so that a hook call from any row is caught, and kept until the
    // check after it. Its destructor takes it out of use again when the test ends.
    belmiq::testing::RecordingCosmeticHooks hooks;
    for (const FailCase& c : wrongTypeCases) {
        SCOPED_TRACE(c.name);
        // The exception type matters: a different exception, or none, fails the row. Parsing and
        // reading share this one statement.
        EXPECT_THROW(c.read(json(c.json)), JsonFormatError);
    }
    // No record was built, so no cache was fed.
    EXPECT_TRUE(hooks.calls.isEmpty()) << hooks.calls.join("\n").toStdString();
}

TEST(RecordReading, TolerantKeysNeverFail) {
    for (const TolerantCase& c : tolerantCases) {
        SCOPED_TRACE(c.name);
        // There is no EXPECT_NO_THROW around the read. An exception would leave the loop and fail
        // the test, and the remaining rows would not be tried.
        EXPECT_EQ(c.read(json(c.json)), QString::fromUtf8(c.expected));
    }
}

TEST(RecordReading, FlagsAreStrictOrDefaultTrue) {
    // Each pair is a JSON text and what a strict flag makes of it. The escaped quotes produce JSON
    // strings, so "true" in quotes is a text and reads as false. The numbers 1 and 0 are not taken
    // as booleans either.
    const std::pair<const char*, bool> values[] = {{"true", true}, {"false", false}, {"\"true\"", false},
                                                   {"\"false\"", false}, {"1", false}, {"0", false}};
    for (const FlagCase& c : flagCases) {
        SCOPED_TRACE(c.name);
        // With the key missing, the flag must take its default; the loop below covers only keys
        // that are present.
        EXPECT_EQ(c.read(Json::object()), c.defaultTrue);
        for (const auto& [text, isTrue] : values) {
            // Adds to the outer trace, so a failure names both the flag and the value that was
            // tried.
            SCOPED_TRACE(text);
            // Compares the raw JSON text. The quoted variant differs by its quotes and so does not
            // count as the literal false.
            const bool literalFalse = QByteArray(text) == "false";
            // A default-true flag ignores isTrue and depends on literalFalse alone. For the value
            // 0, MyListing.visible is expected to be true while the strict MyListing.listed is
            // expected to be false; for the literal false both are expected to be false.
            EXPECT_EQ(c.read(objectWith(c.key, json(text))), c.defaultTrue ? !literalFalse : isTrue);
        }
    }
}

TEST(RecordReading, IsoTimesReadWithTheirZone) {
    // The expected side is the same moment in UTC with three fraction digits. An offset is taken
    // off the local time: 05:06:07+02:00 becomes 03:06:07, and -0130 moves 05:06:07 forward to
    // 06:36:07. Missing seconds become 00, and fractions are cut or padded to milliseconds, so
    // .123456 gives .123 and .12 gives .120.
    const struct {
        // Several spellings count as the same form: a space in place of T, a comma before the
        // fraction, a lower-case z, an offset without a colon and a plus sign before the year.
        const char* text;
        // Dates are checked against the calendar and are not rolled over: 29 February is read in
        // 2024 but not in 2025. Second 60 and hour 25 are turned down, and so is text that follows
        // a complete time.
        const char* utc; // nullptr: not a time
    } cases[] = {
        {"2025-03-04T05:06:07Z", "2025-03-04T05:06:07.000Z"},
        {"2025-03-04 05:06:07.123456Z", "2025-03-04T05:06:07.123Z"},
        {"2025-03-04T05:06:07+02:00", "2025-03-04T03:06:07.000Z"},
        {"2025-03-04T05:06:07-0130", "2025-03-04T06:36:07.000Z"},
        {"2025-03-04T05:06Z", "2025-03-04T05:06:00.000Z"},
        {"2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59.999Z"},
        {"2025-03-04T05:06:07.12Z", "2025-03-04T05:06:07.120Z"},
        {"2025-03-04T05:06:07.123z", "2025-03-04T05:06:07.123Z"},
        {"+2025-03-04T05:06:07Z", "2025-03-04T05:06:07.000Z"},
        {"2025-02-29T00:00:00.000Z", nullptr},
        {"2025-03-04T05:06:60Z", nullptr},
        {"2025-03-04T05:06:0xZ", nullptr},
        {"2025-03-04T05:06:07,123Z", "2025-03-04T05:06:07.123Z"},
        {"2025-02-30T00:00:00Z", nullptr},
        {"2025-03-04T25:00:00Z", nullptr},
        {"yesterday", nullptr},
        {"", nullptr},
        {"2025-03-04T05:06:07Z trailing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto time = parseIsoTime(c.text);
        // Fatal on purpose of what follows: once both sides agree, a present time implies a
        // non-null utc, so the comparison below is not handed a null pointer. A mismatch leaves
        // the whole test, and later rows are not run.
        ASSERT_EQ(time.has_value(), c.utc != nullptr);
        if (time) {
            // Comparing the UTC text checks the moment, whatever zone the parsed value itself
            // carries.
            EXPECT_EQ(isoUtcText(*time), QString::fromUtf8(c.utc));
        }
    }
    // Without a zone the time is local.
    EXPECT_EQ(parseIsoTime("2025-03-04T05:06:07")->timeSpec(), Qt::LocalTime);
}
