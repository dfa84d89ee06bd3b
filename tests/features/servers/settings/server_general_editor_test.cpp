/*
 * Drives ServerGeneralEditor without any widgets and reads what reaches the server. An editor is
 * opened on a snapshot of the fixture's server record; its setters then start a save or leave one
 * waiting, and close() runs what is still waiting. Outcomes show in the PATCH bodies, the stored
 * record, the status signal and the count of change callbacks. The record has to be prepared
 * before opened() is called, since the editor works from that snapshot.
 */
#include "core/services/server_service.h"
#include "core/utils/clock.h"
#include "features/servers/services/server_general_editor.h"
#include "tests/support/community_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::waitUntil;

namespace {

// The general tab's saves, as the core server receives them.
class ServerGeneralEditorTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        coreServer()["owner_id"] = ownId();
        // Requests meant for the community itself go to the fixture's community server.
        coreServer()["api_url"] = communityUrl().toStdString();
        coreServer()["icon_url"] = "https://cdn.example/icon.png";
        coreServer()["tags"] = Json::array({"games"});
    }

    // Fetched anew at each use; a reference kept across adding another server to the list might no
    // longer be valid.
    Json& coreServer() { return server->state().servers[0]; }
    Server opened() { return Server::fromJson(coreServer()); }
    QList<Json> patches() { return server->api().patchBodies(QStringLiteral("PATCH /servers/s1")); }
    // Waits for the editor's next status and gives its text.
    std::pair<QString, bool> nextStatus(ServerGeneralEditor& editor) {
        // The spy hears only signals sent from here on, so this must be called right after the
        // edit, before the event loop runs again.
        QSignalSpy status(&editor, &ServerGeneralEditor::status);
        EXPECT_TRUE(waitUntil([&] { return !status.isEmpty(); }));
        // After a timeout an empty pair is returned, so the caller's comparison fails instead of
        // indexing an empty spy.
        return status.isEmpty() ? std::pair<QString, bool>()
                                : std::pair(status[0][0].toString(), status[0][1].toBool());
    }

    ServerService service{ServerService::clientsOf(config)};
    int changes = 0;
};

TEST_F(ServerGeneralEditorTest, EachSaveSendsTheFormAndThePicturesOnlyOnceTheyChanged) {
    ServerGeneralEditor editor(opened(), false, service, [this] { ++changes; });
    // The tag is tidied before it is stored: trimmed, in lower case, the space turned into a
    // hyphen and the exclamation marks dropped.
    EXPECT_TRUE(editor.addTag(QStringLiteral("  Hello World!! ")));
    EXPECT_EQ(nextStatus(editor), std::pair(QStringLiteral("Saved"), false));
    ASSERT_EQ(patches().size(), 1);
    // The whole form goes out for one added tag, but neither icon_url nor banner_url, because no
    // picture was touched.
    EXPECT_EQ(patches()[0], (Json{{"name", "Demo Community"},
                                  {"description", ""},
                                  {"is_public", false},
                                  {"tags", {"games", "hello-world"}},
                                  {"category", ""}}));
    EXPECT_EQ(changes, 1);

    editor.setBannerUrl(QStringLiteral("https://cdn.example/banner.png"));
    EXPECT_EQ(nextStatus(editor).first, "Saved");
    EXPECT_EQ(patches()[1]["banner_url"], "https://cdn.example/banner.png");
    EXPECT_FALSE(patches()[1].contains("icon_url"));

    // Once changed, the banner goes with every later save; removing the icon sends it empty.
    editor.setIconUrl(std::nullopt);
    // An absent URL stands for removal here and has to be sent as an empty string; leaving the key
    // out would mean "unchanged".
    EXPECT_EQ(nextStatus(editor).first, "Saved");
    EXPECT_EQ(patches()[2]["icon_url"], "");
    EXPECT_EQ(patches()[2]["banner_url"], "https://cdn.example/banner.png");
    EXPECT_EQ(coreServer()["icon_url"], "");
}

TEST_F(ServerGeneralEditorTest, ABannedListingLeavesThePublicFlagOut) {
    coreServer()["public_listing_banned"] = true;
    coreServer()["moderation_reason"] = "spam";
    ServerGeneralEditor editor(opened(), false, service, {});
    // The ban and its reason are loaded before the switch is tried.
    awaitTask(editor.loadModeration());
    EXPECT_EQ(editor.fields().listingBanReason, "spam");
    // The edit still saves the rest of the form; only the flag is missing from it.
    editor.setPublic(true);
    EXPECT_EQ(nextStatus(editor).first, "Saved");
    ASSERT_EQ(patches().size(), 1);
    EXPECT_FALSE(patches()[0].contains("is_public"));
}

