/*
 * Runs MessageService against a development server whose state the tests can reach directly, and
 * checks the results it returns, the requests it sends and the callbacks it fires. A typical test
 * seeds or reads that state through the fixture, calls the service and lets awaitTask wait for the
 * result. Tests that need odd answers or raw request lines start a server of their own on the
 * loopback address and point the shared config at it before calling. Event tests subscribe first
 * and trigger events afterwards, often ending with an event that must arrive, to show that earlier
 * ones were ignored.
 */
#include "core/api/api_exception.h"
#include "core/api/ws_client.h"
#include "core/services/message_service.h"
#include "core/utils/debug_print.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/route_context.h"

#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

class MessageServiceTest : public CommunityTest {
protected:
    // Messages stored straight into the community, oldest first; their ids.
    QStringList seedMessages(const QString& channelId, int count, const QString& authorId = "u-seed") {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            devserver::MessageState& messages = state().messages;
            // Advancing the server's own counter gives each seeded message a fresh number: with
            // the counter at 7, two messages become "m-7" and "m-8".
            const qint64 seq = messages.nextSeq++;
            const QString id = QStringLiteral("m-%1").arg(seq);
            Json message = {{"id", id},
                            {"channel_id", channelId},
                            {"author_id", authorId},
                            {"content", QStringLiteral("message %1").arg(i)},
                            {"created_at", devserver::nextTimestamp()}};
            // The message is moved into the store here, so the id to return is kept in a string of
            // its own.
            messages.messages.push_back({seq, std::move(message)});
            ids << id;
        }
        return ids;
    }
    // Needs at least one stored message, since back() on an empty list is undefined. The result is
    // a copy, so each check after a further send has to call this again.
    Json lastStored() { return community.community().messages.messages.back().message; }

    // Shares the fixture's config, so a test that changes the base URL there redirects this
    // service although it already exists.
    MessageService messages{config};
};

// Answers every request with a 404 and keeps its method and target as they came on the wire.
class RequestLineRecorder {
public:
    RequestLineRecorder() {
        // No port is given, so the system picks a free one; url() reads it back and is useful only
        // after this call.
        _tcp.listen(QHostAddress::LocalHost);
        QObject::connect(&_tcp, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = _tcp.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { answer(socket); });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_tcp.serverPort()); }

    // One entry for each answered request, such as "GET /channels/c1/messages", in the order in
    // which they were answered.
    QStringList targets;

private:
    void answer(QTcpSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        // A request may arrive in several reads. Nothing is answered until the blank line that
        // ends the headers is there; until then the bytes wait in the buffer of their socket.
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "DELETE /messages/m-1 HTTP/1.1" splits into three parts, of which the first two are
        // kept. The target is not decoded, so percent escapes stay visible to the test.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        targets << QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
        // The length of 2 belongs to the "{}" body, so the two have to change together.
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n{}");
        socket->disconnectFromHost();
    }

    QTcpServer _tcp;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

// Reduces messages to their ids, so that one comparison checks which messages came and in what
// order.
QStringList idsOf(const QList<Message>& list) {
    QStringList ids;
    for (const Message& message : list)
        ids << message.id;
    return ids;
}

} // namespace

