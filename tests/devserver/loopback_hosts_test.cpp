#include "tests/devserver/dev_server_user.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/provider_settings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace belmiq::devserver;
using belmiq::devserver::testing::DevServerUser;

namespace {

// Every address-looking text anywhere in a JSON document.
void collectAddresses(const Json& value, QStringList& found) {
    static const QRegularExpression address(QStringLiteral(R"([a-z][a-z0-9+.-]*://[^\s"'<>]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (value.is_string()) {
        QRegularExpressionMatchIterator matches =
            address.globalMatch(QString::fromStdString(value.get<std::string>()));
        while (matches.hasNext())
            found << matches.next().captured();
    } else if (value.is_structured()) {
        for (const Json& element : value)
            collectAddresses(element, found);
    }
}

// The devserver as a user runs it by hand: the demo community on a port of its own, two accounts
// seated on it, one of which made a free server and an invite.
class LoopbackHosts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(server.openDemoCommunity());
        ownPorts = {server.url().port(), server.communityUrl().port()};
    }

    // Fails on an address of `answer` that is not one of the devserver's own.
    void expectOnlyOwnHosts(const QString& route, const Json& answer) {
        QStringList addresses;
        collectAddresses(answer, addresses);
        for (const QString& text : addresses) {
            const QUrl address(text);
            EXPECT_TRUE(address.host() == QLatin1String("127.0.0.1") && ownPorts.contains(address.port()))
                << route.toStdString() << " names " << text.toStdString();
        }
    }

    DevServer server;
    QSet<int> ownPorts;
};

TEST_F(LoopbackHosts, NoAnswerNamesAHostOtherThanTheDevserversOwn) {
    DevServerUser owner(server, QStringLiteral("owner@example.test"));
    DevServerUser member(server, QStringLiteral("member@example.test"));
    for (DevServerUser* user : {&owner, &member})
        ASSERT_EQ(user->request("GET", "/me/servers").first, 200);
    const auto [created, madeServer] =
        owner.request("POST", "/servers", {{"name", "Caves"}, {"tier", "free"}, {"is_public", true}});
    ASSERT_EQ(created, 201);
    const QString freeServerId = QString::fromStdString(madeServer["server"]["id"].get<std::string>());
    server.state().members[owner.id.toStdString()] = {
        {"roles", Json::array({{{"permissions", grant::createInvite}}})}};
    const auto [invited, invite] = owner.request("POST", "/invites", Json::object());
    ASSERT_EQ(invited, 201);
    expectOnlyOwnHosts(QStringLiteral("POST /servers"), madeServer);
    expectOnlyOwnHosts(QStringLiteral("POST /invites"), invite);

    const struct {
        DevServerUser& user;
        QString path;
    } reads[] = {
        {owner, "/me/servers"},
        {member, "/me/servers"},
        {owner, "/servers/" + freeServerId},
        {member, "/servers/discover?online=false"},
        {member, "/servers/discover/trending"},
        {member, "/invites/" + QString::fromStdString(invite.value("code", ""))},
    };
    for (const auto& read : reads) {
        const auto [status, answer] = read.user.request("GET", read.path);
        EXPECT_EQ(status, 200) << read.path.toStdString();
        expectOnlyOwnHosts(QStringLiteral("GET ") + read.path, answer);
    }
}

// What scripts/run.sh sets for the app comes from the same list the devserver prints.
TEST_F(LoopbackHosts, EveryProviderSettingIsAStandInOfTheDevserver) {
    Json settings = Json::object();
    for (const auto& [key, value] : providerSettings(server.url()))
        settings[key.toStdString()] = value.toStdString();
    expectOnlyOwnHosts(QStringLiteral("provider settings"), settings);
}

} // namespace
