#include "tests/features/servers/e2e_driver/servers_screen_reader.h"

#include "features/servers/widgets/role_rows_view.h"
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
    return {{"loading", shownChild<QWidget>(screen, QStringLiteral("join_preview_loading")) != nullptr},
            {"texts", texts},
            {"button", button ? button->text() : QString()},
            {"enabled", button && button->isEnabled()}};
}

Json readRail(QWidget& window) {
    Json rail = Json::object();
    const QString prefix = QStringLiteral("server-tile-");
    for (QWidget* tile : window.findChildren<QWidget*>())
        if (tile->objectName().startsWith(prefix) && tile->isVisible())
            rail[tile->objectName().mid(prefix.size()).toStdString()] = tile->accessibleName().toStdString();
    return rail;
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
    Json names = Json::array();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(top) && top->isVisible() && !top->objectName().isEmpty())
            names.push_back(top->objectName().toStdString());
    return names;
}

Json rowNames(QWidget& dialog, const QString& prefix) {
    Json names = Json::array();
    QList<QAbstractButton*> rows;
    for (QAbstractButton* row : dialog.findChildren<QAbstractButton*>())
        if (row->objectName().startsWith(prefix) && row->isVisible())
            rows << row;
    std::sort(rows.begin(), rows.end(), [&dialog](QWidget* a, QWidget* b) {
        return a->mapTo(&dialog, QPoint()).y() < b->mapTo(&dialog, QPoint()).y();
    });
    for (QAbstractButton* row : rows)
        names.push_back(row->objectName().toStdString());
    return names;
}

// The role list's rows, highest first, with the middle of each in the list's coordinates.
Json readRoleRows(QWidget& screen) {
    auto* rows = shownChild<RoleRowsView>(screen, QStringLiteral("role_rows"));
    if (!rows)
        return nullptr;
    Json read = Json::array();
    for (const Role& role : rows->roles()) {
        const QPoint middle = rows->rowRect(role.id).center();
        read.push_back({{"id", role.id}, {"name", role.name}, {"x", middle.x()}, {"y", middle.y()}});
    }
    return read;
}

Json readServerSettings(QWidget& screen) {
    const auto* title = shownChild<QLabel>(screen, QStringLiteral("server_settings_tab_title"));
    const auto* status = shownChild<QLabel>(screen, QStringLiteral("settings_status"));
    const auto* editor = shownChild<QLabel>(screen, QStringLiteral("role_editor_title"));
    return {{"tabs", rowNames(screen, QStringLiteral("server_settings_tab_"))},
            {"title", title ? title->text() : QString()},
            {"status", status ? status->text() : QString()},
            {"roles", readRoleRows(screen)},
            {"role_editor", editor ? Json(editor->text()) : Json()}};
}

// Each role's box: whether it is ticked and whether it takes a click.
Json readRoleAssign(QWidget& dialog) {
    Json boxes = Json::object();
    const QString prefix = QStringLiteral("role_assign_");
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
    QWidget* assign = shownDialog(QStringLiteral("role_assign_dialog"));
    QWidget* channelMenu = shownDialog(QStringLiteral("channel_menu"));
    return {{"join", preview ? readJoinPreview(*preview) : Json()},
            {"server", textOf(shownChild<QWidget>(window, QStringLiteral("channel_list_header")))},
            {"rail", readRail(window)},
            {"server_menu", menu ? rowNames(*menu, QStringLiteral("server_menu_")) : Json()},
            {"server_settings", settings ? readServerSettings(*settings) : Json()},
            {"role_assign", assign ? readRoleAssign(*assign) : Json()},
            {"channel_menu", channelMenu ? readChannelMenu(*channelMenu) : Json()},
            {"dialogs", shownDialogNames()}};
}

} // namespace belmiq::testing
