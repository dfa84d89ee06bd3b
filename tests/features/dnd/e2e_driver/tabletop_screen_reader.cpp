/*
 * Turns the game widgets on screen into JSON that tests can poll, with null standing for a sidebar
 * or wizard that isn't showing, so a test can wait for either to open or close.
 */
#include "tests/features/dnd/e2e_driver/tabletop_screen_reader.h"

#include "features/dnd/widgets/game_sidebar.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QLabel>

namespace belmiq::testing {

Json readGameSidebar(QWidget& window) {
    auto* sidebar = shownChild<GameSidebar>(window);
    if (!sidebar)
        return nullptr;
    Json names = Json::array();
    // Hidden tiles and tiles without a name label are skipped; with none left, the list is an
    // empty array, not null.
    for (QWidget* tile : sidebar->findChildren<QWidget*>())
        if (tile->isVisible() && tile->objectName().startsWith(u"character_tile_"))
            if (auto* name = shownChild<QLabel>(*tile, QStringLiteral("character_name")))
                names.push_back(name->text());
    return {{"tab", sidebar->showsCharacters() ? "characters" : "members"}, {"characters", names}};
}

Json readCharacterWizard(QWidget&) {
    // The dialog is a top-level widget, so the search covers the whole application and ignores the
    // window passed in.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->objectName() != u"character_create_dialog")
            continue;
        const auto* step = shownChild<QLabel>(*top, QStringLiteral("wizard_step_counter"));
        const QString described = QStringLiteral("race_trait_desc_");
        Json traits = Json::object();
        // The rest of the object name becomes the key: race_trait_desc_darkvision fills
        // traits["darkvision"].
        for (const QLabel* label : top->findChildren<QLabel*>())
            if (label->isVisible() && label->objectName().startsWith(described))
                traits[label->objectName().mid(described.size()).toStdString()] = label->text();
        return {{"step", step ? step->text() : QString()}, {"traits", traits}};
    }
    return nullptr;
}

} // namespace belmiq::testing
