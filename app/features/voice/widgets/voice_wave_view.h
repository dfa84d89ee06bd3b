#pragma once

#include "features/voice/widgets/voice_figure_inputs.h"
#include "features/voice/widgets/voice_member_colors.h"
#include "features/voice/widgets/wave_raster.h"

#include <QHash>
#include <QWidget>

namespace belmiq {

class EasedValue;
class VoiceWaveChip;

// The waves mode of the room body: every participant a coloured wave across one canvas that
// swells while they speak, above a centred row of name chips. The canvas repaints every frame
// of the app's frame clock while shown, only the band the waves reach now or reached the frame
// before; the chips change only when someone starts or stops speaking.
class VoiceWaveView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxStepSeconds = 0.05;

    explicit VoiceWaveView(QWidget* parent = nullptr);
    ~VoiceWaveView() override;

    void setInputs(const VoiceFigureInputs& inputs);
    const MemberColors& colours() const { return _colours; }
    double levelOf(const QString& identity) const { return _levels.value(identity, 0); }
    double phaseOf(const QString& identity) const { return _phases.value(identity, 0); }
    const QSet<QString>& speakingSet() const { return _speaking; }
    int frames() const { return _frames; }
    int chipRebuilds() const { return _chipRebuilds; }
    bool ticking() const { return _ticker != 0; }
    QList<VoiceWaveChip*> chips() const;

    // One frame at `elapsedMs` of the ticker.
    void tick(qint64 elapsedMs);
    // The wave of a participant as drawn on a canvas of `size`: the points of its line.
    static QList<QPointF> wavePoints(const QString& identity, double level, double phase, const QSizeF& size);
    // The waves as the canvas of `size` draws them, quietest first.
    QList<WaveStroke> strokes(const QSizeF& size) const;
    // The canvas rows the last frame asked to repaint.
    QRect repaintedBand() const { return _band; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    void layoutChips();
    const QList<WaveStroke>& strokesFor(const QSizeF& size);
    void startTicker();
    void stopTicker();

    VoiceFigureInputs _in;
    MemberColors _colours;
    QHash<QString, double> _levels;
    QHash<QString, double> _phases;
    QSet<QString> _speaking;
    qint64 _lastElapsedMs = 0;
    int _frames = 0;
    int _chipRebuilds = 0;
    int _ticker = 0;
    QWidget* _canvas;
    QWidget* _chipArea;
    QHash<QString, VoiceWaveChip*> _chips;
    // The waves of the last frame and the canvas size they were made for.
    QList<WaveStroke> _strokes;
    QSizeF _strokesSize;
    QRect _band;
};

// A participant's name chip under the waves: a pill in the member's colour, stronger while
// they speak (the pill's change takes 150 ms), with the avatar, the name and the muted and
// sharing marks.
class VoiceWaveChip : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 150;

    struct Facts {
        QString identity;
        QString name;
        QColor colour;
        std::optional<QString> avatarUrl;
        std::optional<QString> hatId;
        bool speaking = false;
        bool micMuted = false;
        bool sharing = false;
        bool operator==(const Facts&) const = default;
    };
    explicit VoiceWaveChip(QWidget* parent = nullptr);
    void setFacts(const Facts& facts);
    const Facts& facts() const { return _facts; }
    // How far the pill has gone to its speaking look: 0 silent, 1 speaking.
    double speakingLook() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Facts _facts;
    EasedValue* _look;
};

} // namespace belmiq
