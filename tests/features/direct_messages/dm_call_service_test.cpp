/*
 * Follows a call through DmCallService from ringing to its end. The first test has a service each
 * for Alice and Bob, which learn of the call through their own sockets from the test server; the
 * second feeds calls in by applyCall and has no client, so it sees the local rules alone. In both,
 * a decline silences the call at once, while the call itself stays until its end arrives.
 */
#include "core/api/api_config.h"
#include "core/services/dm_call_service.h"
#include "tests/features/direct_messages/dm_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class DmCallServiceTest : public belmiq::testing::DmPairTest {
protected:
    // The service keeps a reference to the user through this lambda, so the user must outlive it.
    // Here the users belong to the fixture and the services to the test body, which ends first.
    std::unique_ptr<DmCallService> callsOf(belmiq::testing::DmUser& user) {
        auto calls = std::make_unique<DmCallService>([&user] { return user.device->config.coreApi(); });
        calls->follow(user.device->config.coreWs());
        return calls;
    }
};

} // namespace

TEST_F(DmCallServiceTest, ACallRingsThePartnerUntilDeclinedAndLeavesAMissedCallRecord) {
    auto aliceCalls = callsOf(alice);
    auto bobCalls = callsOf(bob);
    alice.device->use();
    const std::optional<DmCallJoin> joined = awaitTask(aliceCalls->join(conversation));
    ASSERT_TRUE(joined.has_value());
    EXPECT_FALSE(aliceCalls->incoming(alice.id()).has_value()) << "the caller's own call does not ring them";

    // Bob has not asked for anything yet, so the call can only have reached him through the
    // socket.
    ASSERT_TRUE(waitUntil([&] { return bobCalls->incoming(bob.id()).has_value(); }));
    EXPECT_FALSE(bobCalls->incoming(std::nullopt).has_value()) << "nobody signed in, nothing rings";
    bob.device->use();
    awaitTask(bobCalls->refresh());
    EXPECT_TRUE(bobCalls->enabled());
    ASSERT_TRUE(bobCalls->callIn(conversation).has_value());

    QSignalSpy changed(bobCalls.get(), &DmCallService::callsChanged);
    // The task starts at once and is held without being awaited, so the next checks see the state
    // while the answer is still out.
    QCoro::Task<> declining = bobCalls->decline(conversation);
    EXPECT_FALSE(bobCalls->incoming(bob.id()).has_value()) << "the card goes before the server answers";
    EXPECT_GE(changed.count(), 1);
    awaitTask(std::move(declining));

    // Nobody else rings or sits in the call: it ends, and the conversation records a missed call.
    ASSERT_TRUE(waitUntil([&] { return !bobCalls->callIn(conversation).has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return !aliceCalls->callIn(conversation).has_value(); }));
    const QList<Json> stored = server.account().dm.messages.value(conversation);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.last()["kind"], "call");
    EXPECT_EQ(stored.last()["meta"]["missed"], true);
    // The record is in the caller's name, although it was Bob who ended the ringing.
    EXPECT_EQ(stored.last()["sender_id"], alice.id().toStdString());
}

TEST_F(DmCallServiceTest, ADeclinedCallStaysQuietUntilItEnds) {
    DmCallService calls([] { return std::shared_ptr<ApiClient>(); });
    const Json ringing = {{"id", "call-2"},
                          {"conversation_id", "c1"},
                          {"ended_at", nullptr},
                          {"members", Json::array({{{"user_id", "u-me"}, {"state", "ringing"}}})}};
    calls.applyCall("c1", ringing);
    EXPECT_TRUE(calls.incoming(QStringLiteral("u-me")).has_value());
    QCoro::waitFor(calls.decline("c1"));
    EXPECT_FALSE(calls.incoming(QStringLiteral("u-me")).has_value());
    // The decline is remembered by call id: call-2 stays quiet when it is applied again, while
    // call-3 in the same conversation rings.
    calls.applyCall("c1", ringing);
    EXPECT_FALSE(calls.incoming(QStringLiteral("u-me")).has_value()) << "the same call again stays declined";
    // A late end of another call of the conversation changes nothing and tells nobody.
    QSignalSpy changed(&calls, &DmCallService::callsChanged);
    calls.applyCall("c1",
                    {{"id", "call-1"}, {"conversation_id", "c1"}, {"ended_at", "2026-12-16T10:00:00Z"}});
    EXPECT_TRUE(calls.callIn("c1").has_value());
    EXPECT_EQ(changed.count(), 0);
    // This end carries the id of the current call, so it removes the call and signals once. The
    // end of call-1 above did neither.
    calls.applyCall("c1",
                    {{"id", "call-2"}, {"conversation_id", "c1"}, {"ended_at", "2026-12-16T10:01:00Z"}});
    EXPECT_FALSE(calls.callIn("c1").has_value());
    EXPECT_EQ(changed.count(), 1);
    Json next = ringing;
    next["id"] = "call-3";
    calls.applyCall("c1", next);
    EXPECT_TRUE(calls.incoming(QStringLiteral("u-me")).has_value()) << "a new call rings again";
}
