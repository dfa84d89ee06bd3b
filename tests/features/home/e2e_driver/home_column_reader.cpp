/*
 * Reports the home screen's column as JSON, combining widgets found by object name with the texts
 * they paint, and looks for the create-channel dialog among the application's top-level windows.
 */
#include "tests/features/home/e2e_driver/home_column_reader.h"

#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QLabel>

namespace belmiq::testing {

namespace {

Json channelRows(ChannelRowsView& rows) {
    // Painted once for the whole viewport; each row then picks the texts inside its own box.
    const QList<PaintedText> texts = paintedTexts(*rows.viewport());
    Json channels = Json::object();
    for (const ChannelListRow& row : rows.rowsModel().rows()) {
        const QRect box = rows.rowRect(row.key);
        // The model also holds rows of other kinds and rows scrolled out of sight, and both are
        // left out.
        if (row.kind == ChannelListRow::Kind::channel && box.intersects(rows.viewport()->rect()))
            channels[row.key.toStdString()] = textsWithin(texts, box);
    }
    return channels;
}

Json createChannelDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The dialog is recognised by its name field.
        if (!top->isVisible() || !top->findChild<QWidget*>(QStringLiteral("create_channel_name")))
            continue;
        const auto* error = shownChild<QLabel>(*top, QStringLiteral("create_channel_error"));
        return {{"error", error ? error->text() : QString()}};
    }
    return nullptr;
}

} // namespace

Json readHomeColumn(QWidget& window) {
    // Null means no home screen; once it shows, a missing corner or channel list yields an empty
    // value instead.
    if (!shownChild<QWidget>(window, QStringLiteral("home_screen")))
        return nullptr;
    auto* corner = shownChild<QWidget>(window, QStringLiteral("account_corner"));
    auto* rows = shownChild<ChannelRowsView>(window, QStringLiteral("channel_list_rows"));
    Json account = Json::array();
    if (corner)
        for (const PaintedText& text : paintedTexts(*corner))
            account.push_back(text.text);
    return {{"account", account},
            {"channels", rows ? channelRows(*rows) : Json::object()},
            {"no_channel", shownChild<QWidget>(window, QStringLiteral("no_channel")) != nullptr},
            {"create_channel", createChannelDialog()}};
}

} // namespace belmiq::testing