// A refusal becomes a time-out only if it is a 403, says "timed_out" as its code or its error
// text, and has an "until" that can be read as a date. If one of these is lacking it is a plain
// failure with the server's text: the "forbidden" case carries a valid "until" and still fails as
// "missing permission".
TEST(SendResultMapping, RefusalsOfASend) {
    struct Case {
        const char* what;
        ApiException error;
        std::optional<QString> failedWith; // none: a time-out
    };
    const Json timeoutBody = {{"error", "timed_out"}, {"until", "2030-01-02T03:04:05+02:00"}};
    const Case cases[] = {
        {"403 with the code and a valid until", ApiException(403, "You are timed out", "timed_out", {}, timeoutBody), {}},
        {"403 with the error text alone", ApiException(403, "timed_out", {}, {}, timeoutBody), {}},
        {"403 timed_out without until", ApiException(403, "You are timed out", "timed_out", {}, Json{{"code", "timed_out"}}),
         QString("You are timed out")},
        {"403 timed_out with an until that is no date",
         ApiException(403, "You are timed out", "timed_out", {}, Json{{"until", "tomorrow"}}), QString("You are timed out")},
        {"another 403", ApiException(403, "missing permission", "forbidden", {}, timeoutBody), QString("missing permission")},
        {"404", ApiException(404, "channel not found"), QString("channel not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SendResult result = sendResultFromApiException(c.error);
        if (!c.failedWith) {
            ASSERT_TRUE(std::holds_alternative<SendTimedOut>(result));
            const MemberTimeout& timeout = std::get<SendTimedOut>(result).timeout;
            // The body says 03:04:05 at two hours ahead of UTC, which is 01:04:05 in UTC.
            EXPECT_EQ(timeout.until, QDateTime(QDate(2030, 1, 2), QTime(1, 4, 5), Qt::UTC));
            // Two QDateTime values are equal when they name the same instant, even in different
            // zones, so the comparison above does not prove that the value was converted to UTC.
            EXPECT_EQ(timeout.until.timeSpec(), Qt::UTC);
            // The body has no reason, which reads as an empty text.
            EXPECT_EQ(timeout.reason, "");
        } else {
            ASSERT_TRUE(std::holds_alternative<SendFailed>(result));
            EXPECT_EQ(std::get<SendFailed>(result).error, c.failedWith);
        }
    }
}

TEST_F(MessageServiceTest, SendResultsFromTheServer) {
    // Captures from before the first send, because the test also checks that a refusal leaves no
    // log line.
    DebugPrintCapture output;
    const SendResult sent = awaitTask(messages.sendMessageDetailed("c1", "hello"));
    EXPECT_TRUE(std::holds_alternative<SendOk>(sent));
    EXPECT_EQ(lastStored()["content"], "hello");
    EXPECT_EQ(lastStored()["author_id"], ownId());

    // Refused for a channel the server does not know: the server's text, and no log line.
    const SendResult unknown = awaitTask(messages.sendMessageDetailed("nope", "hello"));
    ASSERT_TRUE(std::holds_alternative<SendFailed>(unknown));
    EXPECT_EQ(std::get<SendFailed>(unknown).error, "channel not found");
    // This has to come before the time-out part, whose log line contains "sendMessage" as well.
    EXPECT_FALSE(output.contains("sendMessage")) << output.lines().join('\n').toStdString();

    // Under a moderation time-out.
    const QDateTime until = clock.now().addSecs(600).toUTC();
    // Written with milliseconds, because the value is compared exactly after its way through the
    // server; cut to whole seconds it could differ from the local one.
    state().messages.timeouts[ownId()] = {{"until", until.toString(Qt::ISODateWithMs).toStdString()}, {"reason", "spam"}};
    const SendResult timedOut = awaitTask(messages.sendMessageDetailed("c1", "hello again"));
    ASSERT_TRUE(std::holds_alternative<SendTimedOut>(timedOut));
    EXPECT_EQ(std::get<SendTimedOut>(timedOut).timeout.until, until);
    EXPECT_EQ(std::get<SendTimedOut>(timedOut).timeout.reason, "spam");
    EXPECT_TRUE(output.contains("API error in sendMessage: 403 timed_out"));
    // The short form reduces the outcome to a bool, so a time-out looks like any other failure
    // there.
    EXPECT_FALSE(awaitTask(messages.sendMessage("c1", "still timed out")));
}

TEST_F(MessageServiceTest, AServerThatCannotBeReachedFailsWithoutErrorText) {
    QTcpServer probe;
    // Listening and closing again gives a port that was free a moment ago, so a connection to it
    // finds nobody listening.
    probe.listen(QHostAddress::LocalHost);
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    awaitTask(config.setCurrentCommunityBaseUrl(closed, false));
    // Begins after the change of server, so the captured lines belong to the send.
    DebugPrintCapture output;
    const SendResult result = awaitTask(messages.sendMessageDetailed("c1", "hello"));
    ASSERT_TRUE(std::holds_alternative<SendFailed>(result));
    // No server answered, so there is no text to pass on: the error is absent, not empty, and the
    // cause goes to the log alone.
    EXPECT_EQ(std::get<SendFailed>(result).error, std::nullopt);
    EXPECT_TRUE(output.contains("Network error in sendMessage: ")) << output.lines().join('\n').toStdString();
}

TEST_F(MessageServiceTest, SendBodiesCarryOnlyWhatIsGiven) {
    const QString target = seedMessages("c1", 1).first();
    ASSERT_TRUE(std::holds_alternative<SendOk>(awaitTask(messages.sendMessageDetailed("c1", "", "/uploads/a.png"))));
    EXPECT_EQ(lastStored()["content"], "");
    EXPECT_EQ(lastStored()["attachment_url"], "/uploads/a.png");
    // Read from the stored message: an option the caller left out is missing altogether, not
    // stored as null or false.
    EXPECT_FALSE(lastStored().contains("forwarded"));
    EXPECT_FALSE(lastStored().contains("reply_to_id"));

    ASSERT_TRUE(std::holds_alternative<SendOk>(awaitTask(messages.sendMessageDetailed("c1", "fwd", std::nullopt, target, true))));
    EXPECT_EQ(lastStored()["reply_to_id"], target.toStdString());
    EXPECT_EQ(lastStored()["forwarded"], true);
}

TEST_F(MessageServiceTest, PagesFollowTheCursorBackToTheFirstMessage) {
    // With pages of 100, 230 messages come as indexes 130 to 229, then 30 to 129, then 0 to 29.
    const QStringList ids = seedMessages("c1", 230);
    MessagePage page = awaitTask(messages.loadMessages("c1"));
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(idsOf(page.messages), ids.mid(130));
    EXPECT_EQ(requests("GET /channels/c1/messages"), 1);

    // The cursor is the creation time of the oldest message held. That message itself must not
    // come back: this page ends at index 129, while the one before began at 130.
    page = awaitTask(messages.loadMessages("c1", page.messages.first().createdAt));
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(idsOf(page.messages), ids.mid(30, 100));

    page = awaitTask(messages.loadMessages("c1", page.messages.first().createdAt));
    EXPECT_FALSE(page.hasMore);
    EXPECT_EQ(idsOf(page.messages), ids.mid(0, 30));

    // An empty cursor is the newest page again.
    EXPECT_EQ(idsOf(awaitTask(messages.loadMessages("c1", QString())).messages), ids.mid(130));
    // The variable still holds the third page, which is short because the channel's start was
    // reached, and that does not count as a failure.
    EXPECT_FALSE(page.failed);
    // A channel the server does not know is a failed load, not an empty channel.
    const MessagePage refused = awaitTask(messages.loadMessages("gone"));
    EXPECT_TRUE(refused.failed);
    EXPECT_TRUE(refused.messages.isEmpty());
}

TEST_F(MessageServiceTest, APageCarriesReactionsTipsAndReplyTargets) {
    const QStringList old = seedMessages("c1", 1, "u-other");
    // With the old message before these and the answer after them the channel holds 122 messages.
    // The newest 100 leave out the first 22, and so the message replied to.
    seedMessages("c1", 120);
    PeerUser& brook = addPeer("brook@example.com");
    // The fourth argument is the id of the message replied to, which makes the server send the old
    // message along with the page.
    awaitTask(messages.sendMessageDetailed("c1", "answer", std::nullopt, old.first()));
    const QString mine = jsonToQString(lastStored()["id"]);
    ASSERT_EQ(brook.request("PUT", "/messages/" + mine + "/reactions", {{"emoji", "👍"}}).first, 200);
    community.state().profiles[brook.userId().toStdString()]["worn_hat_id"] =
        "crown"; // a tip carries a worn hat
    ASSERT_EQ(brook.request("PUT", "/messages/" + mine + "/tips", {{"hat_id", "crown"}}).first, 200);

    const MessagePage page = awaitTask(messages.loadMessages("c1"));
    ASSERT_EQ(page.reactions.value(mine).size(), 1);
    EXPECT_EQ(page.reactions.value(mine).first().emoji, "👍");
    EXPECT_EQ(page.reactions.value(mine).first().userIds, QStringList{brook.userId()});
    ASSERT_EQ(page.tips.value(mine).size(), 1);
    EXPECT_EQ(page.tips.value(mine).first().hatId, "crown");
    // The message replied to is older than the page: it comes as a reply target.
    EXPECT_FALSE(idsOf(page.messages).contains(old.first()));
    // Reply targets are kept by the service and not in the returned page, so they are looked up
    // there.
    ASSERT_TRUE(messages.replyTargets().contains(old.first()));
    EXPECT_EQ(messages.replyTargets().value(old.first()).authorId, "u-other");
}

TEST_F(MessageServiceTest, EditsPinsSearchAndDeletes) {
    grant(0x4); // manage messages
    PeerUser& brook = addPeer("brook@example.com");
    const QString theirs = brook.post("c1", "Brook's banana bread");
    ASSERT_TRUE(awaitTask(messages.sendMessage("c1", "my banana")));
    const QString mine = jsonToQString(lastStored()["id"]);

    const std::optional<Message> fetched = awaitTask(messages.fetchMessage("c1", theirs));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->content, "Brook's banana bread");
    // A message fetched on its own joins the same map that pages fill with their reply targets.
    EXPECT_TRUE(messages.replyTargets().contains(theirs));
    EXPECT_EQ(awaitTask(messages.fetchMessage("c1", "m-404")), std::nullopt);

    const std::optional<Message> edited = awaitTask(messages.editMessage(mine, "my banana, edited"));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->content, "my banana, edited");
    EXPECT_TRUE(edited->editedAt);
    // The history holds the text from before an edit, so one edit gives one entry with the first
    // wording.
    const QList<Json> history = awaitTask(messages.getEditHistory(mine));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first()["old_content"], "my banana");
    // Only the author edits.
    EXPECT_EQ(awaitTask(messages.editMessage(theirs, "hijacked")), std::nullopt);

    EXPECT_TRUE(awaitTask(messages.pinMessage(theirs)));
    EXPECT_EQ(idsOf(awaitTask(messages.getPinnedMessages("c1"))), QStringList{theirs});
    EXPECT_TRUE(awaitTask(messages.unpinMessage(theirs)));
    EXPECT_TRUE(awaitTask(messages.getPinnedMessages("c1")).isEmpty());
    // Pins for the user alone have their own calls for setting, reading and removing, and are
    // checked separately from the channel's pins above.
    EXPECT_TRUE(awaitTask(messages.pinMessageForMe(mine)));
    EXPECT_EQ(idsOf(awaitTask(messages.getMyPinnedMessages("c1"))), QStringList{mine});
    EXPECT_TRUE(awaitTask(messages.unpinMessageForMe(mine)));
    EXPECT_TRUE(awaitTask(messages.getMyPinnedMessages("c1")).isEmpty());

    // The search ignores case and puts the newest first, so the later message leads. The
    // parentheses around the list are needed because the macro would otherwise split it at the
    // comma.
    EXPECT_EQ(idsOf(awaitTask(messages.searchMessages("c1", "BANANA"))), (QStringList{mine, theirs}));
    EXPECT_TRUE(awaitTask(messages.searchMessages("c1", "cherry")).isEmpty());

    EXPECT_TRUE(awaitTask(messages.deleteMessage(theirs))); // a message manager may
    EXPECT_FALSE(awaitTask(messages.deleteMessage(theirs))); // already gone
    EXPECT_EQ(awaitTask(messages.fetchMessage("c1", theirs)), std::nullopt);
}

