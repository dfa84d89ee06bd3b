#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QStackedWidget;

namespace belmiq {

class HomeAppBar;
class SlideDrawer;

// The signed-in window's frame. Wide: the left panel, the centre and the side panel side by
// side. Narrow (under 992 px): an app bar over the centre, the left panel in a start drawer and
// the side panel in an end drawer, also pulled out by a quick drag from near an edge. While the
// server list loads a single page replaces all of it; a syncing strip shows over the top while
// a resume refresh runs.
class HomeFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEndDrawerWidth = 340;
    static constexpr int kSidePanelWidth = 260;
    static constexpr int kMembersPanelWidth = 280;
    // The threads and pinned-messages panels are laid out for this width.
    static constexpr int kListPanelWidth = 340;

    HomeFrame(QWidget* leftPanel, QWidget* centre, QWidget* parent = nullptr);

    // Takes `panel` (nullptr: none), `width` wide beside the centre; the one before is deleted.
    void setSidePanel(QWidget* panel, int width = kSidePanelWidth);
    QWidget* sidePanel() const { return _side; }
    // Takes `page` and shows only it (nullptr: the frame again); the one before is deleted.
    void setLoadingPage(QWidget* page);
    void setSyncing(bool syncing);

    HomeAppBar& appBar() const { return *_appBar; }
    bool isNarrow() const { return _narrow; }
    SlideDrawer& startDrawer() const { return *_startDrawer; }
    SlideDrawer& endDrawer() const { return *_endDrawer; }
    void openStartDrawer();
    void openEndDrawer();
    void closeDrawers();

signals:
    void narrowChanged(bool narrow);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout(bool narrow);
    void placeSyncStrip();
    void onCentreDragEnded(const QPointF& globalEnd);

    QWidget* _leftPanel;
    QWidget* _centre;
    QPointer<QWidget> _side;
    int _sideWidth = kSidePanelWidth;
    QStackedWidget* _pages;
    QWidget* _body;
    QBoxLayout* _row;
    HomeAppBar* _appBar;
    SlideDrawer* _startDrawer;
    SlideDrawer* _endDrawer;
    QWidget* _syncStrip = nullptr;
    QPointer<QWidget> _loadingPage;
    bool _narrow = false;
    bool _laidOut = false;
    std::optional<QPointF> _dragStart;
    QElapsedTimer _dragClock;
};

} // namespace belmiq
