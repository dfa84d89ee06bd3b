/*
 * Reports the people directory as Json, as far as it is on screen. readPeopleScreen finds the
 * directory by name and hands it to readSetup for the setup form and to readCards for the results.
 * Chips and preview answers are read from what they paint, while the button and labels are read
 * from their text property.
 */
#include "tests/features/people/e2e_driver/people_screen_reader.h"

#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QLabel>

namespace belmiq::testing {

namespace {

// Joins the pieces in paint order with nothing between them, so a label painted in several parts
// reads as one.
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
    // Unlike a chip's text, each painted piece here becomes an entry of its own, in paint order.
    if (QWidget* answers = shownChild<QWidget>(setup, QStringLiteral("people_preview_answers")))
        for (const PaintedText& text : paintedTexts(*answers))
            preview.push_back(text.text);
    return {{"chips", chips},
            {"preview", preview},
            {"primary", primary ? primary->text() : QString()},
            {"enabled", primary && primary->isEnabled()},
            {"status", status ? status->text() : QString()}};
}

// Each card shown, by its name, with the buttons it offers.
Json readCards(QWidget& directory) {
    Json cards = Json::array();
    // A card that is scrolled out of view still counts, since isVisible does not look at clipping.
    // Buttons without an object name are left out, as a test could not address them.
    for (QWidget* card : directory.findChildren<QWidget*>())
        if (card->objectName().startsWith(QStringLiteral("person_card_")) && card->isVisible()) {
            Json buttons = Json::array();
            for (QAbstractButton* button : card->findChildren<QAbstractButton*>())
                if (button->isVisible() && !button->objectName().isEmpty())
                    buttons.push_back(button->objectName());
            cards.push_back({{"name", card->objectName()}, {"buttons", buttons}});
        }
    return cards;
}

} // namespace

Json readPeopleScreen(QWidget& window) {
    QWidget* directory = shownChild<QWidget>(window, QStringLiteral("people_discovery"));
    if (!directory)
        return nullptr;
    QWidget* setup = shownChild<QWidget>(*directory, QStringLiteral("people_setup"));
    const auto* count = shownChild<QLabel>(*directory, QStringLiteral("people_result_count"));
    // A missing setup form gives a real null, which a test can use to tell that setup is finished.
    // The cards are read whether or not the form is shown.
    return {{"setup", setup ? readSetup(*setup) : Json()},
            {"result_count", count ? count->text() : QString()},
            {"cards", readCards(*directory)}};
}

} // namespace belmiq::testing
