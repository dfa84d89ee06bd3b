/*
 * Reads the bot screens from the live widgets into one JSON object, finding parts by object name
 * and visibility. Row ids are cut out of the object names, so the prefixes here must match the
 * names the widgets set. The catalogue is sought in the given window only, while the developer
 * list and the installed bots may also stand in another top-level window. Lists, credentials and
 * form icon read as null while not shown, which tells them apart from a shown list without rows.
 */
#include "tests/features/servers/e2e_driver/bots_screen_reader.h"

#include "features/settings/widgets/bot_form_dialog.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <algorithm>

namespace belmiq::testing {

namespace {

// The ids of the visible children named prefix + id, top to bottom and then start to end.
Json idsUnder(QWidget& parent, const QString& prefix) {
    QList<QWidget*> rows;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (child->objectName().startsWith(prefix) && child->isVisible())
            rows << child;
    // findChildren follows the widget tree, not the screen, and rows may have different parents,
    // so positions are mapped to the common parent first. Rows at (0,40), (200,0) and (0,0) come
    // out as (0,0), (200,0), (0,40).
    std::sort(rows.begin(), rows.end(), [&parent](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(&parent, QPoint());
        const QPoint pb = b->mapTo(&parent, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    Json ids = Json::array();
    for (QWidget* row : rows)
        ids.push_back(row->objectName().mid(prefix.size()).toStdString());
    return ids;
}

QWidget* shownTopLevel(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

QWidget* shownAnywhere(QWidget& window, const QString& name) {
    if (QWidget* inWindow = shownChild<QWidget>(window, name))
        return inWindow;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (QWidget* found = shownChild<QWidget>(*top, name))
                return found;
    return nullptr;
}

Json readCredentials() {
    QWidget* dialog = shownTopLevel(QStringLiteral("bot_credentials_dialog"));
    if (!dialog)
        return nullptr;
    const auto* key = shownChild<QLabel>(*dialog, QStringLiteral("bot_credentials_key"));
    const auto* secret = shownChild<QLabel>(*dialog, QStringLiteral("bot_credentials_secret"));
    // A missing key label reads as null, a missing secret label as an empty string.
    return {{"key", key ? Json(key->text().toStdString()) : Json()},
            {"secret", secret ? secret->text() : QString()}};
}

// The bot form's icon: its address, whether it uploads, and the line under it.
Json readFormIcon() {
    // qobject_cast passes null through, so a closed form and a widget of another type both end in
    // the null below.
    auto* form = qobject_cast<BotFormDialog*>(shownTopLevel(QStringLiteral("bot_form_dialog")));
    if (!form)
        return nullptr;
    const auto* note = shownChild<QLabel>(*form, QStringLiteral("bot_form_avatar_note"));
    return {{"url", form->result().iconUrl.toStdString()},
            {"uploading", form->uploading()},
            {"note", note ? note->text().toStdString() : std::string()}};
}

} // namespace

Json readBotsScreen(QWidget& window) {
    QWidget* catalogue = shownChild<QWidget>(window, QStringLiteral("bot_discovery"));
    QWidget* mine = shownAnywhere(window, QStringLiteral("bots_settings"));
    QWidget* installed = shownAnywhere(window, QStringLiteral("server_bots_tab"));
    Json dialogs = Json::array();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QDialog*>(top) &&
            top->objectName().startsWith(QStringLiteral("bot_")))
            dialogs.push_back(top->objectName().toStdString());
    // Qt promises no order for top-level widgets; sorting by name gives tests a stable list.
    std::sort(dialogs.begin(), dialogs.end());
    // Catalogue and developer list share the prefix "bot_row_"; searching inside each container
    // keeps their ids apart.
    return {{"catalogue", catalogue ? idsUnder(*catalogue, QStringLiteral("bot_row_")) : Json()},
            {"dialogs", dialogs},
            {"credentials", readCredentials()},
            {"form_icon", readFormIcon()},
            {"my_bots", mine ? idsUnder(*mine, QStringLiteral("bot_row_")) : Json()},
            {"my_public_bots", mine ? idsUnder(*mine, QStringLiteral("bot_public_")) : Json()},
            {"installed", installed ? idsUnder(*installed, QStringLiteral("installed_bot_")) : Json()}};
}

} // namespace belmiq::testing
