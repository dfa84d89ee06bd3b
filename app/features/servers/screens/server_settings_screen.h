#pragma once

#include "core/models/server.h"
#include "core/models/sparks.h"
#include "features/servers/models/server_settings_tabs.h"
#include "features/settings/widgets/settings_frame_dialog.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ServerGeneralEditor;

// A community server's settings, in the frame the user settings share: the tabs the viewer's
// bits and the app mode allow. Closing runs the general tab's pending saves.
class ServerSettingsScreen : public SettingsFrameDialog {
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
    ServerGeneralEditor& general() { return *_general; }

    // Selects after the current frame; the narrow layout then shows the tab's page.
    void selectTab(ServerSettingsTabId id);
    // The opener reloads its server list.
    void notifyServerChanged();
    // The picture scaled within 400 x 300 px: true only when the user chose to upload it.
    QCoro::Task<bool> confirmImageUpload(QByteArray bytes);

signals:
    // The listed tabs changed (the bits, or the Sparks packs arrived).
    void tabsChanged();

protected:
    QString tabTitle() const override;
    void setUpSideBarTitle(QLabel& title, bool narrow) override;
    QList<SettingsRailRow*> buildTabRows() override;
    bool isSelectedRow(const SettingsRailRow& row) const override;
    QWidget* pageForFrame() override;
    void pageOffFrame() override;
    void closeDown() override;

private:
    void refreshTabs();
    QWidget* buildPage(ServerSettingsTabId id);
    // The Sparks tab is listed once packs are on sale.
    QCoro::Task<> loadSparksPacks();

    Server _server;
    std::function<void()> _onServerChanged;
    std::unique_ptr<ServerGeneralEditor> _general;
    QList<ServerSettingsTab> _tabs;
    QList<SparksPack> _sparksPacks;
    ServerSettingsTabId _selectedTab = ServerSettingsTabId::myProfile;
    // The page shown, kept across rebuilds of the frame while its tab stays selected.
    QPointer<QWidget> _page;
    ServerSettingsTabId _pageTab = ServerSettingsTabId::myProfile;
};

} // namespace belmiq
