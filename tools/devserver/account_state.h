#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/dm_state.h"
#include "tools/devserver/hosting_state.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/stored_objects.h"

#include <QHash>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq::devserver {

// Ways to make the profile batch endpoint misbehave.
struct ProfileBatchControls {
    std::optional<int> status;     // every batch request answers this error status
    std::optional<int> failCall;   // the batch request with this number (from 1) answers 500
    QList<int> sizes;              // how many ids each batch request carried, in order
};

// How "/health" answers: with `status`, or not at all while `hang` is set.
struct HealthControls {
    int status = 200;
    bool hang = false;
    int requests = 0;
    // The requests left unanswered; they end with the server.
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
};

// Ways to make "/uploads/image" refuse, and what it stored.
struct UploadControls {
    std::optional<QString> refusal; // the error text of a 400 for the next uploads
    bool omitUrl = false;           // answer with the key only
    // {"purpose", "file_name", "content_type", "size"} of every stored image, in order.
    Json stored = Json::array();
};

// The directory's curated answers by facet wire name ("lang", "game", "interest"), each a list of
// {"slug", "label"}: what the setup offers to pick, since nothing there is free text.
Json curatedPeopleCatalogue();

// The opt-in people directory: the catalogue, listings by user id ({"listed", "visible",
// "answers"}) and, by user id, the ids that user hid from their results.
struct PeopleDirectory {
    Json catalogue = curatedPeopleCatalogue();
    Json listings = Json::object();
    QHash<QString, QSet<QString>> hidden;
    // "METHOD /path" labels whose next request answers 500.
    QSet<QString> failNext;
    // While set, the people and facet reads are answered only when a test releases them.
    bool holdReads = false;
    std::vector<HeldAnswer> held;
    // Answers the oldest (or newest) held read; whether there was one.
    bool releaseOne(bool newest);
};

// The friend graph: rows {"id", "user_id" (who asked or blocked), "friend_id", "status"
// ("pending", "accepted" or "blocked"), "created_at"}.
struct FriendGraph {
    Json rows = Json::array();
    int nextId = 1;
    // "METHOD /path" labels whose next request answers 500.
    QSet<QString> failNext;
    // While set, the list reads are answered only by releaseHeld().
    bool holdLists = false;
    std::vector<HeldAnswer> held;
    // Answers every held list read; how many there were.
    int releaseHeld();
};

// The link-preview area: Open Graph summaries that "/unfurl" answers, and the stand-in for the
// oEmbed endpoints of outside sites.
struct OEmbedScript {
    int status = 200;
    std::optional<QString> redirectTo; // answer 302 to this address
    qint64 paddingBytes = 0;           // an answer this much larger
    bool hold = false;                 // never answer (until the server ends)
};
struct LinkPreviewState {
    // By link: {"title", "description", "image", ...}; any other link has an empty summary.
    Json pages = Json::object();
    // The links "/unfurl" answered, in order.
    QStringList unfurled;
    // By the link asked about (the "url" parameter).
    QHash<QString, OEmbedScript> oEmbedScripts;
    // Every oEmbed request: {"path", "url", "query", "authorized", "host"}.
    Json oEmbedRequests = Json::array();
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
};

// The GIF proxy: a small catalogue ({"title", "file", "preview"}, the names of pictures served
// under "/_gifs/"), the searches asked for and an answer that replaces the next one.
struct GifState {
    Json catalogue = Json::array({
        {{"title", "Happy cat"}, {"file", "cat.gif"}, {"preview", "cat-s.gif"}},
        {{"title", "Dancing dog"}, {"file", "dog.gif"}},
        {{"title", "Cat nap"}, {"file", "nap.gif"}, {"preview", "nap-s.gif"}},
    });
    QStringList queries;
    std::optional<Json> nextAnswer;
};

// Abuse reports as received, with the reporter under "reporter_id".
struct ReportState {
    Json received = Json::array();
};

// The core server's account areas: profiles beyond the own one, health, uploads, people,
// presence and friends. Profiles themselves stay in DemoState::profiles, keyed by user id.
struct AccountState {
    ProfileBatchControls batch;
    HealthControls health;
    UploadControls uploads;
    // The bytes of every upload, served under expiring addresses.
    StoredObjects objects;
    PeopleDirectory people;
    FriendGraph friends;
    // Ids of deleted accounts.
    QList<QString> deletedAccounts;
    // What "/profiles/me/presence" received, in order, with the user under "user_id".
    Json presenceUpdates = Json::array();
    // How many of the next presence posts answer 500.
    int presenceFailures = 0;
    // By user id: the last push-token registration {"fcm_token", "device_id", "language"}.
    QHash<QString, Json> pushRegistrations;
    // By user id, for a user whose last socket went away: the status they had, back once one returns.
    QHash<QString, Json> statusWhileConnected;
    // By user id, how friends can join the game that user publishes ({"platform", "params"}).
    QHash<QString, Json> joinTargets;
    LinkPreviewState linkPreviews;
    GifState gifs;
    ReportState reports;
    HostingState hosting;
    // By user id, the conversations "/dm/conversations" lists; how many of the next lists answer 500.
    QHash<QString, Json> dmConversations;
    int dmConversationFailures = 0;
    int nextDmConversation = 0;
    // By conversation id, the call running in it: {"id", "conversation_id", "participants", "started_at"}.
    QHash<QString, Json> dmCalls;
    DmState dm;
};

} // namespace belmiq::devserver
