/*
 * Checks which crash events are held back and what a reported one looks like on the wire. Events
 * are built by hand with eventOf or from an exception by CrashReporter::handledEvent, and
 * shouldDropCrashEvent then judges them. The last test takes the whole path against a local
 * devserver: init receives the DSN and runs the app, report applies the filter and posts, and the
 * capture endpoint gives back what arrived.
 */
#include "core/analytics/crash_event.h"
#include "core/analytics/crash_reporter.h"
#include "core/api/api_exception.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/utils/json.h"

using namespace belmiq;
using Kind = CrashEvent::ErrorKind;

namespace {

// The defaults describe a handled error without API status or stack frames, so a case spells out
// only what matters to it. `handled` has three values: nullopt is an exception without mechanism
// information, which is not the same as false.
CrashEvent eventOf(Kind kind, int status = 0, std::optional<bool> handled = true, QString text = "boom",
                   QStringList frames = {}) {
    CrashEvent event;
    event.errorKind = kind;
    event.apiStatus = status;
    event.errorText = text;
    event.exceptions.append({"Error", text, handled, "hook", frames});
    return event;
}

// Neighbouring rows differ in one property. A handled 503 is dropped but an unhandled one is kept,
// and the null track text is dropped only when the frames also name
// RoomClient::republishAllTracks.
TEST(CrashFilter, DecisionTable) {
    struct Case {
        const char* name;
        CrashEvent event;
        bool dropped;
    };
    const Case cases[] = {
        {"api 404 handled", eventOf(Kind::apiException, 404), false},
        {"api 503 handled", eventOf(Kind::apiException, 503), true},
        {"api 503 unhandled", eventOf(Kind::apiException, 503, false), false},
        {"network handled", eventOf(Kind::networkException), true},
        {"network without mechanism", eventOf(Kind::networkException, 0, std::nullopt), true},
        {"timeout unhandled", eventOf(Kind::timeout, 0, false), false},
        {"other", eventOf(Kind::other), false},
        {"republish null track",
         eventOf(Kind::other, 0, true, "addTransceiver(): track is null", {"main", "RoomClient::republishAllTracks"}),
         true},
        {"null track elsewhere", eventOf(Kind::other, 0, true, "addTransceiver(): track is null", {"main"}), false},
        {"audio publish", eventOf(Kind::other, 0, true, "can't addTransceiver now", {"RoomClient::publishAudioTrack"}),
         true},
        {"join wait",
         eventOf(Kind::roomTimeout, 0, true, "timed out", {"RoomClient::onParticipantUpdate", "RoomClient::waitFor"}),
         true},
        {"room timeout elsewhere", eventOf(Kind::roomTimeout, 0, true, "timed out", {"RoomClient::waitFor"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shouldDropCrashEvent(c.event), c.dropped) << c.name;

    // The exception in the list is still marked handled; wrapperHandled being false is enough by
    // itself to keep a 503 that the table drops.
    CrashEvent wrapped = eventOf(Kind::apiException, 503);
    wrapped.wrapperHandled = false;
    EXPECT_FALSE(shouldDropCrashEvent(wrapped));
}

// handledEvent gets only an exception_ptr, so the kind has to come from the type of the exception
// inside; a plain std::runtime_error ends up as Kind::other and is kept.
TEST(CrashReporter, HandledErrorsAreJudgedByTheirKind) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        Kind kind;
        bool dropped;
    };
    const Case cases[] = {
        {"client error", std::make_exception_ptr(ApiException(404, "not found")), Kind::apiException, false},
        {"server error", std::make_exception_ptr(ApiException(503, "unavailable")), Kind::apiException, true},
        {"network", std::make_exception_ptr(NetworkException("refused")), Kind::networkException, true},
        {"other", std::make_exception_ptr(std::runtime_error("boom")), Kind::other, false},
    };
    for (const Case& c : cases) {
        const CrashEvent event = CrashReporter::handledEvent(c.error);
        EXPECT_EQ(event.errorKind, c.kind) << c.name;
        // The filter result below depends on this: a 503 that counted as unhandled would be kept.
        EXPECT_FALSE(event.isUnhandled()) << c.name;
        EXPECT_EQ(shouldDropCrashEvent(event), c.dropped) << c.name;
    }
    EXPECT_EQ(CrashReporter::handledEvent(std::make_exception_ptr(ApiException(503, "unavailable"))).apiStatus, 503);
}

TEST(CrashReportTarget, ReadsTheDsn) {
    // The user part becomes the key and the path the project, so `/42` turns into
    // `/api/42/envelope/` on the same host. An empty DSN or one with the key `short` gives no
    // target.
    const auto target = CrashReportTarget::fromDsn("https://0123456789abcdef0123456789abcdef@ingest.example.test/42");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->publicKey, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(target->envelopeUrl.toString(), "https://ingest.example.test/api/42/envelope/");
    EXPECT_FALSE(CrashReportTarget::fromDsn(""));
    EXPECT_FALSE(CrashReportTarget::fromDsn("https://short@ingest.example.test/42"));
}

TEST(CrashReporter, ReportsThatPassTheFilterArePostedAsAnEnvelope) {
    belmiq::testing::DevServerProcess server;
    ASSERT_TRUE(server.start());
    QUrl dsn = server.url();
    dsn.setUserName("0123456789abcdef0123456789abcdef");
    dsn.setPath("/7");
    bool ran = false;
    // A coroutine lambda reaches its captures through the closure object, so the closure and `ran`
    // both have to outlive the wait below.
    std::function<QCoro::Task<>()> app = [&ran]() -> QCoro::Task<> {
        ran = true;
        co_return;
    };
    QCoro::waitFor(CrashReporter::init(CrashReportOptions{dsn.toString()}, app));
    EXPECT_TRUE(ran);

    // The result tells whether the event was sent. The handled network error is filtered out,
    // which is why exactly one envelope is expected below.
    EXPECT_TRUE(QCoro::waitFor(CrashReporter::report(eventOf(Kind::apiException, 404, true, "not found"))));
    EXPECT_FALSE(QCoro::waitFor(CrashReporter::report(eventOf(Kind::networkException))));

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url().resolved(QUrl("/_test/captured")))));
    belmiq::testing::waitUntil([&] { return reply->isFinished(); });
    const Json envelopes = parseJson(reply->readAll())["envelopes"];
    ASSERT_EQ(envelopes.size(), 1u);
    EXPECT_EQ(envelopes[0]["project"], "7");
    EXPECT_NE(envelopes[0]["auth"].get<std::string>().find("sentry_key=0123456789abcdef0123456789abcdef"),
              std::string::npos);
    const QList<QByteArray> lines = QByteArray::fromStdString(envelopes[0]["envelope"]).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(parseJson(lines[1])["type"], "event");
    EXPECT_EQ(parseJson(lines[2])["exception"]["values"][0]["value"], "not found");
}

} // namespace
