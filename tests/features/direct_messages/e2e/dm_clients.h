#pragma once

#include "tests/support/driver_process.h"
#include "tests/support/scoped_env.h"
#include "tools/devserver/dev_server.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace belmiq::testing {

// Two-client tests of direct conversations: clients that boot the app over the devserver with
// encryption on, made friends in the devserver's graph (the friends test goes the way there),
// and the steps users take through the home screen.
class DmClients : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // A client signed in as `username`, on its home screen. A new user is befriended with every
    // earlier one; a known one signs in on another computer, which has nothing of the first.
    std::unique_ptr<DriverProcess> client(const QString& username, const QString& displayName) {
        const QString email = username + QStringLiteral("@example.com");
        const Json pair = server.auth().signIn(email);
        const QString id = server.auth().accountIdByEmail(email).value_or(QString());
        if (!_users.contains(id)) {
            server.state().profiles[id.toStdString()] = {{"username", username.toStdString()},
                                                         {"display_name", displayName.toStdString()}};
            for (const QString& other : std::as_const(_users))
                befriend(id, other);
            _users << id;
        }
        auto made = std::make_unique<DriverProcess>(DriverProcess::appDriver(), server.url());
        made->command(QStringLiteral("signin %1 %2")
                          .arg(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
        EXPECT_TRUE(made->ready()) << made->log().toStdString();
        return made;
    }

    // Turns encryption on in the settings' encryption tab and writes the phrase down; the phrase.
    QString enrol(DriverProcess& user) {
        user.command(QStringLiteral("click account_settings_button"));
        user.command(QStringLiteral("click settings_tab_encryption"));
        user.command(QStringLiteral("click e2ee_turn_on"));
        const QString phrase = writeDownPhrase(user);
        user.command(QStringLiteral("click settings_close"));
        return phrase;
    }

    // A user who lost the phrase starts over with a new key from the encryption tab's restore flow.
    void startOver(DriverProcess& user) {
        user.command(QStringLiteral("click account_settings_button"));
        user.command(QStringLiteral("click settings_tab_encryption"));
        user.command(QStringLiteral("click e2ee_restore_open"));
        EXPECT_TRUE(user.waitForState([](const Json& state) { return asksForPhrase(state); }))
            << user.state().dump() << errorsOf(user);
        user.command(QStringLiteral("click e2ee_lost_phrase"));
        user.command(QStringLiteral("click e2ee_start_over_ack"));
        user.command(QStringLiteral("click e2ee_start_over_confirm"));
        writeDownPhrase(user);
        user.command(QStringLiteral("click settings_close"));
    }

    // Goes through an enrolment from its first step: writes the phrase down as it shows and gives
    // back the words it asks for; the phrase.
    QString writeDownPhrase(DriverProcess& user) {
        user.command(QStringLiteral("click e2ee_intro_continue"));
        EXPECT_TRUE(user.waitForState([](const Json& state) {
            return state["e2ee"].is_object() && state["e2ee"]["words"].size() == 12;
        })) << user.state().dump()
            << errorsOf(user);
        const Json words = user.state()["e2ee"]["words"];
        QStringList phrase;
        for (const Json& word : words)
            phrase << QString::fromStdString(word.get<std::string>());
        user.command(QStringLiteral("click e2ee_phrase_written"));
        EXPECT_TRUE(user.waitForState([](const Json& state) {
            return state["e2ee"].is_object() && state["e2ee"]["confirm"].size() == 2;
        })) << user.state().dump()
            << errorsOf(user);
        for (const Json& position : user.state()["e2ee"]["confirm"])
            user.command(QStringLiteral("type e2ee_confirm_word_%1 %2")
                             .arg(position.get<int>())
                             .arg(phrase.value(position.get<int>() - 1)));
        user.command(QStringLiteral("click e2ee_confirm_done"));
        EXPECT_TRUE(user.waitForState([](const Json& state) { return state["e2ee"].is_null(); }))
            << user.state().dump() << errorsOf(user);
        return phrase.join(u' ');
    }

    static bool asksForPhrase(const Json& state) {
        return state["e2ee"].is_object() && state["e2ee"]["restore"] == true;
    }

    // From the rail's home button to the friends page's All tab and the friend's Message action.
    void openConversation(DriverProcess& user, const QString& friendId) {
        user.command(QStringLiteral("click rail_home_button"));
        user.command(QStringLiteral("click-row dm_list_rows friends"));
        user.command(QStringLiteral("click-segment friends_tabs 1"));
        user.command(QStringLiteral("click-hotspot friends_all_list friend_%1 message").arg(friendId));
        EXPECT_TRUE(user.waitForState([](const Json& state) { return state["dm"].is_object(); }))
            << user.state().dump() << errorsOf(user);
    }

    static void say(DriverProcess& user, const QString& text) {
        user.command(QStringLiteral("type composer_field ") + text);
        user.command(QStringLiteral("key Return"));
    }

    // Names `path` in the file dialog that is opening and accepts it, as typing a path does.
    static void answerFileDialog(DriverProcess& user, const QString& path) {
        user.command(QStringLiteral("click fileNameEdit"));
        user.command(QStringLiteral("key Ctrl+A"));
        user.command(QStringLiteral("key Backspace"));
        user.command(QStringLiteral("type fileNameEdit ") + path);
        user.command(QStringLiteral("key Return"));
    }

    // Names `path` in the save dialog that is opening; what was saved there once it holds `size`
    // bytes (empty when it never does).
    static QByteArray saveAs(DriverProcess& user, const QString& path, qsizetype size) {
        answerFileDialog(user, path);
        if (!waitUntil([&] { return QFileInfo(path).size() == size; }, DriverProcess::kWaitMs))
            return {};
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Picks the file in the file dialog of the composer's attach button, waits for its upload
    // and sends it.
    static void sendFile(DriverProcess& user, const QString& path) {
        user.command(QStringLiteral("click composer_add"));
        answerFileDialog(user, path);
        EXPECT_TRUE(user.waitForState([](const Json& state) {
            return state["dm"].is_object() && state["dm"]["staged"] == 1 && state["dm"]["uploading"] == false;
        })) << user.state().dump()
            << errorsOf(user);
        user.command(QStringLiteral("click composer_send"));
        EXPECT_TRUE(user.waitForState([](const Json& state) {
            return state["dm"].is_object() && state["dm"]["staged"] == 0;
        })) << user.state().dump();
    }

    // The key of the shown conversation row that reads `text`, empty for none.
    static std::string rowReading(const Json& state, const std::string& text) {
        if (!state["dm"].is_object())
            return {};
        for (const Json& row : state["dm"]["rows"])
            for (const Json& read : row["texts"])
                if (read.get<std::string>().find(text) != std::string::npos)
                    return row["key"].get<std::string>();
        return {};
    }

    static bool showsStrip(const Json& state, const std::string& name) {
        if (!state["dm"].is_object())
            return false;
        for (const Json& strip : state["dm"]["strips"])
            if (strip == name)
                return true;
        return false;
    }

    // Every message, conversation and stored file of the devserver, as it keeps them.
    QByteArray everythingStored() {
        QByteArray all;
        for (const QList<Json>& messages : std::as_const(server.account().dm.messages))
            for (const Json& message : messages)
                all += QByteArray::fromStdString(message.dump());
        for (const auto& object : server.account().objects.objects)
            all += object.bytes;
        for (const Json& conversations : std::as_const(server.account().dmConversations))
            all += QByteArray::fromStdString(conversations.dump());
        return all;
    }

    static std::string errorsOf(DriverProcess& process) { return process.errors().join(", ").toStdString(); }

    devserver::DevServer server;

private:
    void befriend(const QString& one, const QString& other) {
        devserver::FriendGraph& graph = server.account().friends;
        graph.rows.push_back(
            {{"id", "fr-" + std::to_string(graph.nextId++)},
             {"user_id", one.toStdString()},
             {"friend_id", other.toStdString()},
             {"status", "accepted"},
             {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
    }

    ScopedEnv _encryption{"E2EE_ENABLED", QByteArray("true")};
    QStringList _users;
};

} // namespace belmiq::testing
