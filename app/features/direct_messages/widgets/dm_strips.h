#pragma once

#include "core/crypto/conversation_key_store.h"
#include "shared/widgets/e2ee_icons.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

enum class DmStripTone { warning, error, neutral, primary };

// A full-width strip of the direct-message view: an icon, the text and at most one action. The
// banners, notices and the composers that stand in for the real one are all such strips.
class DmStrip : public QFrame {
    Q_OBJECT
public:
    explicit DmStrip(const QString& objectName, QWidget* parent = nullptr);

    // An empty `actionText` shows no action; `filled` makes it the main button of the strip.
    void present(E2eeIcon icon, DmStripTone tone, const QString& text, const QString& actionText = {},
                 bool filled = false);
    QString text() const;
    QPushButton* action() const { return _action; }
    // A strip that takes a press anywhere (the call strips) shows the pointing hand, and a
    // downward chevron at its end when asked.
    void setPressable(bool pressable, bool chevron = false);

signals:
    void actionTriggered();
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* _icon;
    QLabel* _text;
    QPushButton* _action;
    QLabel* _trailing;
    bool _pressable = false;
};

// What stands at the bottom of the view: the composer, or the strip that says why sending is
// not possible. A user block wins over every key state.
enum class DmComposerSlot { composer, userBlocked, keyChanged, keyBlocked, noPeer };
DmComposerSlot dmComposerSlotFor(const std::optional<QString>& userBlock, const std::optional<ConvKeyState>& keyState);

// The call panel's height: 45 % of the window clamped to 220..520, when at least 300 remain for
// the rest of the view; none otherwise (the in-call strip stands in).
std::optional<int> callPanelHeight(double windowHeight, double availableHeight);

// The call area under the banners: the ongoing-call banner without a panel, else the panel at
// its height or the in-call strip when it would leave too little room.
class DmCallArea : public QWidget {
    Q_OBJECT
public:
    explicit DmCallArea(QWidget* parent = nullptr);

    // `panel` is taken while it is set; `inRoom` members are counted on the banner.
    void setCall(bool canCall, bool callActive, int inRoom, QWidget* panel);
    // Lays out for the window and the height the view has.
    void fit(double windowHeight, double availableHeight);
    DmStrip* banner() const { return _banner; }
    DmStrip* strip() const { return _strip; }

signals:
    void joinRequested();

private:
    void refresh();

    bool _canCall = false;
    bool _callActive = false;
    int _inRoom = 0;
    QPointer<QWidget> _panel;
    std::optional<int> _panelHeight;
    DmStrip* _banner;
    DmStrip* _strip;
};

} // namespace belmiq
