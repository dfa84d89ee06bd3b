/*
 * Turns the visible members list and an open profile dialog into Json that a test can compare.
 * Widgets are found by object name. A null result means the screen itself was not found, while a
 * missing label on a screen that is there reads as an empty string. The texts, colours and
 * pictures of the member rows come from one capture of what the list's viewport painted, matched
 * to rows by position.
 */
#include "tests/features/members/e2e_driver/members_screen_reader.h"

#include "shared/widgets/row_list_view.h"
#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>

namespace belmiq::testing {

namespace {

// The profile's collection strip: its header and the tiles shown while it is open.
Json readCollectionStrip(QWidget& profile) {
    QWidget* strip = shownChild<QWidget>(profile, QStringLiteral("reward_collection_strip"));
    if (!strip)
        return nullptr;
    const QWidget* header = shownChild<QWidget>(*strip, QStringLiteral("reward_collection_header"));
    Json items = Json::array();
    // The search covers all descendants, so a tile must be shown within the strip and also keep
    // some height after clipping. A tile squeezed to nothing by a closed area is left out. Only
    // the first line of its tooltip counts as the name.
    for (const QWidget* tile : strip->findChildren<QWidget*>())
        if (tile->isVisibleTo(strip) && tile->visibleRegion().boundingRect().height() > 0 &&
            (tile->objectName().startsWith(u"collection_hat_") ||
             tile->objectName().startsWith(u"collection_weapon_")))
            items.push_back(tile->toolTip().section(u'\n', 0, 0).toStdString());
    return {{"header", header ? header->accessibleName() : QString()}, {"items", items}};
}

} // namespace

// The dialog is a window of its own, so it is looked for among the application's top-level
// widgets. The first visible one with either name is read.
Json readProfileDialog(QWidget&) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() ||
            (top->objectName() != u"profile_dialog" && top->objectName() != u"profile_sheet"))
            continue;
        const auto* name = shownChild<QLabel>(*top, QStringLiteral("profile_name"));
        const QWidget* clan = shownChild<QWidget>(*top, QStringLiteral("profile_clan_chip"));
        const auto* hat = shownChild<QLabel>(*top, QStringLiteral("profile_hat_value"));
        const auto* weapon = shownChild<QLabel>(*top, QStringLiteral("profile_weapon_value"));
        return {{"name", name ? name->text() : QString()},
                {"hat", hat ? hat->text() : QString()},
                {"weapon", weapon ? weapon->text() : QString()},
                {"clan", clan ? clan->accessibleName() : QString()},
                {"banner", shownChild<QWidget>(*top, QStringLiteral("profile_banner_flag")) != nullptr},
                {"collection", readCollectionStrip(*top)}};
    }
    return nullptr;
}

Json readMembersScreen(QWidget& window) {
    auto* list = shownChild<RowListView>(window, QStringLiteral("members_rows"));
    if (!list)
        return nullptr;
    const PaintedContent painted = paintedContent(*list->viewport(), false);
    Json rows = Json::array();
    for (const ListRow& row : list->rows()) {
        const QRect box = list->rowRect(row.key);
        // A row scrolled out of the viewport has nothing painted to match, so the result holds
        // only rows that are at least partly in view.
        if (box.isEmpty() || !box.intersects(list->viewport()->rect()))
            continue;
        // A picture belongs to the row that holds its centre, so one that sticks out over a row's
        // edge is not counted for the neighbour as well.
        const auto pictures =
            std::count_if(painted.images.begin(), painted.images.end(), [&box](const PaintedImage& image) {
                return box.contains(image.box.center().toPoint());
            });
        // One colour for each text painted in the row, in paint order and with repeats kept.
        // Transparency is dropped and the digits are upper case, as in "#3BA55D".
        Json colors = Json::array();
        for (const PaintedText& text : painted.texts)
            if (box.contains(text.origin.toPoint()))
                colors.push_back(text.color.name(QColor::HexRgb).toUpper());
        rows.push_back({{"key", row.key},
                        {"texts", textsWithin(painted.texts, box)},
                        {"text_colors", colors},
                        {"cosmetics", pictureTooltips(row, box, painted)},
                        {"pictures", pictures}});
    }
    const auto* header = shownChild<QLabel>(window, QStringLiteral("members_header"));
    return {{"header", header ? header->text() : QString()}, {"rows", rows}};
}

} // namespace belmiq::testing
