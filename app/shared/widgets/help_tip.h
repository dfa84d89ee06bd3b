#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace belmiq {

class HelpTipPanel;

// Where an open help panel of `panel` size goes in a window of `window` size, next to the
// question mark at `anchor` (window coordinates): below it, else above it, else against the
// window's bottom, and never closer than 8 px to an edge. The panel is kept within the window
// less 16 px and at most 280 px wide.
QRect helpTipPanelRect(const QRect& anchor, QSize panel, QSize window);

// A question mark that explains the label beside it: its panel shows while the pointer rests
// on the mark and stays when the mark is clicked, until it is clicked again or anything else is.
class HelpTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 24;
    static constexpr int kGlyph = 15;
    static constexpr int kMaxPanelWidth = 280;

    explicit HelpTip(QString help, QWidget* parent = nullptr);
    ~HelpTip() override;

    bool isOpen() const;
    bool isPinned() const { return _pinned; }
    // Where the open panel's card lies in the window.
    std::optional<QRect> panelCard() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPanel();
    void closePanel();
    void dismiss();
    void place();

    QString _help;
    bool _hovered = false;
    bool _pinned = false;
    QPointer<HelpTipPanel> _panel;
};

// A label and, 4 px after it, the help mark that explains it; as narrow as its content.
class LabelWithHelp : public QWidget {
    Q_OBJECT
public:
    LabelWithHelp(const QString& label, const QString& help, QWidget* parent = nullptr);
};

} // namespace belmiq
