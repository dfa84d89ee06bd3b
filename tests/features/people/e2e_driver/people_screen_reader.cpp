#include "tests/features/people/e2e_driver/people_screen_reader.h"

#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QLabel>

namespace belmiq::testing {

namespace {

QString paintedTextOf(QWidget& widget) {
    QString all;
    for (const PaintedText& text : paintedTexts(widget))
        all += text.text;
    return all;
}

Json readSetup(QWidget& setup) {
    Json chips = Json::array();
    if (QWidget* row = shownChild<QWidget>(setup, QStringLiteral("people_language_chips")))
        for (QAbstractButton* chip : row->findChildren<QAbstractButton*>())
            if (chip->isVisible())
                chips.push_back({{"name", chip->objectName()}, {"text", paintedTextOf(*chip)}});
    const auto* primary = shownChild<QAbstractButton>(setup, QStringLiteral("people_setup_primary"));
    const auto* status = shownChild<QLabel>(setup, QStringLiteral("people_setup_status"));
    Json preview = Json::array();
    if (QWidget* answers = shownChild<QWidget>(setup, QStringLiteral("people_preview_answers")))
        for (const PaintedText& text : paintedTexts(*answers))
            preview.push_back(text.text);
    return {{"chips", chips},
            {"preview", preview},
            {"primary", primary ? primary->text() : QString()},
            {"enabled", primary && primary->isEnabled()},
            {"status", status ? status->text() : QString()}};
}

} // namespace

Json readPeopleScreen(QWidget& window) {
    QWidget* directory = shownChild<QWidget>(window, QStringLiteral("people_discovery"));
    if (!directory)
        return nullptr;
    QWidget* setup = shownChild<QWidget>(*directory, QStringLiteral("people_setup"));
    const auto* count = shownChild<QLabel>(*directory, QStringLiteral("people_result_count"));
    return {{"setup", setup ? readSetup(*setup) : Json()},
            {"result_count", count ? count->text() : QString()}};
}

} // namespace belmiq::testing
