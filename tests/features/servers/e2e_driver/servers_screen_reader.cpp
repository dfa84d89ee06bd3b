/*
 * Takes a JSON snapshot of the server screens from the widgets as they stand at the call. Nothing
 * is waited for or kept between calls, so a test that expects a change has to read again. The join
 * preview, rail, discovery cards and channel header are sought inside the window, menus and
 * dialogs among the application's top-level widgets. Each small reader gets a widget already found
 * to be shown, and the last function puts null where there is none. Most readers depend on object
 * names, so renaming a widget changes what tests see.
 */
#include "tests/features/servers/e2e_driver/servers_screen_reader.h"

#include "features/home/widgets/dialogs/dialog_row.h"
#include "features/servers/widgets/role_rows_view.h"
#include "features/servers/widgets/server_identity_views.h"
#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace belmiq::testing {

namespace {

// Accepts null and then returns an empty string, so callers can pass a lookup's result straight
// in. The painted pieces are joined without a separator: "Ab" and "c" read as "Abc".
QString textOf(QWidget* widget) {
    QString all;
    if (widget)
        for (const PaintedText& text : paintedTexts(*widget))
            all += text.text;
    return all;
}

Json readJoinPreview(QWidget& screen) {
    Json texts = Json::array();
    for (const PaintedText& text : paintedTexts(screen))
        texts.push_back(text.text);
    const auto* button = shownChild<QPushButton>(screen, QStringLiteral("join_main_button"));
    // Without a button the label is empty and "enabled" is false; the null check has to come
    // before isEnabled().
    return {{"loading", shownChild<QWidget>(screen, QStringLiteral("join_preview_loading")) != nullptr},
            {"texts", texts},
            {"button", button ? button->text() : QString()},
            {"enabled", button && button->isEnabled()}};
}

// Per server of the rail: its name, or what its tile paints (the initial stands in for a
// picture not there).
Json readRail(QWidget& window, bool painted) {
    // Keyed by what follows the prefix, so a tile named "server-tile-demo" is stored under "demo".
    // Hidden tiles are left out.
    Json rail = Json::object();
    const QString prefix = QStringLiteral("server-tile-");
    for (QWidget* tile : window.findChildren<QWidget*>())
        if (tile->objectName().startsWith(prefix) && tile->isVisible())
            rail[tile->objectName().mid(prefix.size()).toStdString()] =
                (painted ? textOf(tile) : tile->accessibleName()).toStdString();
    return rail;
}

// Per card of the server discovery: the texts it paints, one by one.
Json readDiscovery(QWidget& window) {
    Json cards = Json::object();
    const QString prefix = QStringLiteral("discovery_card_");
    for (QWidget* card : window.findChildren<QWidget*>()) {
        if (!card->objectName().startsWith(prefix) || !card->isVisible())
            continue;
        // The texts stay separate here, unlike in textOf, so a test can check one line of a card
        // by itself.
        Json texts = Json::array();
        for (const PaintedText& text : paintedTexts(*card))
            texts.push_back(text.text);
        cards[card->objectName().mid(prefix.size()).toStdString()] = texts;
    }
    return cards;
}

// The dialogs open over the window are windows of their own.
QWidget* shownDialog(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

// The names of the dialogs shown now: a test waits for one before it types into it.
Json shownDialogNames() {
    // The cast leaves out top-level widgets that are not a QDialog, and unnamed dialogs are
    // skipped. The order is whatever Qt returns, so look for a name in the list rather than at a
    // position.
    Json names = Json::array();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(top) && top->isVisible() && !top->objectName().isEmpty())
            names.push_back(top->objectName().toStdString());
    return names;
}

// Returns full object names with the prefix kept, unlike the rail and discovery readers, which cut
// it off.
Json rowNames(QWidget& dialog, const QString& prefix) {
    Json names = Json::array();
    QList<QAbstractButton*> rows;
    for (QAbstractButton* row : dialog.findChildren<QAbstractButton*>())
        if (row->objectName().startsWith(prefix) && row->isVisible())
            rows << row;
    // Only the height is compared, which gives a definite order for rows stacked in one column.
    // Mapping to the dialog makes rows under different parents comparable.
    std::sort(rows.begin(), rows.end(), [&dialog](QWidget* a, QWidget* b) {
        return a->mapTo(&dialog, QPoint()).y() < b->mapTo(&dialog, QPoint()).y();
    });
    for (QAbstractButton* row : rows)
        names.push_back(row->objectName().toStdString());
    return names;
}

// The hosted row's description: what the free server quota allows.
Json readAddMenu(QWidget& menu) {
    const auto* hosted = shownChild<DialogRow>(menu, QStringLiteral("server_add_hosted"));
    return {{"hosted", hosted ? hosted->description() : QString()}};
}

// A label that is missing or not shown reads the same as an empty one. Where that difference
// matters, the caller checks for the widget itself, as the settings reader does for the role
// editor.
QString labelText(QWidget& parent, const QString& name) {
    const auto* label = shownChild<QLabel>(parent, name);
    return label ? label->text() : QString();
}

Json readBilling(QWidget& page) {
    return {{"chip", labelText(page, QStringLiteral("hosted_state_chip"))},
            {"plan", labelText(page, QStringLiteral("hosted_card_plan"))},
            {"lifecycle", labelText(page, QStringLiteral("hosted_lifecycle_text"))},
            {"watch", shownChild<QWidget>(page, QStringLiteral("hosted_watch_setup")) != nullptr}};
}

// The Sparks ledger's rows from the top: [title, subtitle, amount].
Json readSparksHistory(QWidget& page) {
    QList<QLabel*> titles;
    for (QLabel* title : page.findChildren<QLabel*>())
        if (title->objectName().startsWith(QStringLiteral("sparks_history_title_")) && title->isVisible())
            titles << title;
    std::sort(titles.begin(), titles.end(), [&page](QWidget* a, QWidget* b) {
        return a->mapTo(&page, QPoint()).y() < b->mapTo(&page, QPoint()).y();
    });
    Json rows = Json::array();
    for (QLabel* title : titles) {
        // Title and figure are paired through the title's parent widget, so both must stay under
        // the same row. The figure is found with plain findChild, which does not ask whether it is
        // visible.
        QWidget* row = title->parentWidget();
        const auto* figure = row ? row->findChild<QLabel*>(QStringLiteral("sparks_history_figure")) : nullptr;
        // A row without a figure still gets its entry, with an empty string in second place, so
        // the number of rows stays right.
        rows.push_back({title->text().toStdString(), figure ? figure->text().toStdString() : std::string()});
    }
    return rows;
}

// The role list's rows, highest first, with the middle of each in the list's coordinates.
Json readRoleRows(QWidget& screen) {
    // The rows are not looked up as child widgets: the view itself is asked for its roles and for
    // the rectangle of each.
    auto* rows = shownChild<RoleRowsView>(screen, QStringLiteral("role_rows"));
    if (!rows)
        return nullptr;
    Json read = Json::array();
    for (const Role& role : rows->roles()) {
        // QRect::center() works in whole pixels: a 200 by 40 row at (0,0) gives (99,19), a point
        // inside the row that a test can click.
        const QPoint middle = rows->rowRect(role.id).center();
        read.push_back({{"id", role.id}, {"name", role.name}, {"x", middle.x()}, {"y", middle.y()}});
    }
    return read;
}

Json readServerSettings(QWidget& screen) {
    const auto* editor = shownChild<QLabel>(screen, QStringLiteral("role_editor_title"));
    auto* billing = shownChild<QWidget>(screen, QStringLiteral("billing_body"));
    QWidget* wallet = shownChild<QWidget>(screen, QStringLiteral("server_wallet_tab"));
    auto* provisioning = shownChild<QWidget>(screen, QStringLiteral("hosted_provisioning_screen"));
    // Tabs and plain labels are always present, as an empty list or string if nothing is found.
    // The parts that exist on certain pages only are null elsewhere, so null means "page not
    // shown" and an empty string means "shown without text". The Json(...) around a label's text
    // gives both branches of the conditional the same type.
    return {{"tabs", rowNames(screen, QStringLiteral("server_settings_tab_"))},
            {"title", labelText(screen, QStringLiteral("server_settings_tab_title"))},
            {"status", labelText(screen, QStringLiteral("settings_status"))},
            {"billing", billing ? readBilling(*billing) : Json()},
            {"provisioning",
             provisioning ? Json(labelText(*provisioning, QStringLiteral("hosted_panel_title"))) : Json()},
            {"sparks_history", wallet ? readSparksHistory(*wallet) : Json()},
            {"roles", readRoleRows(screen)},
            {"role_editor", editor ? Json(editor->text()) : Json()}};
}

// The name and what the round icon paints: its initial, or nothing once the picture shows.
Json readServerProfile(QWidget& dialog) {
    const auto* name = shownChild<QLabel>(dialog, QStringLiteral("server_profile_name"));
    // The icon is found by its type, not by a name, and textOf copes with a dialog that shows
    // none.
    return {{"name", name ? name->text() : QString()}, {"icon", textOf(shownChild<ServerIconView>(dialog))}};
}

// The notice of a removal from the server: whether it was a ban, and the reason it gives.
Json readRemoval(QWidget& dialog) {
    const auto* reason = shownChild<QLabel>(dialog, QStringLiteral("kicked_banned_reason"));
    // Whether it was a ban is told by the icon shown, not by the wording, so the answer does not
    // depend on the language.
    return {{"banned", shownChild<QWidget>(dialog, QStringLiteral("removal_icon_banned")) != nullptr},
            {"reason", reason ? reason->text() : QString()}};
}

// Each role's box: whether it is ticked and whether it takes a click.
Json readRoleAssign(QWidget& dialog) {
    Json boxes = Json::object();
    const QString prefix = QStringLiteral("role_assign_");
    // Visibility is not checked here, so a hidden box is listed as well. Each entry is keyed by
    // the role id after the prefix.
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->objectName().startsWith(prefix))
            boxes[box->objectName().mid(prefix.size()).toStdString()] = {{"ticked", box->isChecked()},
                                                                         {"enabled", box->isEnabled()}};
    return boxes;
}

