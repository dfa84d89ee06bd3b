/*
 * Drives EmojiPickerState without any widget: which sections it holds and in what order, what a
 * search returns, which emoji are locked and what a pick yields. Tests get a fresh state from
 * loadedState, so a policy, skin tone or section changed in one does not reach the next. From
 * there they read the section list, whole or through a search, or hand a section and a cell number
 * to pick. The custom emoji are three "cat" names and a badger, spread over a personal set, the
 * current server and another server, so that one query can tell the sources apart.
 */
#include "core/models/server.h"
#include "features/emojis/models/emoji_picker_state.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

// These two must stay above the emoji constants: objects at namespace scope in one source file are
// initialised from top to bottom, and kCatJam, kCatHat and kBadger copy these ids.
const QString kCurrent = QStringLiteral("5e7e0001");
const QString kOther = QStringLiteral("5e7e0002");

// Without a source the emoji is a personal one; with a source it belongs to that server.
CustomEmoji emoji(const QString& id, const QString& name, std::optional<QString> source = std::nullopt) {
    CustomEmoji made;
    made.id = id;
    made.name = name;
    made.url = QStringLiteral("/files/emojis/") + id;
    made.sourceServerId = std::move(source);
    return made;
}

const CustomEmoji kPartyCat = emoji(QStringLiteral("aaaa0001"), QStringLiteral("party_cat"));
const CustomEmoji kCatJam = emoji(QStringLiteral("bbbb0001"), QStringLiteral("catjam"), kCurrent);
const CustomEmoji kCatHat = emoji(QStringLiteral("cccc0001"), QStringLiteral("cathat"), kOther);
// Shares its name with the unicode Badger. The query "mammal" finds that one by keyword but not
// this one, as a custom emoji is matched by its shortcode alone.
const CustomEmoji kBadger = emoji(QStringLiteral("cccc0002"), QStringLiteral("badger"), kOther);

Server otherServer() {
    Server server;
    server.id = kOther;
    server.name = QStringLiteral("Elsewhere");
    return server;
}

// A picker's state as its load leaves it: most used, personal, current and one other server,
// under the given policy.
std::unique_ptr<EmojiPickerState> loadedState(bool preferShortcode, bool allowPersonal = true, bool allowExternal = true) {
    auto state = std::make_unique<EmojiPickerState>(false, preferShortcode);
    // The policy and the locked flags given to the sections below come from the same two booleans,
    // so the two cannot disagree in a test.
    state->setPolicy(allowPersonal, allowExternal);
    state->setCurrentServer(kCurrent, QStringLiteral("Home Base"));
    // The sections arrive in three batches, unicode before custom, yet the custom ones are
    // expected between most used and unicode: the state orders them itself, whatever the order of
    // arrival.
    state->addSections(QList<EmojiPickerSection>{EmojiPickerState::mostUsedSection({})} + EmojiPickerState::unicodeSections());
    state->addSections({EmojiPickerState::personalSection({kPartyCat}, !allowPersonal),
                        EmojiPickerState::currentServerSection({kCatJam}, QStringLiteral("Home Base"))});
    state->addSections({EmojiPickerState::externalServerSection(otherServer(), {kCatHat, kBadger}, !allowExternal)});
    return state;
}

QStringList idsOf(const QList<EmojiPickerSection>& sections) {
    QStringList ids;
    for (const EmojiPickerSection& section : sections)
        ids << section.id;
    return ids;
}

// Throws when the id is missing, as there is no section to refer to; GoogleTest reports the
// exception as a failure of the running test.
const EmojiPickerSection& sectionOf(const EmojiPickerState& state, const QString& id) {
    for (const EmojiPickerSection& section : state.sections()) {
        if (section.id == id)
            return section;
    }
    throw std::runtime_error("no section " + id.toStdString());
}

