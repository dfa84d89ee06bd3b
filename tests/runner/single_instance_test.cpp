#include "engine/event_channel.h"
#include "runner/link_forwarder.h"
#include "runner/single_instance.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

QString uniqueName() {
    return QStringLiteral("belmiq-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(SingleInstance, ALaterLaunchHandsItsArgumentsToTheRunningOne) {
    const QString name = uniqueName();
    runner::SingleInstance first(name);
    EXPECT_FALSE(first.handOver({"nobody listens yet"}, 200));
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &runner::SingleInstance::argumentsReceived,
                     [&](const QStringList& arguments) { received << arguments; });

    runner::SingleInstance second(name);
    EXPECT_TRUE(second.handOver({"--autostart", "belmiq://j/cave?code=K1"}));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first(), (QStringList{"--autostart", "belmiq://j/cave?code=K1"}));
}

TEST(LinkForwarder, LinksWaitUntilTheAppListens) {
    const QString channelName = uniqueName();
    runner::LinkForwarder forwarder(channelName);
    forwarder.forward({"--after-update", "belmiq://join/early"});

    engine::EventChannel channel(channelName);
    QStringList links;
    QObject::connect(&channel, &engine::EventChannel::event, [&](const QVariant& link) { links << link.toString(); });
    channel.listen();
    ASSERT_TRUE(waitUntil([&] { return links.size() == 1; }));
    forwarder.forward({"https://app.belmiq.app/j/later"});
    ASSERT_TRUE(waitUntil([&] { return links.size() == 2; }));
    EXPECT_EQ(links, (QStringList{"belmiq://join/early", "https://app.belmiq.app/j/later"}));
}

} // namespace
