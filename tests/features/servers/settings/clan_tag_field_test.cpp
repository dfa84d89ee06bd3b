/*
 * Checks clan tag entry twice: by calling the formatter's validate on a table of inputs, and by
 * typing into a live ClanTagField. The field saves through ServerService to the fixture's server,
 * so a test reads the PATCH bodies, the stored record and the tags handed to the callback. Saves
 * finish asynchronously, hence waitUntil before the results are compared.
 */
#include "core/services/server_service.h"
#include "features/servers/widgets/clan_tag_field.h"
#include "tests/support/community_fixture.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::CommunityTest;
using belmiq::testing::waitUntil;

namespace {

TEST(ClanTagInputFormatterTest, KeepsUpToThreeUpperCaseLettersAndDigits) {
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {"nox", "NOX"},   {"a b-c!", "ABC"}, {"x9\u00E9z1", "X9Z"}, {"\u041D\u041E\u041A", ""},
        {"12345", "123"}, {"", ""},
    };
    ClanTagInputFormatter formatter;
    for (const auto& c : cases) {
        QString input = c.typed;
        int position = 0;
        EXPECT_EQ(formatter.validate(input, position), QValidator::Acceptable);
        EXPECT_EQ(input, c.kept) << c.typed.toStdString();
        EXPECT_EQ(position, c.kept.size()) << "the cursor at the end";
    }
}

class ClanTagFieldTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // Saves are refused unless the user owns the server; the refusal test sets another owner
        // for that reason.
        server->state().servers[0]["owner_id"] = ownId();
    }
    QList<Json> patches() { return server->api().patchBodies(QStringLiteral("PATCH /servers/s1")); }
    // Typed over the whole text, as after selecting it.
    void retype(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    ServerService service{ServerService::clientsOf(config)};
    QStringList saved;
};

TEST_F(ClanTagFieldTest, OnlyAWholeChangedTagIsSavedAndTheServerKeepsIt) {
    ClanTagField field(QStringLiteral("s1"), std::nullopt, service,
                       [this](const QString& tag) { saved << tag; });
    QTest::keyClicks(field.field(), QStringLiteral("no"));
    EXPECT_TRUE(patches().isEmpty()) << "two characters are not a tag yet";
    QTest::keyClicks(field.field(), QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }));
    // One body shows that neither "n" nor "no" was sent on the way.
    EXPECT_EQ(patches(), QList<Json>({Json{{"clan_tag", "NOX"}}}));
    EXPECT_EQ(server->state().servers[0]["clan_tag"], "NOX");

    // Typing the saved tag again sends nothing; clearing the field removes the tag.
    retype(field.field(), QStringLiteral("NOX"));
    field.field()->clear();
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 2; }));
    EXPECT_EQ(saved, QStringList({"NOX", ""}));
    EXPECT_EQ(patches().size(), 2);
    // A removed tag reaches the callback as an empty string but is stored as null.
    EXPECT_EQ(server->state().servers[0]["clan_tag"], nullptr);
}

TEST_F(ClanTagFieldTest, ARefusalShowsUnderTheFieldAndKeepsTheText) {
    server->state().servers[0]["owner_id"] = "u2";
    ClanTagField field(QStringLiteral("s1"), QStringLiteral("OLD"), service,
                       [this](const QString& tag) { saved << tag; });
    retype(field.field(), QStringLiteral("NEW"));
    ASSERT_TRUE(waitUntil([&] { return !field.isBusy() && !field.errorText().isEmpty(); }));
    EXPECT_EQ(field.errorText(), "That didn't go through. Try again.");
    EXPECT_EQ(field.field()->text(), "NEW");
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace
