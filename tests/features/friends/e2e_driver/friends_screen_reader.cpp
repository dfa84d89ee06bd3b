/*
 * Reads the friends page as its widgets show it, going from the page down to its tab bar, lists
 * and empty message by object name.
 */
#include "tests/features/friends/e2e_driver/friends_screen_reader.h"

#include "shared/widgets/row_list_view.h"
#include "shared/widgets/segmented_tabs.h"
#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QLabel>

namespace belmiq::testing {

Json readFriendsScreen(QWidget& window) {
    QWidget* view = shownChild<QWidget>(window, QStringLiteral("friends_view"));
    auto* tabs = view ? shownChild<SegmentedTabs>(*view, QStringLiteral("friends_tabs")) : nullptr;
    if (!tabs)
        return nullptr;
    Json tabTexts = Json::array();
    for (const PaintedText& text : paintedTexts(*tabs))
        tabTexts.push_back(text.text);
    Json rows = Json::array();
    // A list that is not on screen is skipped; with none shown, rows stays an empty array, and a
    // later match would replace an earlier one.
    for (const char* name : {"friends_online_list", "friends_all_list", "friends_pending_list"})
        if (auto* list = shownChild<RowListView>(*view, QString::fromLatin1(name)))
            rows = shownRows(*list);
    const QLabel* empty = shownChild<QLabel>(*view, QStringLiteral("friends_empty_message"));
    return {{"tab", tabs->selected()},
            {"tabs", tabTexts},
            {"rows", rows},
            {"empty", empty ? empty->text() : QString()}};
}

} // namespace belmiq::testing
