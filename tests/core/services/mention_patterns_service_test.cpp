/*
 * Checks that a text counts as a mention when, lower-cased, it contains "@" followed by a name
 * stored for that server, or "@everyone" whatever is stored. Each case builds its own service, so
 * the names of one row cannot affect the next.
 */
#include "core/services/mention_patterns_service.h"

#include <gtest/gtest.h>

using namespace belmiq;

TEST(MentionPatternsService, MentionTest) {
    const QString server = "https://community.example";
    struct Case {
        const char* text;
        QSet<QString> patterns;
        bool mentioned;
    };
    const Case cases[] = {
        {"Hello @Anna", {"anna"}, true},
        {"hello @annabel", {"anna"}, true}, // no word boundary
        {"Anna, hello", {"anna"}, false},   // no "@"
        {"@everyone lunch", {}, true},
        {"@EVERYONES lunch", {}, true},
        {"@anna", {"Anna"}, false}, // the names are not lower-cased
        {"@anna", {"", "bob"}, false},
        {"@", {""}, false},
        {"ping @Bob and @carol", {"anna", "carol"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MentionPatternsService service;
        service.setPatterns(server, c.patterns);
        EXPECT_EQ(service.isMentioned(server, c.text), c.mentioned);
        // No names are stored for this second server, so only "@everyone" may match there:
        // "@EVERYONES lunch" is a mention, "Hello @Anna" is not.
        EXPECT_EQ(service.isMentioned("https://other.example", c.text), QString(c.text).toLower().contains("@everyone"));
    }
}

TEST(MentionPatternsService, AForgottenServerLeavesOnlyEveryone) {
    const QString server = "https://community.example";
    MentionPatternsService service;
    service.setPatterns(server, {"anna"});
    service.setPatterns("https://other.example", {"anna"});
    // Both servers hold the same name, so the last check fails if clearing reaches beyond this
    // one.
    service.clearForServer(server);
    EXPECT_FALSE(service.isMentioned(server, "@anna"));
    EXPECT_TRUE(service.isMentioned(server, "@everyone"));
    EXPECT_TRUE(service.patternsFor(server).isEmpty());
    EXPECT_TRUE(service.isMentioned("https://other.example", "@anna"));
}
