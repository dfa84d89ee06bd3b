#pragma once

#include "core/models/server.h"
#include "core/models/sparks.h"
#include "features/servers/models/server_settings_tabs.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace belmiq {

class ServerGeneralEditor;
class SettingsContentHost;
class SettingsRailRow;

// A community server's settings: the tabs the viewer's bits and the app mode allow, beside the
// selected tab's page from 600 logical pixels of window width (a framed dialog), below that a
// full-window list that opens one page at a time. Outcomes show in one status notice over the
// page; closing runs the general tab's pending saves.
class ServerSettingsScreen : public QDialog {
    Q_OBJECT
public:
    // `onServerChanged`: the opener's reload of its server list, after a change took.
    ServerSettingsScreen(Server server, std::function<void()> onServerChanged, QWidget* window);
    ~ServerSettingsScreen() override;

    // Shows it over the window of `context`; it deletes itself when closed.
    static ServerSettingsScreen* open(QWidget* context, Server server, std::function<void()> onServerChanged);

    const Server& server() const { return _server; }
    bool viewerOwns() const;
    ServerSettingsViewer viewer() const;
    const QList<ServerSettingsTab>& tabs() const { return _tabs; }
    ServerSettingsTabId selectedTab() const { return _selectedTab; }
    bool wideLayout() const { return _wide; }
    bool showingContent() const { return _showingContent; }
    QWidget* page() const;
    ServerGeneralEditor& general() { return *_general; }

    // Selects after the current frame; the narrow layout then shows the tab's page.
    void selectTab(ServerSettingsTabId id);
    void showStatus(const QString& text, bool isError = false);
    // The opener reloads its server list.
    void notifyServerChanged();
    std::optional<QString> statusText() const { return _statusText; }
    bool statusIsError() const { return _statusIsError; }
    // The picture scaled within 400 x 300 px: true only when the user chose to upload it.
    QCoro::Task<bool> confirmImageUpload(QByteArray bytes);

signals:
    // The listed tabs changed (the bits, or the Sparks packs arrived).
    void tabsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void place();
    void rebuildFrame();
    void refreshTabs();
    QWidget* buildSideBar(bool narrow);
    QWidget* buildHeader(bool narrow);
    QWidget* takePage();
    QWidget* buildPage(ServerSettingsTabId id);
    QString tabTitle() const;
    void refreshRows();
    // The Sparks tab is listed once packs are on sale.
    QCoro::Task<> loadSparksPacks();

    Server _server;
    std::function<void()> _onServerChanged;
    std::unique_ptr<ServerGeneralEditor> _general;
    QList<ServerSettingsTab> _tabs;
    QList<SparksPack> _sparksPacks;
    ServerSettingsTabId _selectedTab = ServerSettingsTabId::myProfile;
    bool _wide = true;
    bool _showingContent = false;
    bool _closed = false;
    std::optional<QString> _statusText;
    bool _statusIsError = false;
    int _statusTimer = 0;

    QPointer<QWidget> _window;
    QVBoxLayout* _root;
    QPointer<QWidget> _frame;
    QPointer<SettingsContentHost> _content;
    // The page shown, kept across rebuilds of the frame while its tab stays selected.
    QPointer<QWidget> _page;
    ServerSettingsTabId _pageTab = ServerSettingsTabId::myProfile;
    QList<SettingsRailRow*> _rows;
};

} // namespace belmiq