TEST_F(MessageServiceTest, IdsArePercentEncodedInPaths) {
    // Every request gets a 404, so both calls below fail by design; what counts is the targets
    // they leave behind.
    RequestLineRecorder recorder;
    awaitTask(config.setCurrentCommunityBaseUrl(recorder.url(), false));
    // Unescaped, the first id would reach the message's pin route.
    EXPECT_FALSE(awaitTask(messages.deleteMessage("m-1/pin")));
    // Sent as it is, "?" would begin a query and "#" a fragment, which is not part of a request,
    // so the server would see the id "m-1". The space would break the request line apart.
    EXPECT_EQ(awaitTask(messages.fetchMessage("c 1", "m-1?x#y")), std::nullopt);
    EXPECT_EQ(recorder.targets, (QStringList{"DELETE /messages/m-1%2Fpin", "GET /channels/c%201/messages/m-1%3Fx%23y"}));
}

TEST_F(MessageServiceTest, APageReadsNullListsAsEmptyAndSkipsTargetsThatAreNoObjects) {
    QHttpServer page;
    page.route("/channels/c1/messages", [] {
        // A braced list made up only of name and value pairs becomes a JSON object, so the
        // additional pair of braces is what makes "messages" an array with one object. The answer
        // also leaves out "has_more", which must read as false.
        const Json answer = {{"messages", {{{"id", "m1"}, {"channel_id", "c1"}}}},
                             {"reactions", {{"m1", nullptr}}},
                             {"tips", {{"m1", {{{"user_id", "u2"}}}}}},
                             {"reply_targets", {{"m0", {{"id", "m0"}, {"content", "earlier"}}}, {"m9", "gone"}}}};
        return QHttpServerResponse("application/json", QByteArray::fromStdString(answer.dump()));
    });
    const quint16 port = page.listen(QHostAddress::LocalHost);
    awaitTask(config.setCurrentCommunityBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port), false));
    const MessagePage loaded = awaitTask(messages.loadMessages("c1"));
    EXPECT_FALSE(loaded.hasMore);
    // The null list keeps its entry for "m1" but holds nothing, so a lookup and a loop over it
    // both work.
    EXPECT_TRUE(loaded.reactions.contains("m1"));
    EXPECT_TRUE(loaded.reactions.value("m1").isEmpty());
    EXPECT_EQ(loaded.tips.value("m1").first().userId, "u2");
    EXPECT_EQ(messages.replyTargets().value("m0").content, "earlier");
    // The value for "m9" is a plain string. It is skipped, while "m0" beside it is still taken
    // over.
    EXPECT_FALSE(messages.replyTargets().contains("m9"));
}

