/*
 * Checks the rewriting of the spoiler command, which must open the text and ignores case.
 */
#include "core/utils/text/spoiler_command.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

TEST(SpoilerCommandTest, TheRestIsWrappedAndAnEmptyRestIsRefused) {
    struct Case {
        QString text;
        // An empty string means the command came without text to hide; nullopt means the text is
        // not this command.
        std::optional<QString> rewritten;
    };
    const Case cases[] = {
        {"/spoiler secret words", "||secret words||"},
        {"/SPOILER   x  y ", "||x  y||"},
        {"/spoiler", ""},
        {"/Spoiler", ""},
        {"/spoiler ", ""},
        {"/spoilers x", std::nullopt},
        {"say /spoiler x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spoilerRewrite(c.text), c.rewritten) << c.text.toStdString();
}

} // namespace
