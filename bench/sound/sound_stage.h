#pragma once

// GStreamer first: GLib's headers use names that Qt's keywords would replace.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gst/gst.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace belmiq::bench {

// What one monitor source carried, each sample with the monotonic clock time (ns) it was heard at.
class MonitorRecording {
public:
    static constexpr int kRate = 48000;

    void add(qint64 firstSampleNs, const float* samples, std::size_t count);
    // Times a sound starts: 2.5 ms of it above `loud` RMS after at least `quietMs` below a tenth of it.
    std::vector<qint64> onsets(qint64 fromNs, qint64 toNs, double loud = 0.05, int quietMs = 100) const;
    std::optional<qint64> firstOnset(qint64 fromNs, qint64 toNs) const;
    // Where stretches of at least 5 ms below 0.01 RMS start between `fromNs` and `toNs`: each a
    // gap heard in a steady tone.
    std::vector<qint64> dropouts(qint64 fromNs, qint64 toNs) const;

private:
    struct Stamp {
        std::size_t index;
        qint64 ns;
    };
    // Mean squares of consecutive 2.5 ms windows from `fromNs` to `toNs`, with each window's start.
    std::vector<std::pair<qint64, double>> windows(qint64 fromNs, qint64 toNs) const;
    qint64 timeOf(std::size_t index) const;

    mutable std::mutex _mutex;
    std::vector<float> _samples;
    std::vector<Stamp> _stamps;
};

// A tone played into one null sink (a microphone's sound, heard at its monitor), silence into
// others, and the monitors of the mouth and of `recordedSinks` recorded, in one pipeline on the
// monotonic system clock, on the sound server of PULSE_SERVER.
class SoundStage {
public:
    SoundStage(const QString& mouthSink, int toneHz, const QStringList& silentSinks,
               const QStringList& recordedSinks);
    ~SoundStage();

    SoundStage(const SoundStage&) = delete;
    SoundStage& operator=(const SoundStage&) = delete;

    QString error() const { return _error; }
    void setTone(bool on);
    // The monitor of `sink` (the mouth's included).
    const MonitorRecording& recording(const QString& sink) const { return *_recordings.at(sink); }
    static qint64 nowNs();
    // The monotonic time of a wall-clock ms (the driver reports its inputs so).
    static qint64 nsOfWallMs(qint64 wallMs);

private:
    GstElement* _pipeline = nullptr;
    GstElement* _gate = nullptr;
    std::map<QString, std::unique_ptr<MonitorRecording>> _recordings;
    QString _error;
};

} // namespace belmiq::bench