TEST(EmojiPickerStateTest, SearchFindsCustomEmojiByShortcodeAndUnicodeEmojiByNameShortNameOrKeyword) {
    struct Case {
        QString query;
        QStringList firstCustom; // the custom matches in order
        QString firstUnicode;    // the first unicode match, by English name
    };
    // For "cat" the custom matches do not follow the order of the sections: party_cat is in the
    // first of them but comes last, after the two names that begin with the query. The query with
    // spaces and a capital checks that a search is trimmed and ignores case.
    const Case cases[] = {
        {QStringLiteral("cat"),
         {QStringLiteral("cathat"), QStringLiteral("catjam"), QStringLiteral("party_cat")},
         QStringLiteral("Black Cat")},
        {QStringLiteral("  Grinning face "), {}, QStringLiteral("Grinning Face")},
        {QStringLiteral("party_"), {QStringLiteral("party_cat")}, {}},
        {QStringLiteral("jam"), {QStringLiteral("catjam")}, QStringLiteral("Flag: Jamaica")},
        {QStringLiteral("flag: fr"), {}, QStringLiteral("Flag: France")},
        {QStringLiteral("thumbsup"), {}, QStringLiteral("Thumbs Up")}, // a short name only
        {QStringLiteral("tada"), {}, QStringLiteral("Party Popper")},  // likewise
        {QStringLiteral("mammal"), {}, QStringLiteral("Badger")},      // a keyword: animal mammal
        {QStringLiteral("fruit"), {}, QStringLiteral("Banana")},       // food fruit
    };
    const auto state = loadedState(true);
    for (const Case& c : cases) {
        const QList<EmojiPickerSection> shown = state->effectiveSections(c.query);
        // A search folds its matches from the different sections into one section, "results", with
        // custom and unicode emoji in separate lists.
        ASSERT_EQ(idsOf(shown), QStringList{QStringLiteral("results")}) << c.query.toStdString();
        QStringList custom;
        for (const CustomEmoji& match : shown[0].customEmojis)
            custom << match.name;
        EXPECT_EQ(custom, c.firstCustom) << c.query.toStdString();
        // With no unicode match, as for "party_", a null string stands in and equals the empty
        // name in the table; first() must not be called on an empty list.
        EXPECT_EQ(shown[0].unicodeEmojis.isEmpty() ? QString() : shown[0].unicodeEmojis.first().name, c.firstUnicode)
            << c.query.toStdString();
    }
}

// A keyword counts from the start of one of its words: "ood" finds no food.
TEST(EmojiPickerStateTest, AKeywordMatchesFromTheStartOfAWord) {
    const auto state = loadedState(true);
    // The list is declared in the loop's initialiser so that it outlives the loop over it. Were
    // "ood" matched inside the keyword "food", Banana would turn up here, and its name does not
    // contain "ood".
    for (const QList<EmojiPickerSection> shown = state->effectiveSections(QStringLiteral("ood"));
         const EmojiPickerSection& section : shown)
        for (const UnicodeEmoji& emoji : section.unicodeEmojis)
            EXPECT_TRUE(emoji.searchName.contains(QStringLiteral("ood"))) << emoji.name.toStdString();
}

