// Paint time of the kingdom map at 1280 x 720 in a running game with the bot: the map as the
// kingdom screen paints it every frame (terrain, flags, cities, armies and notes), once standing
// still and once panned by 4 px a frame, with the game stepped 16 ms between frames.

#include "core/utils/clock.h"
#include "features/voice/widgets/conquest/kingdom_map_view.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/voice_marble_view.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "percentiles.h"

#include <QImage>
#include <benchmark/benchmark.h>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

void paintKingdomMap(benchmark::State& state, bool panning) {
    ManualClock clock;
    Clock::setInstance(&clock);
    {
        VoiceMarbleRoom room;
        RoomParticipant ann;
        ann.identity = QStringLiteral("ann");
        ann.name = QStringLiteral("Ann");
        room.participants << ann;
        room.localIdentity = ann.identity;
        VoiceMarbleView view(room);
        view.resize(1280, 720);
        view.show();
        for (int ms = 0; ms < 8000 || !view.session()->game; ms += 16)
            clock.advance(16);
        KingdomMapView& map = view.map();
        map.zoom(1.5);
        QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
        Percentiles times;
        double step = 4;
        for (auto _ : state) {
            clock.advance(16);
            if (panning) {
                const QPointF before = map.cityOnScreen(0);
                map.transform().setValue(map.transform().value() * QTransform::fromTranslate(step, 0));
                if (map.cityOnScreen(0) == before)
                    step = -step; // at the edge the pan turns back
            }
            times.start();
            map.render(&frame);
            times.stop();
        }
        times.report(state);
    }
    Clock::setInstance(nullptr);
}

void BM_KingdomMapStill(benchmark::State& state) {
    paintKingdomMap(state, false);
}

void BM_KingdomMapPanning(benchmark::State& state) {
    paintKingdomMap(state, true);
}

} // namespace

BENCHMARK(BM_KingdomMapStill)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_KingdomMapPanning)->Unit(benchmark::kMillisecond)->Iterations(300);
