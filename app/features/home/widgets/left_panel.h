#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace belmiq {

// The signed-in window's left column, 312 px: the server rail (72) beside the content pane
// (240: direct messages, a server's channels or its status), with the account corner under
// both.
class LeftPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 312;
    static constexpr int kRailWidth = 72;

    explicit LeftPanel(QWidget* rail, QWidget* accountCorner, QWidget* parent = nullptr);

    // Shows `content` in the pane. A kept page (the channel column) stays in the panel when
    // another is shown, so coming back to it paints at once; any other page is deleted once
    // replaced.
    void showPage(QWidget* content, bool keep = false);
    QWidget* currentPage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStackedWidget* _pane;
    QPointer<QWidget> _transient;
};

// The pane's placeholder while the selected server's reachability is being checked.
QWidget* buildCheckingPane(QWidget* parent = nullptr);

} // namespace belmiq
