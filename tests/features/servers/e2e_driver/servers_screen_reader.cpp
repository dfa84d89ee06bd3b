#include "tests/features/servers/e2e_driver/servers_screen_reader.h"

#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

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

} // namespace

Json readServersScreen(QWidget& window) {
    QWidget* preview = shownChild<QWidget>(window, QStringLiteral("join_preview_screen"));
    return {{"join", preview ? readJoinPreview(*preview) : Json()},
            {"server", textOf(shownChild<QWidget>(window, QStringLiteral("channel_list_header")))}};
}

} // namespace belmiq::testing
