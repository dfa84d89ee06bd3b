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

} // namespace belmiq
