#include "tests/features/servers/e2e_driver/servers_screen_reader.h"

#include "features/home/widgets/dialogs/dialog_row.h"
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

// The hosted row's description: what the free server quota allows.
Json readAddMenu(QWidget& menu) {
    const auto* hosted = shownChild<DialogRow>(menu, QStringLiteral("server_add_hosted"));
    return {{"hosted", hosted ? hosted->description() : QString()}};
}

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

Json readServerSettings(QWidget& screen) {
    auto* billing = shownChild<QWidget>(screen, QStringLiteral("billing_body"));
    auto* provisioning = shownChild<QWidget>(screen, QStringLiteral("hosted_provisioning_screen"));
    return {{"tabs", rowNames(screen, QStringLiteral("server_settings_tab_"))},
            {"title", labelText(screen, QStringLiteral("server_settings_tab_title"))},
            {"status", labelText(screen, QStringLiteral("settings_status"))},
            {"billing", billing ? readBilling(*billing) : Json()},
            {"provisioning",
             provisioning ? Json(labelText(*provisioning, QStringLiteral("hosted_panel_title"))) : Json()}};
}

} // namespace

Json readServersScreen(QWidget& window) {
    QWidget* preview = shownChild<QWidget>(window, QStringLiteral("join_preview_screen"));
    QWidget* menu = shownDialog(QStringLiteral("server_menu"));
    QWidget* settings = shownDialog(QStringLiteral("server_settings"));
    QWidget* addMenu = shownDialog(QStringLiteral("server_add_menu"));
    return {{"join", preview ? readJoinPreview(*preview) : Json()},
            {"server", textOf(shownChild<QWidget>(window, QStringLiteral("channel_list_header")))},
            {"rail", readRail(window)},
            {"server_menu", menu ? rowNames(*menu, QStringLiteral("server_menu_")) : Json()},
            {"server_settings", settings ? readServerSettings(*settings) : Json()},
            {"add_menu", addMenu ? readAddMenu(*addMenu) : Json()},
            {"create_form", shownDialog(QStringLiteral("create_server_dialog")) != nullptr},
            {"premiere", shownChild<QWidget>(window, QStringLiteral("server_premiere")) != nullptr}};
}

} // namespace belmiq::testing
