#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace belmiq {

class BotCardGrid;

// The public bot catalogue of the discover page: a search (300 ms after the last key, first 20
// matches), the bots as cards in a grid of one to three columns, their details, and the install
// flow (server, then permissions, then the install). The create button shows once the core
// server said the user may make bots. Named "bot_discovery".
class BotDiscovery : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> createBot;
        // Staff mode when set: each card offers the bot listing's staff sheet.
        std::function<void(QString botId, QString botName)> staffBot;
    };
    static constexpr int kDebounceMs = 300;
    static constexpr int kPageSize = 20;

    explicit BotDiscovery(Actions actions, QWidget* parent = nullptr);

    QCoro::Task<> addBotToServer(Json bot);
    // The staff sheet of a listing; none outside staff mode. The cards follow.
    void setStaffAction(std::function<void(QString botId, QString botName)> staffBot);

private:
    QCoro::Task<> loadWhetherICanCreate();
    QCoro::Task<> loadBots(QString query);
    void onSearchChanged();
    void showCards();
    void openDetails(const Json& bot);
    void setInstalling(const QString& id, bool installing);
    QPushButton* createButton();

    Actions _actions;
    QLineEdit* _search;
    QPushButton* _create;
    QScrollArea* _scroll;
    BotCardGrid* _grid = nullptr;
    QList<Json> _bots;
    QSet<QString> _installing;
    int _request = 0;
    int _debounce = 0;
    bool _canCreate = false;
    bool _loading = true;
};

} // namespace belmiq
