// Cost of the people directory's grid over 2,000 listed people: one scroll step of 120 px with
// the repaint it causes (rows come and go as widgets around the view, avatars load only there),
// and laying the whole list out again after a width change. The directory case scrolls the
// People tab as the app shows it: the directory's own scroll area over a page of people read
// from the devserver, one mouse wheel notch at a time, down to the end and back, each step
// timed until its repaint is done. Times per event are reported as median and 99th percentile.

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/services/device_settings_store.h"
#include "core/services/friend_service.h"
#include "core/services/friend_store.h"
#include "core/services/people_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "features/people/screens/people_discovery.h"
#include "features/people/widgets/people_grid.h"
#include "features/people/widgets/person_card.h"
#include "percentiles.h"
#include "shared/widgets/cached_image.h"
#include "tools/devserver/dev_server.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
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

// The grid in a window-sized scroll area, as the directory shows it: in a column filled with the
// page's colour, so that a step moves the painted pixels and draws only the strip that comes into
// view, and its rows following the scroll bar. Pictures are asked for but never arrive, so the
// figures are the grid's own.
struct GridView {
    ImageStore images{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};
    QScrollArea area;
    PeopleGrid* grid;

    GridView() {
        ImageStore::setInstance(&images);
        // The app's style sheet and palette, as the boot applies them (the scroll bar's look).
        applyAppTheme(buildAppTheme(AppColors::palette()));
        auto* column = new QWidget;
        column->setAutoFillBackground(true);
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, AppColors::background());
        column->setPalette(palette);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new PeopleGrid([](const Person& person) { return PersonCardBinding{person, {}, {}}; });
        layout->addWidget(grid);
        // Listed before the area is shown, which sizes the column to the whole list.
        grid->setPeople(listedPeople(kPeople));
        area.setWidgetResizable(true);
        area.setWidget(column);
        area.resize(1280, 800);
        area.show();
        QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, grid,
                         &PeopleGrid::updateShownRows);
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
    state.counters["scroll_range_px"] = double(bar->maximum());
    // Every card widget the grid holds, shown or not: it stays bounded however far the list goes.
    state.counters["cards"] = double(view.grid->findChildren<PersonCard*>(Qt::FindDirectChildrenOnly).size());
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

// Ada signed in on a devserver that lists a page of people around her, and her People tab.
class DirectoryApp {
public:
    DirectoryApp() {
        Preferences::setInstance(&_preferences);
        SecureStorage::setInstance(&_secure);
        TokenManager::setInstance(&_tokens);
        DeviceSettingsStore::setInstance(&_deviceSettings);
        ImageStore::setInstance(&_images);
        // The app's style sheet and palette, as the boot applies them.
        applyAppTheme(buildAppTheme(AppColors::palette()));
        _server.listen();
        const QString coreUrl = _server.url().toString();
        _tokens.init(coreUrl);
        Env::instance().loadFromText("CORE_SERVER_URL=" + coreUrl + "\n");
        QCoro::waitFor(_config.initApiClients());
        const Json pair = _server.auth().signIn(QStringLiteral("ada@example.com"));
        QCoro::waitFor(
            _tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
        const QString ada = *_tokens.currentUserId();
        list(ada, QStringLiteral("ada"));
        for (int i = 0; i < PeopleService::kPageSize; ++i)
            list(QStringLiteral("u-%1").arg(i), i % 4 == 0
                                                    ? QStringLiteral("a rather long username %1").arg(i)
                                                    : QStringLiteral("person%1").arg(i));
        window.resize(1280, 800);
        PeopleDiscoveryInputs inputs;
        inputs.username = QStringLiteral("ada");
        inputs.userId = ada;
        inputs.openFriends = [] {};
        inputs.playtime = [] { return QList<GamePlaytime>(); };
        discovery = new PeopleDiscovery(inputs, &_people, &_friendStore, &window);
        discovery->resize(window.size());
        window.show();
        QElapsedTimer waited;
        waited.start();
        while ((discovery->isLoading() || discovery->grid()->builtRows().isEmpty()) &&
               waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    ~DirectoryApp() {
        delete discovery;
        QApplication::processEvents();
        ImageStore::setInstance(nullptr);
        DeviceSettingsStore::setInstance(nullptr);
        TokenManager::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        Preferences::setInstance(nullptr);
        Env::instance().clear();
    }

    QWidget window;
    PeopleDiscovery* discovery = nullptr;

private:
    void list(const QString& id, const QString& username) {
        const auto answers = [](std::initializer_list<const char*> slugs) {
            Json list = Json::array();
            for (const char* slug : slugs)
                list.push_back({{"slug", slug}, {"label", slug}});
            return list;
        };
        _server.state().profiles[id.toStdString()] = {{"username", username.toStdString()},
                                                      {"avatar_url", "https://img.example/a.png"}};
        _server.account().people.listings[id.toStdString()] = {{"listed", true},
                                                               {"visible", true},
                                                               {"answers",
                                                                {{"langs", answers({"en", "pl"})},
                                                                 {"games", answers({"chess", "go"})},
                                                                 {"interests", answers({"jazz"})}}}};
    }

    QTemporaryDir _dir;
    Preferences _preferences{_dir.filePath(QStringLiteral("preferences.json"))};
    DeviceSettingsStore _deviceSettings{&_preferences, std::make_unique<FileDeviceSettingsBlobs>(
                                                           _dir.filePath(QStringLiteral("device_settings")))};
    MemorySecureStorage _secure;
    TokenManager _tokens;
    // Pictures are asked for but never arrive, so the figures are the directory's own.
    ImageStore _images{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};
    devserver::DevServer _server;
    ApiConfig _config;
    PeopleService _people{_config};
    FriendService _friends{_config};
    FriendStore _friendStore{_friends, _config, _tokens};
};

void BM_PeopleDirectoryWheelScroll(benchmark::State& state) {
    DirectoryApp app;
    QScrollArea* area = app.discovery->scrollArea();
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* viewport = area->viewport();
    const QPoint at = viewport->rect().center();
    int notch = -120; // towards the end of the list
    Percentiles times;
    for (auto _ : state) {
        if ((notch < 0 && bar->value() >= bar->maximum()) || (notch > 0 && bar->value() <= bar->minimum()))
            notch = -notch;
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, {0, notch}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        times.start();
        QApplication::sendEvent(viewport, &wheel);
        QApplication::processEvents();
        times.stop();
    }
    times.report(state);
    state.counters["people"] = double(app.discovery->results().size());
    state.counters["scroll_range_px"] = double(bar->maximum());
}

} // namespace

BENCHMARK(BM_PeopleDirectoryWheelScroll)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_PeopleGridScrollStep)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_PeopleGridRelayout)->Unit(benchmark::kMillisecond)->Iterations(20);