// The entries of an open channel menu, top to bottom.
Json readChannelMenu(QWidget& menu) {
    Json names = Json::array();
    QList<QAbstractButton*> entries;
    // No prefix is asked for: every visible button with a name counts as an entry, so naming a
    // helper button in this menu would add it to the list.
    for (QAbstractButton* entry : menu.findChildren<QAbstractButton*>())
        if (!entry->objectName().isEmpty() && entry->isVisible())
            entries << entry;
    std::sort(entries.begin(), entries.end(), [&menu](QWidget* a, QWidget* b) {
        return a->mapTo(&menu, QPoint()).y() < b->mapTo(&menu, QPoint()).y();
    });
    for (QAbstractButton* entry : entries)
        names.push_back(entry->objectName().toStdString());
    return names;
}

} // namespace

Json readServersScreen(QWidget& window) {
    QWidget* preview = shownChild<QWidget>(window, QStringLiteral("join_preview_screen"));
    QWidget* menu = shownDialog(QStringLiteral("server_menu"));
    QWidget* settings = shownDialog(QStringLiteral("server_settings"));
    QWidget* profile = shownDialog(QStringLiteral("server_profile"));
    QWidget* removal = shownDialog(QStringLiteral("kicked_banned_dialog"));
    QWidget* addMenu = shownDialog(QStringLiteral("server_add_menu"));
    QWidget* assign = shownDialog(QStringLiteral("role_assign_dialog"));
    QWidget* channelMenu = shownDialog(QStringLiteral("channel_menu"));
    // The rail is read twice because the two can differ: the accessible name is the same text
    // whether or not a picture is painted, while the painted text shows what the tile really
    // draws. "create_form" and "premiere" are plain booleans and never null.
    return {{"join", preview ? readJoinPreview(*preview) : Json()},
            {"server", textOf(shownChild<QWidget>(window, QStringLiteral("channel_list_header")))},
            {"rail", readRail(window, false)},
            {"rail_painted", readRail(window, true)},
            {"discovery", readDiscovery(window)},
            {"server_profile", profile ? readServerProfile(*profile) : Json()},
            {"server_menu", menu ? rowNames(*menu, QStringLiteral("server_menu_")) : Json()},
            {"server_settings", settings ? readServerSettings(*settings) : Json()},
            {"removal", removal ? readRemoval(*removal) : Json()},
            {"add_menu", addMenu ? readAddMenu(*addMenu) : Json()},
            {"create_form", shownDialog(QStringLiteral("create_server_dialog")) != nullptr},
            {"premiere", shownChild<QWidget>(window, QStringLiteral("server_premiere")) != nullptr},
            {"role_assign", assign ? readRoleAssign(*assign) : Json()},
            {"channel_menu", channelMenu ? readChannelMenu(*channelMenu) : Json()},
            {"dialogs", shownDialogNames()}};
}

} // namespace belmiq::testing
