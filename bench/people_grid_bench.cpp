// Cost of the people directory's grid over 2,000 listed people: one scroll step of 120 px with
// the repaint it causes (rows come and go as widgets around the view, avatars load only there),
// and laying the whole list out again after a width change. Times per event are reported as
// median and 99th percentile.

#include "features/people/widgets/people_grid.h"
#include "features/people/widgets/person_card.h"
#include "percentiles.h"
#include "shared/widgets/cached_image.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr int kPeople = 2000;

QList<Person> listedPeople(int count) {
    QList<Person> people;
    people.reserve(count);
    for (int i = 0; i < count; ++i) {
        Person person;
        person.id = QStringLiteral("p-%1").arg(i);
        person.username = QStringLiteral("person%1").arg(i);
        person.displayName =
            i % 4 == 0 ? QStringLiteral("A rather long display name of person %1").arg(i) : QString();
        person.avatarUrl = QStringLiteral("https://img.example/%1.png").arg(i);
        person.answers.langs = {Answer{"en", "English", 0}, Answer{"pl", "Polish", 0}};
        person.answers.games = {Answer{"chess", "Chess", 30 + i % 50}, Answer{"go", "Go", 10}};
        person.answers.interests = {Answer{"jazz", "Jazz", 0}};
        person.sharedCount = i % 3;
        people.append(person);
    }
    return people;
}

// The grid in a window-sized scroll area, as the directory shows it; pictures are asked for but
// never arrive, so the figures are the grid's own.
struct GridView {
    ImageStore images{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};
    QScrollArea area;
    PeopleGrid* grid;

    GridView() {
        ImageStore::setInstance(&images);
        grid = new PeopleGrid([](const Person& person) { return new PersonCard(person, {}, {}); });
        area.setWidgetResizable(true);
        area.setWidget(grid);
        area.resize(1280, 800);
        area.show();
        QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, grid,
                         &PeopleGrid::updateShownRows);
        grid->setPeople(listedPeople(kPeople));
        QApplication::processEvents();
    }
    ~GridView() { ImageStore::setInstance(nullptr); }
};

void BM_PeopleGridScrollStep(benchmark::State& state) {
    GridView view;
    QScrollBar* bar = view.area.verticalScrollBar();
    Percentiles times;
    for (auto _ : state) {
        times.start();
        bar->setValue(bar->value() + 120 >= bar->maximum() ? 0 : bar->value() + 120);
        view.area.viewport()->repaint();
        times.stop();
    }
    times.report(state);
    state.counters["built_rows"] = double(view.grid->builtRows().size());
}

void BM_PeopleGridRelayout(benchmark::State& state) {
    GridView view;
    int width = 1280;
    Percentiles times;
    for (auto _ : state) {
        width = width == 1280 ? 1000 : 1280;
        times.start();
        view.area.resize(width, 800);
        QApplication::processEvents();
        times.stop();
    }
    times.report(state);
}

} // namespace

BENCHMARK(BM_PeopleGridScrollStep)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_PeopleGridRelayout)->Unit(benchmark::kMillisecond)->Iterations(20);
