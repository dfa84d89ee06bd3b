/*
 * Feeds each text from hostileTexts, used as a member's name, to two voice widgets and checks that
 * shownAsWritten has nothing to report. A table pairs a label with a builder that turns a name
 * into a ready widget, and one nested loop then builds, sizes and shows a widget for each pair of
 * screen and text. The manual clock is installed for the whole case and taken out at its end.
 */
#include "core/utils/clock.h"
#include "features/voice/widgets/marble_world/marble_world_models.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "tests/support/hostile_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace belmiq {
namespace {

using testing::hostileTexts;
using testing::shownAsWritten;

// The voice room's screens that show another member's name: the member menu's header and the
// marble world's top list, whose rows are our own markup around the name and the clan tag.
TEST(VoiceNamesAsWrittenTest, MarkupInANameIsShownAsWritten) {
    ManualClock clock;
    Clock::setInstance(&clock);
    struct Screen {
        const char* what;
        std::function<std::unique_ptr<QWidget>(const QString& name)> build;
    };
    const Screen screens[] = {
        {"voice member menu",
         [](const QString& name) {
             VoiceMemberMenuInputs in;
             in.memberName = name;
             in.onVolumeChanged = [](double) {};
             return std::make_unique<VoiceMemberMenu>(in);
         }},
        {"marble world top list",
         [](const QString& name) {
             auto parent = std::make_unique<QWidget>();
             WorldPlayer named;
             named.userId = QStringLiteral("u0");
             named.name = name;
             named.score = 5;
             // Copied from named, so both rows carry the text under test; this one adds a clan tag
             // that is itself markup, and needs its own index and user id.
             WorldPlayer tagged = named;
             tagged.i = 1;
             tagged.userId = QStringLiteral("u1");
             tagged.clanTag = QStringLiteral("<i>T</i>");
             marble_world_widgets::topPlayers({named, tagged}, 0, std::nullopt,
                                              [](const WorldPlayer&, QWidget* face) { return face; }, parent.get());
             return parent;
         }},
    };
    for (const Screen& screen : screens)
        for (const QString& name : hostileTexts()) {
            SCOPED_TRACE(std::string(screen.what) + ": " + name.left(40).toStdString());
            std::unique_ptr<QWidget> shown = screen.build(name);
            shown->resize(900, 600);
            shown->show();
            // An empty string is the pass value.
            EXPECT_EQ(shownAsWritten(*shown, name), QString());
        }
    Clock::setInstance(nullptr);
}

} // namespace
} // namespace belmiq
