#pragma once

#include <QPointer>
#include <QWidget>

namespace belmiq {

class ClockAnimation;
class FadingPicture;

// Holds the centre's one view. A new view fades in linearly while sliding from 2 % of the
// width into place (ease-out), and the old one fades out and slides away the same way; while
// the window is hidden the switch is immediate. The switcher owns its views. The old view is
// hidden at once and its picture fades in its place: painting a live view through an opacity
// effect renders all of it again at every frame, and the old one no longer changes for anyone.
class CentreSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kTransitionMs = 300;
    static constexpr double kSlideFraction = 0.02;

    explicit CentreSwitcher(QWidget* parent = nullptr);
    ~CentreSwitcher() override;

    // `animate` false: at once (a view rebuilt for a new window width, not a new view).
    void switchTo(QWidget* next, bool animate = true);
    QWidget* current() const { return _current; }
    QWidget* outgoing() const { return _outgoing; }
    bool isTransitioning() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(double progress);
    void finish();

    QPointer<QWidget> _current;
    QPointer<QWidget> _outgoing;
    FadingPicture* _outgoingPicture;
    ClockAnimation* _transition;
};

} // namespace belmiq
