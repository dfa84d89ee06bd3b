#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace belmiq {

enum class HomeIcon;
class SettingsContentHost;
class SettingsRailRow;

// The frame the settings dialog and the server settings share: from 600 logical pixels of
// window width a framed dialog with the tab list beside the selected tab's page, below that a
// full-window list that opens one page at a time, with a back arrow. One status notice shows
// over the page. The subclass gives the tabs, their pages and what closing runs.
class SettingsFrameDialog : public QDialog {
    Q_OBJECT
public:
    bool wideLayout() const { return _wide; }
    bool showingContent() const { return _showingContent; }
    QWidget* page() const;

    // For 2 s, a failure for 3 s; nothing once the dialog is closing.
    void showStatus(const QString& text, bool isError = false);
    std::optional<QString> statusText() const { return _statusText; }
    bool statusIsError() const { return _statusIsError; }

protected:
    // What tells the two dialogs apart: their controls are called `prefix` + "_close",
    // "_back", "_header", "_tab_title", "_sidebar", "_wide" and "_narrow".
    struct Look {
        QString dialogName;
        QString prefix;
        int sideBarWidth;
        int tabTitleSize;
        HomeIcon backIcon;
        // Whether the back icon is turned in both directions (a forward glyph), or only in a
        // right-to-left layout (a back arrow).
        bool backIconMirrored;
    };

    SettingsFrameDialog(Look look, QWidget* window);
    ~SettingsFrameDialog() override;

    // Builds the frame and follows the window's size: the end of the subclass's constructor.
    void startFrame();
    void rebuildFrame();
    // The narrow layout opens the selected tab's page; the wide one shows it already.
    void openSelectedPage();
    void refreshRows();
    // The tab list changed: its rows follow in place, so a row the user is pressing stays.
    void refreshTabRows();
    void refreshTabTitle();
    bool closing() const { return _closing; }
    int sideBarWidth() const { return _look.sideBarWidth; }

    // The header above the page.
    virtual QString tabTitle() const = 0;
    // The side bar's title above the tabs, and the tabs' rows in their order.
    virtual void setUpSideBarTitle(QLabel& title, bool narrow) = 0;
    virtual QList<SettingsRailRow*> buildTabRows() = 0;
    virtual bool isSelectedRow(const SettingsRailRow& row) const = 0;
    // Below the list in the side bar.
    virtual void addSideBarFooter(QVBoxLayout&) {}
    // The page for the content area, when the frame shows one; then none is shown.
    virtual QWidget* pageForFrame() = 0;
    virtual void pageOffFrame() {}
    // Once, when the dialog closes: pending saves run.
    virtual void closeDown() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void setContentPage(QWidget* page);

private:
    void place();
    QWidget* buildSideBar(bool narrow);
    QWidget* buildHeader(bool narrow);
    void cancelStatusTimer();

    Look _look;
    bool _wide = true;
    bool _showingContent = false;
    bool _closing = false;
    std::optional<QString> _statusText;
    bool _statusIsError = false;
    int _statusTimer = 0;

    QPointer<QWidget> _window;
    QVBoxLayout* _root;
    QPointer<QWidget> _frame;
    QPointer<SettingsContentHost> _content;
    QPointer<QLabel> _tabTitle;
    QList<SettingsRailRow*> _rows;
    QPointer<QWidget> _tabList;
};

} // namespace belmiq
