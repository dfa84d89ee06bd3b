// Feeds arbitrary bytes to parseJson and every document it accepts, written out and read again,
// and with the values it nests to the record readers. A refused document or record (a format
// error) is fine; a crash, a sanitizer report, any other exception or an accepted document that
// cannot be written out is not.

#include "core/models/attachment_ref.h"
#include "core/models/billing.h"
#include "core/models/bot_command.h"
#include "core/models/channel.h"
#include "core/models/channel_profile.h"
#include "core/models/chat_message.h"
#include "core/models/conversation.h"
#include "core/models/custom_emoji.h"
#include "core/models/discovery_facets.h"
#include "core/models/dm_message.h"
#include "core/models/friend.h"
#include "core/models/hosting.h"
#include "core/models/interaction.h"
#include "core/models/member.h"
#include "core/models/message.h"
#include "core/models/message_component.h"
#include "core/models/message_embed.h"
#include "core/models/person.h"
#include "core/models/poll.h"
#include "core/models/reaction.h"
#include "core/models/rewards.h"
#include "core/models/rivovur_server_info.h"
#include "core/models/role.h"
#include "core/models/server.h"
#include "core/models/user.h"
#include "core/models/user_status.h"
#include "core/models/welcome_overlay.h"
#include "core/utils/json.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace belmiq;

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& input) {
    std::fprintf(stderr, "json fuzz: %s\ninput (%lld bytes): %s\n", what, static_cast<long long>(input.size()),
                 input.toHex(' ').constData());
    std::abort();
}

// What a record made of the value can be written back to, when it can be.
template <typename Record>
void writeBack(const Record& record) {
    if constexpr (requires { record.toJson(); })
        serializeJson(record.toJson());
}

template <typename Record>
void read(const Json& value) {
    try {
        if constexpr (requires { Record::tryParse(value); }) {
            if (const auto record = Record::tryParse(value))
                writeBack(*record);
        } else {
            const auto record = Record::fromJson(value);
            if constexpr (requires { record.has_value(); }) {
                if (record)
                    writeBack(*record);
            } else {
                writeBack(record);
            }
        }
    } catch (const JsonFormatError&) {
        // A refused record is an answer, not a fault.
    }
}

void readServerInfo(const Json& value) {
    try {
        RivovurServerInfo::fromJson(QStringLiteral("https://chat.example.test"), value);
    } catch (const JsonFormatError&) {
    }
}

// The readers of profile and role maps and option types, each on its own.
template <auto reader>
void readLoose(const Json& value) {
    try {
        reader(value);
    } catch (const JsonFormatError&) {
    }
}

using Reader = void (*)(const Json&);
constexpr Reader kReaders[] = {
        read<AttachmentRef>,
        read<SubscriptionInfo>,
        read<CheckoutResult>,
        read<CommandOption>,
        read<BotCommand>,
        read<Channel>,
        read<ChatMessage>,
        read<Participant>,
        read<Conversation>,
        read<CustomEmoji>,
        read<CategoryFacet>,
        read<TagFacet>,
        read<DiscoveryFacets>,
        read<DmMessage>,
        read<FriendProfile>,
        read<Friend>,
        read<HostingPlan>,
        read<HostingCatalog>,
        read<HostingStatus>,
        read<HostingExport>,
        read<Interaction>,
        read<InteractionModal>,
        read<EphemeralResponse>,
        read<MemberTimeout>,
        read<Member>,
        read<Message>,
        read<ButtonComponent>,
        read<SelectComponent>,
        read<MessageEmbed>,
        read<Answer>,
        read<PersonAnswers>,
        read<Person>,
        read<MyListing>,
        read<FacetOption>,
        read<PollOption>,
        read<Poll>,
        read<Reaction>,
        read<Tipper>,
        read<RewardItem>,
        read<RewardGrant>,
        read<RewardRule>,
        read<QuestProgress>,
        read<Rewards>,
        read<RewardCollection>,
        read<Role>,
        read<PermissionOverride>,
        read<Server>,
        read<Category>,
        read<Invite>,
        read<Ban>,
        read<User>,
        read<StaffUserServer>,
        read<StaffUser>,
        read<WelcomeOverlay>,
        readServerInfo,
        readLoose<static_cast<QString (*)(const Json&)>(getActualUserStatus)>,
        readLoose<static_cast<std::optional<ActiveItem> (*)(const Json&)>(getActiveActivity)>,
        readLoose<static_cast<std::optional<ActiveItem> (*)(const Json&)>(getActiveMusic)>,
        readLoose<isProvisionalProfileMap>,
        readLoose<highestRoleIconOfMaps>,
        readLoose<commandOptionTypeFrom>,
};

// The document and what it nests one and two levels down, as answers wrap their records in
// lists and envelopes; a few values per level keep each run fast.
void readAll(const Json& value, int depth) {
    for (Reader reader : kReaders)
        reader(value);
    if (depth == 2 || !value.is_structured())
        return;
    int taken = 0;
    for (const Json& nested : value) {
        if (++taken > 4)
            break;
        readAll(nested, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Json document;
    try {
        document = parseJson(input);
    } catch (const JsonFormatError&) {
        return 0;
    } catch (const Json::exception&) {
        return 0;
    }
    QByteArray written;
    try {
        written = serializeJson(document);
    } catch (const std::exception&) {
        fail("an accepted document cannot be written out", input);
    }
    try {
        parseJson(written);
    } catch (const JsonFormatError&) {
        // A parser that keeps a bad number as a bad value may write what it then refuses.
    }
    readAll(document, 0);
    return 0;
}
