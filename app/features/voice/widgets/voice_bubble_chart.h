#pragma once

#include "features/voice/widgets/voice_figure_inputs.h"

#include <QHash>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

class EasedValue;
class VoiceBubble;
class VoiceCameraOverlay;
class VoiceCameraView;

// The bubble radius at silence and at full speech for an area and a participant count.
struct VoiceBubbleRadii {
    double maximum = 48;
    double minimum = 14;
};
VoiceBubbleRadii voiceBubbleRadii(double width, double height, int participants);

// The bubbles mode of the room body: a circle per participant that grows while they speak and
// shrinks while others do, kept packed around the middle by a small force simulation stepped
// by a 50 ms timer of the app's clock while the chart is shown and the app active, until the
// layout is at rest; new inputs, a new size or being shown again start it. Positions and
// energies are shared by every chart, so a chart shown again starts from the last layout.
class VoiceBubbleChart : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kStepMs = 50;

    explicit VoiceBubbleChart(QWidget* parent = nullptr);
    ~VoiceBubbleChart() override;

    void setInputs(const VoiceFigureInputs& inputs);
    // One simulation step, as the 50 ms timer runs it; whether it changed an energy or a place.
    bool step();
    bool ticking() const { return _ticker != 0; }
    int rebuilds() const { return _rebuilds; }
    QList<VoiceBubble*> bubbles() const;
    VoiceBubbleRadii radii() const { return _radii; }
    double radiusFor(const QString& identity) const;
    double reachFor(const QString& identity) const;
    // Directions for coinciding bubbles; a test may fix them.
    void setRandom(std::function<double()> unit) { _random = std::move(unit); }
    // Stops the steps as the app's hidden or inactive state would.
    void setPaused(bool paused);

    // The tables every chart shares: bubble centres and speaking energies (0..1) by identity.
    static QHash<QString, QPointF>& positions();
    static QHash<QString, double>& energies();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A second of steps (20) between looks at whether the layout has come to rest.
    static constexpr int kSettleSteps = 20;
    // How much the layout's shape may change over those steps and still be taken as held: a
    // second of steps takes away about half of what is left of its way, so what is left then is
    // about as much again, far below a pixel.
    static constexpr double kHeldPx = 0.02;
    // A held layout is at rest when, its bubbles pushed this far, the steps bring its shape back.
    static constexpr double kPushPx = 0.25;
    static constexpr int kComeBackSteps = 400;
    static constexpr double kBackPx = 0.1;

    QStringList identities() const;
    // The participants' places, in participant order.
    std::vector<QPointF> layout() const;
    // Moves the places of a layout by one step; whether any moved.
    bool simulate(std::vector<QPointF>& at);
    // What a layout looks like whichever way it is turned about the centre: each bubble's
    // distance from the centre and from each other bubble.
    std::vector<double> shapeOf(const std::vector<QPointF>& at) const;
    // Whether the still-moving layout has come to rest, looked at once a second: three or more
    // bubbles never stop exactly but end up turning as a whole, a pixel every ten seconds or so,
    // and some layouts rock to and fro by a thousandth of a pixel. Its shape must have held for
    // the last second and come back after a push: three bubbles started together pass through a
    // line that barely changes for seconds before it gives way to a triangle, and a push shows
    // that the line gives way.
    bool settled();
    bool comesBack(std::vector<QPointF> at);
    // Builds every bubble from the inputs, the energies and the layout.
    void rebuild();
    // The same build when only the layout moved: the bubbles follow their places.
    void place();
    // Moves a bubble whose circle's centre belongs at `centre`; whether it moved.
    static bool follow(VoiceBubble& bubble, const QPointF& centre);
    void updateTicker();
    // Steps again after a change that may move or grow a bubble.
    void wake();
    bool speakingNow(const RoomParticipant& p) const;

    VoiceFigureInputs _in;
    QHash<QString, VoiceBubble*> _bubbles;
    QHash<QString, double> _labelHalfWidths;
    VoiceBubbleRadii _radii;
    QPointF _centre;
    std::function<double()> _random;
    bool _paused = false;
    bool _onScreen = false;
    bool _atRest = false;
    std::vector<double> _shapeMark;
    int _stepsSinceMark = 0;
    int _ticker = 0;
    int _rebuilds = 0;
};

// One participant's bubble: the avatar or the live camera in a ring (green while speaking, blue
// while sharing, grey while muted) with a name pill on its lower edge. Its size follows the
// chart's radius over 150 ms; the circle's centre stays where the chart put it meanwhile.
class VoiceBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kResizeMs = 150;

    struct Facts {
        QString identity;
        QString name;
        std::optional<QString> avatarUrl;
        std::optional<QString> hatId;
        double radius = 14;
        double energy = 0;
        bool speaking = false;
        bool muted = false;
        bool camera = false;
        bool sharing = false;
        bool operator==(const Facts&) const = default;
    };
    explicit VoiceBubble(QWidget* parent = nullptr);
    // Whether anything of the bubble changed.
    bool setFacts(const Facts& facts, double labelHalfWidth);
    const Facts& facts() const { return _facts; }
    // The stream of the camera to show inside the circle, or none for the avatar.
    void setCameraStream(std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror);
    VoiceCameraView* camera() const { return _camera; }
    bool showsCamera() const;
    // The radius drawn now, on its way to the facts' radius.
    double shownRadius() const;
    // The circle's centre inside the widget.
    QPointF circleCentre() const;
    // Where the chart draws the glow around the circle while it speaks, in the chart's coordinates.
    QRect glowArea() const;
    static QFont labelFont(const QFont& base, double radius);
    // Half the pill's width: the name (cut at 96) and 10 per mark, plus padding.
    static double labelHalfWidth(const QFont& base, const QString& name, int marks, double radius);
    static QColor borderColour(const Facts& facts);
    static double borderWidth(const Facts& facts);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What lies under a camera picture (the card and avatar) and what lies over it (ring, pill).
    void paintBack(QPainter& p) const;
    void paintFront(QPainter& p) const;
    // Sizes the widget for the larger of the shown and the wanted circle, keeping its centre.
    void fit();
    void layoutCamera();

    Facts _facts;
    double _labelHalfWidth = 0;
    double _boxRadius = 0;
    EasedValue* _radius;
    VoiceCameraView* _camera = nullptr;
    VoiceCameraOverlay* _overlay = nullptr;
};

} // namespace belmiq