TEST_F(ServerGeneralEditorTest, ATakenSlugSaysWhyAndSendsNothingElse) {
    server->state().servers.push_back(
        {{"id", "s2"}, {"name", "Other"}, {"slug", "taken-one"}, {"owner_id", "u2"}});
    ServerGeneralEditor editor(opened(), false, service, [this] { ++changes; });
    // Setting the slug sends nothing yet; the request goes out when editing ends, with the slug in
    // lower case.
    editor.setSlug(QStringLiteral("Taken-One"));
    editor.slugEditingFinished();
    ASSERT_TRUE(waitUntil([&] { return editor.fields().slugError.has_value(); }));
    EXPECT_EQ(*editor.fields().slugError, "slug is already taken");
    // The form save that follows an accepted slug is not made after a refusal.
    ASSERT_EQ(patches().size(), 1);
    EXPECT_EQ(patches()[0], (Json{{"slug", "taken-one"}}));
    EXPECT_EQ(changes, 0);
    // The next edit of the slug takes the reason away.
    editor.setSlug(QStringLiteral("free-one"));
    EXPECT_FALSE(editor.fields().slugError);
}

TEST_F(ServerGeneralEditorTest, ClosingRunsTheWaitingNameSaveAndTheSlugButReportsNothing) {
    auto editor = std::make_unique<ServerGeneralEditor>(opened(), false, service, [this] { ++changes; });
    QSignalSpy status(editor.get(), &ServerGeneralEditor::status);
    editor->setName(QStringLiteral("Renamed"));
    editor->setSlug(QStringLiteral("renamed"));
    EXPECT_TRUE(patches().isEmpty()) << "the name waits for its autosave";
    // Closing runs the waiting saves, and the editor is destroyed right afterwards, so the
    // requests must finish without it. Three are expected: the form with the new name, the slug
    // alone, then the form again.
    editor->close();
    editor.reset();
    ASSERT_TRUE(waitUntil([&] { return patches().size() == 3; }))
        << "the name, then the slug and the form again";
    EXPECT_EQ(coreServer()["slug"], "renamed");
    EXPECT_EQ(coreServer()["name"], "Renamed");
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(ServerGeneralEditorTest, ABlankNameSavesNothing) {
    ServerGeneralEditor editor(opened(), false, service, {});
    // A name of spaces blocks the whole form: neither the public flag nor closing gets a request
    // out.
    editor.setName(QStringLiteral("   "));
    editor.setPublic(true);
    editor.close();
    EXPECT_TRUE(patches().isEmpty());
}

TEST_F(ServerGeneralEditorTest, ARefusedSaveIsAFailureAndARefusedDeleteKeepsTheServer) {
    coreServer()["owner_id"] = "u2";
    // The user is entered as a member, so that leaving the community during a failed delete would
    // be noticed.
    community.state().members[ownId()] = {{"user_id", ownId()}};
    ServerGeneralEditor editor(opened(), false, service, [this] { ++changes; });
    editor.setPublic(true);
    EXPECT_EQ(nextStatus(editor), std::pair(QStringLiteral("That didn't go through. Try again."), true));

    EXPECT_FALSE(awaitTask(editor.deleteServer()));
    EXPECT_EQ(server->state().servers.size(), 1u);
    EXPECT_TRUE(community.state().members.contains(ownId()))
        << "still a member of the server it could not delete";
    EXPECT_EQ(changes, 0);
}

TEST_F(ServerGeneralEditorTest, SelfHostedSavesLeaveAnUnknownRegistrationModeToTheServer) {
    AppModeController::enterRivovur();
    ServerGeneralEditor editor(opened(), true, service, {});
    editor.setName(QStringLiteral("Home Lab"));
    editor.close();
    ASSERT_TRUE(
        waitUntil([&] { return !community.api().patchBodies(QStringLiteral("PATCH /settings")).isEmpty(); }));
    // The registration mode was never loaded or chosen, so its key is left out rather than sent as
    // a guess.
    EXPECT_EQ(community.api().patchBodies(QStringLiteral("PATCH /settings"))[0],
              (Json{{"server_name", "Home Lab"}}));

    editor.setRegistrationMode(QStringLiteral("open"));
    ASSERT_TRUE(waitUntil(
        [&] { return community.api().patchBodies(QStringLiteral("PATCH /settings")).size() == 2; }));
    EXPECT_EQ(community.api().patchBodies(QStringLiteral("PATCH /settings"))[1]["registration_mode"], "open");
}

} // namespace
