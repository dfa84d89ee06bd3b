#pragma once

#include "core/sound/sound_type.h"
#include "features/forge/models/forge_celebration_item.h"
#include "features/forge/models/forge_timeline.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QGraphicsOpacityEffect;

namespace belmiq {

class ClockAnimation;

// The scene the forge plays after a purchase: a hammer strikes an anvil three times, sparks fly,
// lightning falls on the third blow, the item pops out and flies onto the wearer, and a caption
// names it with buttons to wear it and to close. 3.5 s, a ring per blow and thunder at the last;
// a tap, Enter or Space skips to the end. Without animations it shows its end at once, silently.
class ForgeCelebration : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onClose;
        std::function<QCoro::Task<bool>()> onWear; // none: no Wear button
        bool worn = false;
        std::function<void(SoundType)> play;
        std::function<void()> stop;
    };

    ForgeCelebration(ForgeCelebrationItem item, ForgeCelebrationWearer wearer, Hooks hooks,
                     QWidget* parent = nullptr);
    ~ForgeCelebration() override;

    double sceneMs() const { return _ms; }
    bool running() const;
    bool reducedMotion() const { return _reduced; }
    bool worn() const { return _worn; }
    void skip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tickTo(double ms);
    QWidget* buildCaption();
    void refreshCaption();
    QCoro::Task<> wear();
    void placeChildren();

    ForgeCelebrationItem _item;
    ForgeCelebrationWearer _wearer;
    Hooks _hooks;
    bool _reduced;
    bool _listening = true; // the ticks still play sounds
    double _ms = 0;
    bool _worn;
    bool _wearing = false;
    forge_timeline::SoundCues _sounds;
    ClockAnimation* _run = nullptr;
    QWidget* _stage;
    QWidget* _caption;
    QGraphicsOpacityEffect* _captionFade;
    QWidget* _wearSlot;
    QLabel* _skipHint;
};

// Opens the scene over the whole window of `over`; completes when it is closed.
QCoro::Task<> showForgeCelebration(QWidget* over, ForgeCelebrationItem item, ForgeCelebrationWearer wearer,
                                   ForgeCelebration::Hooks hooks);

} // namespace belmiq