// A server cannot make one page carry more than the chat asks for: the newest messages of a
// page size are kept, with as many reactions and tips each and as many users on a reaction,
// and the rest is logged once.
TEST_F(MessageServiceTest, AnAbsurdPageIsCutToAPageOfPageSizedLists) {
    QHttpServer hostile;
    hostile.route("/channels/c1/messages", [] {
        Json messages = Json::array();
        Json targets = Json::object();
        // The messages run from m0 to m2999, so the newest hundred are m2900 to m2999. Each one
        // also gets a reply target, which makes 3000 of those too.
        for (int i = 0; i < 3000; ++i) {
            const std::string id = "m" + std::to_string(i);
            messages.push_back({{"id", id}, {"channel_id", "c1"}, {"content", "x"}});
            targets[id] = {{"id", id}, {"content", "earlier"}};
        }
        // These entries serve both as reactions and as tips, so each carries a user id beside its
        // emoji and count.
        Json many = Json::array();
        for (int i = 0; i < 5000; ++i)
            many.push_back({{"emoji", "e" + std::to_string(i)}, {"count", 1}, {"user_id", "u" + std::to_string(i)}});
        Json reactors = Json::array();
        for (int i = 0; i < 100000; ++i)
            reactors.push_back("u" + std::to_string(i));
        // Only the first reaction gets a long list of users, so the limit on users can be told
        // apart from the limit on reactions.
        many[0] = {{"emoji", "e0"}, {"count", 100000}, {"user_ids", reactors}};
        const Json answer = {{"messages", messages},
                             {"has_more", false},
                             {"reactions", {{"m2999", many}, {"m0", many}}},
                             {"tips", {{"m2999", many}}},
                             {"reply_targets", targets}};
        return QHttpServerResponse("application/json", QByteArray::fromStdString(answer.dump()));
    });
    const quint16 port = hostile.listen(QHostAddress::LocalHost);
    awaitTask(config.setCurrentCommunityBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port), false));
    DebugPrintCapture log;
    const MessagePage page = awaitTask(messages.loadMessages("c1"));
    ASSERT_EQ(page.messages.size(), MessageService::kPageSize);
    EXPECT_EQ(page.messages.first().id, "m2900");
    EXPECT_EQ(page.messages.last().id, "m2999") << "the newest, in the server's order";
    // The answer itself says that there is no more. Cutting messages off has to override that, or
    // the chat could not page back to m2899 and before.
    EXPECT_TRUE(page.hasMore) << "the older ones stay reachable";
    EXPECT_EQ(page.reactions.value("m2999").size(), MessageService::kPageSize);
    // Messages are kept from the end of the list but reactions from its start, so the hundred kept
    // here are e0 to e99.
    EXPECT_EQ(page.reactions.value("m2999").last().emoji, "e99");
    const Reaction popular = page.reactions.value("m2999").first();
    EXPECT_EQ(popular.userIds.size(), MessageService::kPageSize);
    EXPECT_EQ(popular.userIds.last(), "u99") << "the first reactors, in the server's order";
    EXPECT_EQ(popular.count, 100000) << "the chip still shows how many reacted";
    EXPECT_FALSE(page.reactions.contains("m0")) << "nothing is kept for messages outside the page";
    EXPECT_EQ(page.tips.value("m2999").size(), MessageService::kPageSize);
    // The 3000 targets of the answer are cut to a page size as well, so the map in the service
    // stays bounded.
    EXPECT_EQ(messages.replyTargets().size(), MessageService::kPageSize);
    EXPECT_EQ(log.lines().filter("[messages] a page carried more").size(), 1);
}

