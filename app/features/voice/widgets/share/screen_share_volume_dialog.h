#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>

class QLabel;
class QSlider;

namespace belmiq {

// The loudness of other people's share sound, 0 to 200 % in steps of 5 %, applied live: every
// step of the slider goes to `onChanged` at once; closing keeps the last one.
class ScreenShareVolumeDialog : public QDialog {
    Q_OBJECT
public:
    ScreenShareVolumeDialog(std::function<void(double)> onChanged, double volume, QWidget* parent = nullptr);

    // Opens it over `context`'s window and completes once it closes; nothing opens for a
    // context that is no longer shown.
    static QCoro::Task<> openOver(QWidget* context, std::function<void(double)> onChanged, double volume);

    double volume() const { return _volume; }
    QSlider* slider() const { return _slider; }

    static constexpr int kSteps = 40; // 0.05 each

private:
    void setVolume(double volume, bool tell);

    std::function<void(double)> _onChanged;
    double _volume = 1.0;
    QSlider* _slider;
    QLabel* _percent;
};

} // namespace belmiq
