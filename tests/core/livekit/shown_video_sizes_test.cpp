/*
 * Runs a table of scenarios through ShownVideoSizes and checks which track sizes it requests
 * through its callback. Each case gets a new ShownVideoSizes, and its turns run in order on that
 * one object, so later turns build on the sizes earlier ones reported. A turn feeds in its
 * reports, lets the event loop run once, then compares the collected requests with the expected
 * ones.
 */
#include "core/livekit/shown_video_sizes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

struct Shown {
    QString sid;
    // Index into the test's two-element `views` array, so only 0 or 1 is valid.
    int view;
    QSize size;
};
struct Asked {
    QString sid;
    QSize size;
    bool operator==(const Asked&) const = default;
};
// One event-loop turn: what the views report in it, and what the server is asked after it.
struct Turn {
    std::vector<Shown> shown;
    std::vector<Asked> asked;
    // The connection to the server was made anew before the views report.
    bool reconnected = false;
};
struct Case {
    const char* name;
    std::vector<Turn> turns;
};

// GoogleTest finds this by argument-dependent lookup and prints mismatches as "a 320x180" instead
// of raw bytes.
void PrintTo(const Asked& asked, std::ostream* out) {
    *out << asked.sid.toStdString() << ' ' << asked.size.width() << 'x' << asked.size.height();
}

const QSize small(320, 180);
const QSize large(1920, 1080);
// A default QSize is -1×-1, not 0×0, so the cases that expect QSize(0, 0) also check that a hidden
// view's size is converted.
const QSize hidden;

TEST(ShownVideoSizes, AsksForTheLargestShownSizeOnceItChanges) {
    const std::vector<Case> cases = {
        {"a view's resizes in one turn make one request, of the last size",
         {{{{"a", 0, QSize(100, 50)}, {"a", 0, QSize(200, 100)}, {"a", 0, small}}, {{"a", small}}}}},
        {"the largest of two views is asked, and a smaller second view asks nothing",
         {{{{"a", 0, small}}, {{"a", small}}},
          {{{"a", 1, large}}, {{"a", large}}},
          {{{"a", 0, QSize(640, 360)}}, {}}}},
        {"the largest view hidden falls back to the other, the last one hidden asks 0×0",
         {{{{"a", 0, small}, {"a", 1, large}}, {{"a", large}}},
          {{{"a", 1, hidden}}, {{"a", small}}},
          {{{"a", 0, hidden}}, {{"a", QSize(0, 0)}}}}},
        {"a view reported again at the size already asked asks nothing",
         {{{{"a", 0, small}}, {{"a", small}}}, {{{"a", 0, small}}, {}}}},
        {"a size that changes and returns within one turn asks nothing",
         {{{{"a", 0, small}}, {{"a", small}}}, {{{"a", 0, large}, {"a", 0, small}}, {}}}},
        {"a track shown again after it was hidden is asked again",
         {{{{"a", 0, small}}, {{"a", small}}},
          {{{"a", 0, hidden}}, {{"a", QSize(0, 0)}}},
          {{{"a", 0, small}}, {{"a", small}}}}},
        {"each track follows its own views",
         {{{{"a", 0, small}, {"b", 1, large}}, {{"a", small}, {"b", large}}},
          {{{"b", 1, hidden}}, {{"b", QSize(0, 0)}}}}},
        {"a new connection asks again for the tracks shown, not for one no view shows",
         {{{{"a", 0, small}, {"b", 1, large}}, {{"a", small}, {"b", large}}},
          {{{"b", 1, hidden}}, {{"b", QSize(0, 0)}}},
          {{}, {{"a", small}}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Asked> asked;
        // The callback holds `asked` by reference, so `asked` is declared first and outlives
        // `sizes`.
        ShownVideoSizes sizes([&](const QString& sid, QSize size) { asked.push_back({sid, size}); });
        QObject views[2];
        for (const Turn& turn : c.turns) {
            asked.clear();
            if (turn.reconnected)
                sizes.askAgain();
            for (const Shown& shown : turn.shown)
                sizes.show(shown.sid, &views[shown.view], shown.size);
            // Requests must wait for the event loop: one made directly inside show() or askAgain()
            // fails here.
            EXPECT_TRUE(asked.empty()) << "asked before the turn ended";
            QCoreApplication::processEvents();
            // Order between tracks is not checked, so expected lists must be written in sid order.
            // A repeated request for one track still fails, as the lengths differ.
            std::sort(asked.begin(), asked.end(),
                      [](const Asked& a, const Asked& b) { return a.sid < b.sid; });
            EXPECT_EQ(asked, turn.asked);
        }
    }
}

} // namespace
} // namespace belmiq