// The messages of a page answer with ids m<first>… oldest first, then `padding` spaces.
QByteArray pageAnswer(int first, int count, qsizetype padding = 0) {
    QByteArray text = "{\"messages\":[";
    for (int i = first; i < first + count; ++i) {
        if (i > first)
            text += ',';
        text += "{\"id\":\"m" + QByteArray::number(i) +
                "\",\"channel_id\":\"c1\",\"user_id\":\"u1\",\"content\":\"x\"}";
    }
    // The spaces stand between the closing bracket and the next comma, where JSON allows white
    // space, so padding changes the length of the answer but not its meaning.
    return text + ']' + QByteArray(padding, ' ') + ",\"has_more\":false}";
}

// The address sanitizer's runtime, where the executable carries it (the test code itself is built
// alike in the sanitizer and the optimised tree, so this is known only when it runs).
extern "C" __attribute__((weak)) int
__sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, size_t),
                                          void (*freed)(const volatile void*));
extern "C" __attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void* block);

// The most heap the process holds at once while it lives, above what it held when it began,
// counted through the address sanitizer's allocation hooks.
class HeapPeak {
public:
    HeapPeak() {
        // The static local installs the hooks once for the whole process. Installing them for each
        // object would count every block several times from the second object on.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        EXPECT_TRUE(installed);
        held = 0;
        peak = 0;
        // Switched on last, after both totals are back at zero.
        counting = true;
    }
    ~HeapPeak() { counting = false; }
    qint64 bytes() const { return peak; }

private:
    // Runs inside the allocator, so it must not allocate memory itself; it touches nothing but the
    // atomic totals.
    static void allocated(const volatile void*, size_t size) {
        if (!counting)
            return;
        // The sum is taken from the addition itself, because reading the total again could include
        // what another thread has added meanwhile.
        const qint64 now = held += qint64(size);
        qint64 before = peak;
        // Raises the peak unless it is already as high. A failed exchange loads the current peak
        // into before: with now at 800 and before at 500, another thread storing 900 makes the
        // exchange fail, before becomes 900 and the loop ends.
        while (now > before && !peak.compare_exchange_weak(before, now)) {
        }
    }
    // Blocks from before the count began are subtracted too, so the total is the change since then
    // and may fall below zero: freeing an old block of 100 bytes and allocating 300 leaves 200.
    static void freed(const volatile void* block) {
        if (counting)
            held -= qint64(__sanitizer_get_allocated_size(block));
    }

