#include "tests/features/servers/e2e_driver/servers_screen_reader.h"

#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QApplication>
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

Json readServerSettings(QWidget& screen) {
    const auto* title = shownChild<QLabel>(screen, QStringLiteral("server_settings_tab_title"));
    const auto* status = shownChild<QLabel>(screen, QStringLiteral("settings_status"));
    return {{"tabs", rowNames(screen, QStringLiteral("server_settings_tab_"))},
            {"title", title ? title->text() : QString()},
            {"status", status ? status->text() : QString()}};
}

} // namespace

Json readServersScreen(QWidget& window) {
    QWidget* preview = shownChild<QWidget>(window, QStringLiteral("join_preview_screen"));
    QWidget* menu = shownDialog(QStringLiteral("server_menu"));
    QWidget* settings = shownDialog(QStringLiteral("server_settings"));
    return {{"join", preview ? readJoinPreview(*preview) : Json()},
            {"server", textOf(shownChild<QWidget>(window, QStringLiteral("channel_list_header")))},
            {"rail", readRail(window)},
            {"server_menu", menu ? rowNames(*menu, QStringLiteral("server_menu_")) : Json()},
            {"server_settings", settings ? readServerSettings(*settings) : Json()}};
}

} // namespace belmiq::testing
