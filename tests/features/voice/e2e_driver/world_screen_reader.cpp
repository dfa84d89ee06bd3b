/*
 * Flattens the world game's view into JSON by joining two sources: what the widgets show (buttons,
 * banners, the battle window) and the controller's current state (cities, armies). Positions come
 * from the map widget, so they follow the way it is placed and zoomed at the moment of the call.
 * Nothing is kept between calls, and nothing here waits for the screen to change.
 */
#include "tests/features/voice/e2e_driver/world_screen_reader.h"

#include "core/api/ws_client.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/widgets/marble_world/voice_marble_world_view.h"
#include "features/voice/widgets/marble_world/world_map_view.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>

namespace belmiq::testing {

namespace {

Json readCities(VoiceMarbleWorldView& view) {
    Json cities = Json::array();
    const std::shared_ptr<const WorldState> state = view.world().state();
    // Without a state the list is empty rather than null, so a test can loop over it before the
    // game has loaded.
    if (!state)
        return cities;
    WorldMapView& map = view.map();
    for (std::size_t i = 0; i < state->cities.size(); ++i) {
        const WorldCityState& city = state->cities[i];
        // A negative owner is nobody and must not be looked up; an owner the state has no player
        // for also ends up as "".
        const WorldPlayer* owner = city.owner >= 0 ? state->player(city.owner) : nullptr;
        const QPoint at = map.cityOnScreen(qint64(i)).toPoint();
        // The 8 pixel inset counts a mark at the very edge as off the map: on a map 400 wide, x
        // must lie from 8 to 391.
        cities.push_back({{"i", qint64(i)},
                          {"owner", owner ? owner->userId : QString()},
                          {"garrison", city.garrison},
                          {"besieged", city.besieged},
                          {"at", Json::array({at.x(), at.y()})},
                          {"on_map", map.isVisible() && map.rect().adjusted(8, 8, -8, -8).contains(at)}});
    }
    return cities;
}

// The armies on the road, each where the user's map draws it.
Json readArmies(VoiceMarbleWorldView& view) {
    Json armies = Json::array();
    const std::shared_ptr<const WorldState> state = view.world().state();
    if (!state)
        return armies;
    WorldMapView& map = view.map();
    for (const WorldArmy& army : state->armies) {
        const WorldPlayer* owner = army.owner >= 0 ? state->player(army.owner) : nullptr;
        const double progress = view.world().armyProgress(army);
        const QPointF from = map.cityOnScreen(army.from);
        // The army lies on the straight line between its two cities: from (100, 50) to (200, 150)
        // at progress 0.25 it is at (125, 75). Rounding comes last, so the two ends add no error
        // of their own.
        const QPoint at = (from + (map.cityOnScreen(army.to) - from) * progress).toPoint();
        armies.push_back({{"owner", owner ? owner->userId : QString()},
                          {"from", army.from},
                          {"to", army.to},
                          {"count", army.count},
                          {"progress", progress},
                          {"at", Json::array({at.x(), at.y()})}});
    }
    return armies;
}

} // namespace

Json readWorldScreen(QWidget& window) {
    VoiceMarbleWorldView* view =
        shownChild<VoiceMarbleWorldView>(window, QStringLiteral("marble_world_view"));
    if (!view)
        return nullptr;
    const auto* join = shownChild<QAbstractButton>(*view, QStringLiteral("marble_world_join"));
    Json ways = Json::array();
    // The names come out in this fixed order, whatever the layout, so a test can compare the whole
    // array.
    for (const char* way : {"marble_world_wear_clan", "marble_world_give_clan_tag"})
        if (shownChild<QAbstractButton>(*view, QString::fromLatin1(way)))
            ways.push_back(way);
    // The names of the two sides are looked up inside this window, not in the whole view. While it
    // is not shown the entry is an explicit null.
    QWidget* battle = shownChild<QWidget>(*view, QStringLiteral("marble_world_battle"));
    return {{"loaded", view->world().loaded()},
            {"joined", view->world().me().joined},
            {"phone", VoiceMarbleWorldView::phoneLayout(view->size())},
            {"join", !join               ? ""
                     : join->isEnabled() ? "enabled"
                                         : "disabled"},
            {"ways", ways},
            {"error", shownLabelText(*view, "marble_world_error")},
            {"reason", shownLabelText(*view, "marble_world_reason")},
            {"cities", readCities(*view)},
            {"armies", readArmies(*view)},
            {"battle", battle
                           ? Json{{"attacker", shownLabelText(*battle, "marble_world_battle_name_attacker")},
                                  {"defender", shownLabelText(*battle, "marble_world_battle_name_defender")}}
                           : Json()}};
}

} // namespace belmiq::testing