    // Atomic because the hooks run on whichever thread allocates or frees.
    static inline std::atomic<bool> counting = false;
    static inline std::atomic<qint64> held = 0;
    static inline std::atomic<qint64> peak = 0;
};

// An answer far longer than a page costs what a page holds: the messages before the newest are
// dropped while it is read, so 100,000 of them take no more memory than a page padded with
// spaces to the same length.
TEST_F(MessageServiceTest, AHugePageIsCutWhileItIsRead) {
    // The hooks are declared weak, so without the sanitizer they have a null address instead of
    // breaking the link. This check must come before a HeapPeak is made, whose constructor calls
    // one of them.
    if (__sanitizer_install_malloc_and_free_hooks == nullptr)
        GTEST_SKIP() << "the heap is counted through the address sanitizer's allocation hooks";
    const QByteArray huge = pageAnswer(0, 100000);
    // One message more than a page, m99899 to m99999. The answer says that there is no more, so
    // the extra message is what makes hasMore true for this channel as well.
    const QByteArray page = pageAnswer(99899, 101);
    // Padded to exactly the length of the huge answer, so sending and receiving cost about the
    // same in both runs and the difference lies in reading the messages.
    const QByteArray padded = pageAnswer(99899, 101, huge.size() - page.size());
    QHttpServer hostile;
    hostile.route("/channels/huge/messages",
                  [&huge] { return QHttpServerResponse("application/json", huge); });
    hostile.route("/channels/padded/messages",
                  [&padded] { return QHttpServerResponse("application/json", padded); });
    const quint16 port = hostile.listen(QHostAddress::LocalHost);
    awaitTask(config.setCurrentCommunityBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port), false));

    const auto load = [this](const char* channel) {
        // Begins before the request, so receiving the answer is counted along with reading it.
        const HeapPeak heap;
        const MessagePage loaded = awaitTask(messages.loadMessages(channel));
        EXPECT_EQ(loaded.messages.size(), MessageService::kPageSize);
        EXPECT_EQ(loaded.messages.last().id, "m99999");
        EXPECT_TRUE(loaded.hasMore);
        return heap.bytes();
    };
    const qint64 paddedPeak = load("padded");
    const qint64 hugePeak = load("huge");
    // A message takes about 63 bytes here, so the huge answer has some 6.3 million and a quarter
    // of it is about 1.6 million. That allows less than 16 bytes for each message, too little to
    // hold all of them at once.
    EXPECT_LT(hugePeak, paddedPeak + huge.size() / 4);
}