// A tone shows and picks the toned variant where one exists, the plain emoji elsewhere, and a
// search result in the same tone.
TEST(EmojiPickerStateTest, TheSkinToneAppliesToEmojiWithVariantsOnly) {
    const auto state = loadedState(true);
    state->setSkinTone(4);
    // The same section is picked from under tones 4 and 0, and the plain 👋 is still found in it:
    // the tone is applied by pick and not written into the section.
    const EmojiPickerSection& smileys = sectionOf(*state, QStringLiteral("unicode_smileys"));
    const auto indexOf = [&](const QString& emoji) {
        for (qsizetype i = 0; i < smileys.unicodeEmojis.size(); ++i)
            if (smileys.unicodeEmojis[i].emoji == emoji)
                return i;
        // The cast gives both returns the type qsizetype, which a lambda without a declared return
        // type needs.
        return qsizetype(-1);
    };
    EXPECT_EQ(state->pick(smileys, indexOf(QStringLiteral("👋"))),
              (EmojiPick{"👋🏾", QStringLiteral("👋🏾")}));
    EXPECT_EQ(state->pick(smileys, indexOf(QStringLiteral("😀"))), (EmojiPick{"😀", QStringLiteral("😀")}));
    const QList<EmojiPickerSection> results = state->effectiveSections(QStringLiteral("waving hand"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(state->pick(results[0], 0).text, QStringLiteral("👋🏾"));
    state->setSkinTone(9); // out of range: the darkest
    EXPECT_EQ(state->skinTone(), kSkinToneCount);
    state->setSkinTone(0);
    EXPECT_EQ(state->pick(smileys, indexOf(QStringLiteral("👋"))).text, QStringLiteral("👋"));
}

TEST(EmojiPickerStateTest, ABlankSearchShowsEverySectionAndOneThatMatchesNothingShowsNone) {
    const auto state = loadedState(true);
    // Three spaces trim to nothing, so the full list comes back in its own order and not as
    // "results".
    EXPECT_EQ(idsOf(state->effectiveSections(QStringLiteral("   "))), idsOf(state->sections()));
    EXPECT_TRUE(state->effectiveSections(QStringLiteral("zzqqxx")).isEmpty());
}

TEST(EmojiPickerStateTest, LockedSectionsSortLastAndStayOutOfSearches) {
    struct Case {
        bool allowPersonal;
        bool allowExternal;
        QStringList customOrder; // the custom sections as shown
        QStringList catMatches;
    };
    // The current server is open under each policy. With personal emoji forbidden, "personal"
    // moves behind "server_5e7e0002" and "cat" no longer finds party_cat; with both forbidden, the
    // two locked sections keep their order behind "current".
    const Case cases[] = {
        {true, true, {"personal", "current", "server_" + kOther}, {"cathat", "catjam", "party_cat"}},
        {false, true, {"current", "server_" + kOther, "personal"}, {"cathat", "catjam"}},
        {true, false, {"personal", "current", "server_" + kOther}, {"catjam", "party_cat"}},
        {false, false, {"current", "personal", "server_" + kOther}, {"catjam"}},
    };
    for (const Case& c : cases) {
        const auto state = loadedState(true, c.allowPersonal, c.allowExternal);
        QStringList ids = idsOf(state->sections());
        ASSERT_EQ(ids.first(), QStringLiteral("mostUsed"));
        ASSERT_TRUE(ids.last().startsWith(QStringLiteral("unicode_")));
        // Index 0 is most used and the unicode sections follow the custom ones, so mid(1, 3) is
        // exactly the three custom sections. A locked section sorts last among these, not behind
        // unicode.
        EXPECT_EQ(ids.mid(1, 3), c.customOrder) << c.allowPersonal << c.allowExternal;
        QStringList matches;
        // There is a results[0] under each policy, because catjam of the current server matches
        // "cat" in every row.
        const QList<EmojiPickerSection> results = state->effectiveSections(QStringLiteral("cat"));
        for (const CustomEmoji& match : results[0].customEmojis)
            matches << match.name;
        EXPECT_EQ(matches, c.catMatches) << c.allowPersonal << c.allowExternal;
    }
}

TEST(EmojiPickerStateTest, AMostUsedCustomEmojiIsLockedByThePolicyOfWhereItComesFrom) {
    // A personal token ends after the emoji's id, while a server's token adds "@" and the server's
    // id. That suffix, compared with the current server, decides which half of the policy applies.
    const QString personal = QStringLiteral("<:party_cat:aaaa0001>");
    const QString current = QStringLiteral("<:catjam:bbbb0001@") + kCurrent + u'>';
    const QString other = QStringLiteral("<:cathat:cccc0001@") + kOther + u'>';
    struct Case {
        bool allowPersonal;
        bool allowExternal;
        QString value;
        bool blocked;
    };
    const Case cases[] = {
        {false, false, QStringLiteral("😀"), false}, {true, true, personal, false}, {false, true, personal, true},
        {false, false, current, false},               {true, true, other, false},   {true, false, other, true},
    };
    for (const Case& c : cases) {
        const auto state = loadedState(true, c.allowPersonal, c.allowExternal);
        EXPECT_EQ(state->isMostUsedBlocked(c.value), c.blocked) << c.value.toStdString();
        // Replaces the empty most used section from loadedState, so cell 0 is the value under
        // test. The answer by value and the answer by cell must agree.
        state->replaceSection(EmojiPickerState::mostUsedSection({c.value}));
        EXPECT_EQ(state->isLocked(sectionOf(*state, QStringLiteral("mostUsed")), 0), c.blocked) << c.value.toStdString();
    }
}

TEST(EmojiPickerStateTest, APickGivesTheShortcodeOnlyWhereTheComposerResolvesIt) {
    const QString personalToken = QStringLiteral("<:party_cat:aaaa0001>");
    const QString otherToken = QStringLiteral("<:cathat:cccc0001@") + kOther + u'>';
    struct Case {
        bool preferShortcode;
        QString section;
        QString search; // picks the first cell of the results instead
        EmojiPick pick;
    };
    // The first half of a pick is the text to insert, the second the full token or the emoji
    // itself. The same cathat gives its token when picked in its server's section, but ":cathat:"
    // when picked from a search with shortcodes preferred.
    const Case cases[] = {
        {true, QStringLiteral("personal"), {}, {QStringLiteral(":party_cat:"), personalToken}},
        {false, QStringLiteral("personal"), {}, {personalToken, personalToken}},
        {true, "server_" + kOther, {}, {otherToken, otherToken}},
        {true, {}, QStringLiteral("cathat"), {QStringLiteral(":cathat:"), otherToken}},
        {false, {}, QStringLiteral("cathat"), {otherToken, otherToken}},
        {true, QStringLiteral("unicode_smileys"), {}, {QStringLiteral("😀"), QStringLiteral("😀")}},
    };
    for (const Case& c : cases) {
        const auto state = loadedState(c.preferShortcode);
        // Copied, not held by reference: in the search rows the section lives in a temporary list
        // that is gone after this statement.
        const EmojiPickerSection section =
            c.search.isEmpty() ? sectionOf(*state, c.section) : state->effectiveSections(c.search)[0];
        EXPECT_EQ(state->pick(section, 0), c.pick) << c.section.toStdString() << c.search.toStdString();
    }
}

TEST(EmojiPickerStateTest, AMostUsedPickKeepsItsServerAndAValueThatIsNoTokenIsHandedOnAsItIs) {
    // Starts with "<a:", unlike the loaded party_cat. Getting it back unchanged shows that a most
    // used pick is built from the stored value and not from the personal section.
    const QString personal = QStringLiteral("<a:party_cat:aaaa0001>");
    const QString other = QStringLiteral("<:cathat:cccc0001@") + kOther + u'>';
    const QString broken = QStringLiteral("<:Not A Token:zz>");
    struct Case {
        bool preferShortcode;
        QString value;
        EmojiPick pick;
    };
    // The broken value does not parse as a token, so its text is passed on and the second half
    // stays empty. With shortcodes preferred, the personal token becomes ":party_cat:" while the
    // other server's token stays whole.
    const Case cases[] = {
        {true, personal, {QStringLiteral(":party_cat:"), personal}},
        {false, personal, {personal, personal}},
        {true, other, {other, other}},
        {true, broken, {broken, std::nullopt}},
        {true, QStringLiteral("🍕"), {QStringLiteral("🍕"), QStringLiteral("🍕")}},
    };
    for (const Case& c : cases) {
        const auto state = loadedState(c.preferShortcode);
        state->replaceSection(EmojiPickerState::mostUsedSection({c.value}));
        EXPECT_EQ(state->pick(sectionOf(*state, QStringLiteral("mostUsed")), 0), c.pick) << c.value.toStdString();
    }
}

} // namespace
} // namespace belmiq
