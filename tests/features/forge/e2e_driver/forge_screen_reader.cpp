/*
 * Reads the forge's widgets into JSON, finding each by object name through shownChild, so the
 * result tells what is on screen and not what the models hold. A missing container makes its whole
 * object null, while a missing label inside it gives an empty string.
 */
#include "tests/features/forge/e2e_driver/forge_screen_reader.h"

#include "tests/support/user_input.h"

#include <QLabel>
#include <QPushButton>

namespace belmiq::testing {

namespace {

// The first match wins, so the worn state is tested before the two buttons; with none of the three
// shown, the null QString stands for "no action".
QString action(QWidget& forge) {
    if (shownChild<QWidget>(forge, QStringLiteral("forge_wearing")))
        return QStringLiteral("wearing");
    if (shownChild<QPushButton>(forge, QStringLiteral("forge_wear")))
        return QStringLiteral("wear");
    if (shownChild<QPushButton>(forge, QStringLiteral("forge_buy")))
        return QStringLiteral("buy");
    return {};
}

Json readCelebration(QWidget& window) {
    QWidget* scene = shownChild<QWidget>(window, QStringLiteral("forge_celebration"));
    if (!scene)
        return nullptr;
    auto* name = shownChild<QLabel>(*scene, QStringLiteral("forge_celebration_name"));
    QWidget* caption = shownChild<QWidget>(*scene, QStringLiteral("forge_celebration_caption"));
    // The caption exists while the scene still runs but lets clicks through; "finished" turns true
    // once that attribute is cleared.
    return {{"name", name ? name->text() : QString()},
            {"finished", caption && !caption->testAttribute(Qt::WA_TransparentForMouseEvents)},
            {"worn", shownChild<QWidget>(*scene, QStringLiteral("forge_celebration_worn")) != nullptr}};
}

} // namespace

Json readForgeScreen(QWidget& window) {
    // The celebration is searched from the window and not from this widget, yet it is reported
    // only while the forge itself is shown.
    QWidget* forge = shownChild<QWidget>(window, QStringLiteral("spark_forge_screen"));
    if (!forge)
        return nullptr;
    auto* balance = shownChild<QLabel>(*forge, QStringLiteral("forge_balance_value"));
    auto* selected = shownChild<QLabel>(*forge, QStringLiteral("forge_preview_name"));
    auto* animateStatus = shownChild<QLabel>(*forge, QStringLiteral("forge_animate_status"));
    return {{"balance", balance ? balance->text() : QString()},
            {"selected", selected ? selected->text() : QString()},
            {"action", action(*forge)},
            {"animate_status", animateStatus ? animateStatus->text() : QString()},
            {"celebration", readCelebration(window)}};
}

Json readAvatarNote(QWidget& window) {
    QWidget* note = shownChild<QWidget>(window, QStringLiteral("animated_avatar_note"));
    auto* text = note ? shownChild<QLabel>(*note, QStringLiteral("animated_avatar_note_text")) : nullptr;
    return text ? Json(text->text()) : Json();
}

} // namespace belmiq::testing