TEST_F(MessageServiceTest, ServerSearchKeepsTheChannelsWithHitsInTheGivenOrder) {
    addTextChannel("c3");
    addTextChannel("c4");
    PeerUser& brook = addPeer("brook@example.com");
    brook.post("c4", "apple pie");
    brook.post("c1", "apple tart");
    brook.post("c3", "plums");

    // Of the four channels, "c3" has no hit and "gone" does not exist. Both drop out, and the
    // other two keep the order of the request.
    const QList<ChannelSearchHits> hits = awaitTask(messages.searchServerMessages({"c3", "c4", "c1", "gone"}, "apple"));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].channelId, "c4");
    EXPECT_EQ(hits[1].channelId, "c1");
    // The unknown channel was asked, so its refusal is left out of the result without failing the
    // whole search.
    EXPECT_EQ(requests("GET /channels/gone/messages/search"), 1);

    for (const QStringList& channels : {QStringList{"c1"}, QStringList{}}) {
        // Pairs the one channel with a blank query, and the empty channel list with a real query,
        // so each reason for an empty result is tried alone.
        const QString query = channels.isEmpty() ? "apple" : "   ";
        EXPECT_TRUE(awaitTask(messages.searchServerMessages(channels, query)).isEmpty());
    }
    // Still the one request from the first search: a blank query is answered without asking the
    // server.
    EXPECT_EQ(requests("GET /channels/c1/messages/search"), 1);
}

TEST_F(MessageServiceTest, AnotherUsersMessagesAndTypingReachTheSubscriber) {
    addTextChannel("c3");
    QObject view;
    QList<Json> created;
    QList<Json> updated;
    QList<std::pair<QString, QString>> deleted;
    QList<QStringList> purged;
    QList<Json> typing;
    // The callbacks are told apart by position: new, updated, deleted and purged messages.
    messages.subscribeToMessages("c1", &view,
                                 {[&](const Json& m) { created << m; }, [&](const Json& m) { updated << m; },
                                  [&](const QString& id, const QString& channel) { deleted << std::pair{id, channel}; },
                                  [&](const QStringList& ids) { purged << ids; }});
    messages.subscribeToTyping("c1", &view, [&](const Json& event) { typing << event; });

    PeerUser& brook = addPeer("brook@example.com");
    ASSERT_TRUE(brook.connectSocket());
    // Posted before the message in "c1", so once that one has arrived, a count of one shows that
    // this one was passed over.
    brook.post("c3", "elsewhere");
    const QString id = brook.post("c1", "here");
    ASSERT_TRUE(waitUntil([&] { return !created.isEmpty(); }));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first()["id"], id.toStdString());
    EXPECT_EQ(created.first()["author_id"], brook.userId().toStdString());

    brook.request("PATCH", "/messages/" + id, {{"content", "here, edited"}});
    ASSERT_TRUE(waitUntil([&] { return !updated.isEmpty(); }));
    EXPECT_EQ(updated.first()["content"], "here, edited");
    brook.request("DELETE", "/messages/" + id);
    ASSERT_TRUE(waitUntil([&] { return !deleted.isEmpty(); }));
    EXPECT_EQ(deleted.first(), (std::pair<QString, QString>{id, "c1"}));

    // The same order for typing: the event of the other channel goes first, and the one that must
    // arrive follows.
    brook.sendFrame({{"type", "typing"}, {"channel_id", "c3"}});
    brook.sendFrame({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return !typing.isEmpty(); }));
    ASSERT_EQ(typing.size(), 1);
    EXPECT_EQ(typing.first()["user_id"], brook.userId().toStdString());

    // The app's typing reaches Brook, not the app's own socket.
    messages.sendTypingIndicator("c1");
    // Waiting for Brook's copy first makes sure that the server has handled the frame before the
    // app's own count is read.
    ASSERT_TRUE(brook.waitForEvent("typing", [&](const Json& e) { return e["user_id"] == ownId(); }));
    EXPECT_EQ(typing.size(), 1);
}

