#pragma once

#include "core/models/screen_share_options.h"
#include "features/voice/services/share/screen_share_session.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QSet>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;

namespace rtcweave {
class DesktopCapturerSourceNative;
}

namespace belmiq {

class ScreenShareOptionsPanel;

enum class ScreenSelectMode { start, manage };

struct ScreenSelectConfig {
    ScreenShareOptions options;
    ScreenSelectMode mode = ScreenSelectMode::start;
    std::optional<QString> currentSourceId;
    // The tab shown first; none shows the window tab.
    std::optional<bool> initialIsWindow;
    bool windowCursorSupported = true;
};

// Windows put first when they belong to a game; each group keeps its order.
template <typename T, typename Test> QList<T> gamesFirst(const QList<T>& items, Test isGame) {
    QList<T> games, others;
    for (const T& item : items)
        (isGame(item) ? games : others).append(item);
    return games + others;
}

// The dialog in which the user picks the screen or window to share and its options. Its
// sources come from the engine's desktop capturer, refreshed every 3 s while it is open.
class ScreenSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScreenSelectDialog(ScreenSelectConfig config, QWidget* parent = nullptr);
    ~ScreenSelectDialog() override;

    // Opens it modal and gives the choice; none when the user cancelled or closed it.
    static QCoro::Task<std::optional<ScreenShareSelection>> pick(QWidget* parent, ScreenSelectConfig config);

    std::optional<ScreenShareSelection> selection() const;
    bool showsWindows() const { return _windows; }
    bool loading() const { return _loading; }
    void showTab(bool windows);

private:
    QCoro::Task<> load();
    QCoro::Task<> noteIfGame(QString windowId);
    void rebuild();
    void startRefresh();

    ScreenSelectConfig _config;
    bool _windows = true;
    bool _loading = true;
    quint64 _loads = 0;
    QList<std::shared_ptr<rtcweave::DesktopCapturerSourceNative>> _sources;
    std::optional<QString> _selectedId;
    // The listed windows that belong to a known game; they come first.
    QSet<QString> _gameIds;
    ScreenShareOptions _options;
    int _refreshTimer = 0;

    QTabBar* _tabs;
    QListWidget* _grid;
    QLabel* _empty;
    ScreenShareOptionsPanel* _panel;
    QLabel* _cursorNote;
    QPushButton* _confirm;
};

} // namespace belmiq
