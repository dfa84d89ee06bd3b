#pragma once

#include "core/models/screen_share_options.h"

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace rtcweave {
struct RtpParameters;
}

namespace belmiq {

// One encoded layer of a share: its picture size (both sides even), bitrate and frame rate.
struct ScreenShareLayer {
    QSize size;
    qint64 bitrateBps = 0;
    int maxFps = 0;

    bool operator==(const ScreenShareLayer&) const = default;
    QString toString() const;
};

// What the encoder of one RTP encoding of the share sender is told.
struct SenderEncodingPlan {
    double scaleResolutionDownBy = 1.0;
    qint64 maxBitrate = 0;
    int maxFramerate = 0;
    qint64 minBitrate = 0; // 0: none

    bool operator==(const SenderEncodingPlan&) const = default;
    QString toString() const;
};

// The simulcast layers a share sends: a top layer and, when it is large enough, two below it.
struct ScreenShareProfile {
    ScreenShareLayer top;
    QList<ScreenShareLayer> lower; // smallest first; empty or two

    bool operator==(const ScreenShareProfile&) const = default;
    QString toString() const;

    static int autoBitrateKbps(int fps, ScreenShareOptimizeFor optimizeFor, const QString& resolution);
    static QSize presetSize(const QString& resolution);
    static QSize targetDimensions(const QString& resolution, std::optional<QSize> source = std::nullopt);
    static QSize divide(QSize size, int n);

    struct ResolveOptions {
        bool allowSimulcast = true;
        bool lightLowerLayers = false;
        std::optional<int> manualBitrateKbps;
        std::optional<QSize> source;
    };
    static ScreenShareProfile resolve(int fps, ScreenShareOptimizeFor optimizeFor, const QString& resolution,
                                      const ResolveOptions& options);
    static ScreenShareProfile resolve(int fps, ScreenShareOptimizeFor optimizeFor,
                                      const QString& resolution) {
        return resolve(fps, optimizeFor, resolution, ResolveOptions{});
    }
    // From the user's settings: the manual bitrate only when the automatic one is off.
    static ScreenShareProfile fromSettings(const ScreenShareSettings& settings, bool lightLowerLayers,
                                           std::optional<QSize> source);

    // Lowest layer first; n is the number of encodings the sender has.
    QList<SenderEncodingPlan> senderPlan(int n, QSize source) const;
};

// A scale factor close to source/target that divides the source into even sides, when one exists.
double evenScaleDownBy(QSize source, QSize target);

// Writes the plan into the sender's encodings and clears the fields an engine reads as "set" when
// they only hold their empty value.
void planToParameters(rtcweave::RtpParameters& parameters, const QList<SenderEncodingPlan>& plan);

// The manual bitrate choices offered, with the current one added where it is not among them.
QList<int> screenShareManualBitrateItems(int current);

QString screenShareSettingsText(const ScreenShareSettings& settings);
QString screenShareOptionsText(const ScreenShareOptions& options);
QString screenShareSizeText(QSize size);

} // namespace belmiq