TEST_F(MessageServiceTest, EventsOfOtherChannelsOrOfTheWrongShapeCallNothing) {
    QObject view;
    QStringList calls;
    messages.subscribeToMessages(
        "c1", &view,
        {[&](const Json& m) { calls << "new " + jsonTextForm(m.value("id", Json())); },
         [&](const Json&) { calls << "updated"; }, [&](const QString& id, const QString&) { calls << "deleted " + id; },
         [&](const QStringList& ids) { calls << "purged " + ids.join(','); }});
    // Ids are taken as text, so 42 and 7 arrive as "42" and "7". Empty ids are dropped from a
    // purge, and a purge left with none calls nothing, as does a deletion without an id. A channel
    // id given as a number does not match, and a message that is no object is ignored even with
    // the right channel beside it.
    const Json events[] = {
        {{"type", "new_message"}, {"message", {{"id", "x1"}, {"channel_id", "c2"}}}},
        {{"type", "new_message"}, {"message", {{"id", "x2"}, {"channel_id", 1}}}},
        {{"type", "new_message"}, {"message", "not an object"}, {"channel_id", "c1"}},
        {{"type", "message_updated"}, {"message", {{"id", "x3"}, {"channel_id", "c9"}}}},
        {{"type", "message_deleted"}, {"channel_id", "c1"}},
        {{"type", "message_deleted"}, {"message_id", "x4"}, {"channel_id", "c2"}},
        {{"type", "messages_purged"}, {"channel_id", "c1"}, {"message_ids", {"", ""}}},
        {{"type", "messages_purged"}, {"channel_id", "c1"}, {"message_ids", {"", 7, "x5"}}},
        {{"type", "message_deleted"}, {"message_id", 42}, {"channel_id", "c1"}},
        {{"type", "new_message"}, {"message", {{"id", "last"}, {"channel_id", "c1"}}}},
    };
    for (const Json& event : events)
        community.events().push(event);
    // The last event is a valid one for this channel, so its arrival means that the ones pushed
    // before it have had their turn.
    ASSERT_TRUE(waitUntil([&] { return calls.contains("new last"); }));
    EXPECT_EQ(calls, (QStringList{"purged 7,x5", "deleted 42", "new last"}));
}

// The channel column subscribes to every channel of a server for new messages alone: each
// subscription holds on to the socket only for the kinds of event it was given a callback for.
TEST_F(MessageServiceTest, ASubscriptionListensOnlyToTheKindsItHasCallbacksFor) {
    QObject view;
    QStringList created;
    messages.subscribeToMessages("c1", &view,
                                 {[&](const Json& m) { created << jsonTextForm(m["id"]); }, {}, {}, {}});
    // The null receiver and slot below match every connection to the signal, so a false result
    // means that nobody listens to that kind of event.
    WsClient& socket = *config.communityWs();
    // A disconnect that finds nothing to end returns false.
    for (const char* kind : {"message_updated", "message_deleted", "messages_purged"})
        EXPECT_FALSE(QObject::disconnect(socket.on(kind), &WsEventChannel::event, nullptr, nullptr)) << kind;
    // The loop above left "new_message" out, since asking in this way would have ended the
    // subscription that has to deliver here.
    community.events().push({{"type", "new_message"}, {"message", {{"id", "m1"}, {"channel_id", "c1"}}}});
    ASSERT_TRUE(waitUntil([&] { return !created.isEmpty(); }));
    EXPECT_EQ(created, QStringList{"m1"});
}

TEST_F(MessageServiceTest, TypingWithoutAConnectedSocketIsDropped) {
    // The client object stays in place without a connection, so the indicator has nowhere to go
    // and must vanish quietly instead of throwing.
    config.communityWs()->disconnect();
    EXPECT_NO_THROW(messages.sendTypingIndicator("c1"));
}

TEST_F(MessageServiceTest, SubscriptionsEndWithTheSocketOfTheServerLeft) {
    QObject view;
    int calls = 0;
    messages.subscribeToMessages("c1", &view, {[&](const Json&) { ++calls; }, {}, {}, {}});
    devserver::DevServer other;
    ASSERT_TRUE(other.listen());
    // The second server has to accept tokens issued by the first, because both the app and Brook
    // come to it with those.
    other.acceptTokensOf(*server);
    WsClient* socketAfter = nullptr;
    // Connected before the switch, since the signal is the only way this test learns of the new
    // socket.
    QObject::connect(&config, &ApiConfig::communityServerSwitched, [&](WsClient* socket) { socketAfter = socket; });
    awaitTask(config.setCurrentCommunityBaseUrl(other.url().toString()));
    ASSERT_TRUE(socketAfter);
    // The caller subscribes again on the switch; only that subscription hears the new server.
    int callsAfter = 0;
    messages.subscribeToMessages("c1", &view, {[&](const Json&) { ++callsAfter; }, {}, {}, {}});
    // A message posted before the app's new socket has authenticated could be sent out with nobody
    // there to receive it, and the wait after it would fail.
    ASSERT_TRUE(waitUntil([&] { return other.events().authenticatedCount() == 1; }));
    PeerUser brook(other, *server, "brook@example.com");
    brook.post("c1", "on the other server");
    ASSERT_TRUE(waitUntil([&] { return callsAfter == 1; }));
    // Both subscriptions have the same view and channel id, so only the socket tells them apart:
    // the first one stayed with the server that was left.
    EXPECT_EQ(calls, 0);
}
