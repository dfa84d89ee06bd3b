/*
 * Computes what a share sends, as plain values without any capture or network work. Settings
 * become a profile of one top layer and possibly two smaller ones, each with size, bitrate and
 * frame rate; senderPlan then turns the profile into scale factors and limits for the encodings a
 * sender really has, and planToParameters writes those into the RTP parameters. The functions keep
 * no state, so a profile can be computed again whenever the source size or the settings change.
 * The rest formats values for the log and lists bitrate choices.
 */
#include "features/voice/services/share/screen_share_profile.h"

#include "rtcweave/rtp_parameters.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

qint64 roundAway(double value) {
    return std::llround(value);
}

// Rounds an odd size down, never up, so 853 becomes 852 and the result cannot exceed the picture
// it came from.
int makeEven(qint64 value) {
    return int(value % 2 != 0 ? value - 1 : value);
}

// The row is shared by the bitrate tables and the preset sizes, so their rows must stay in the
// same order. An unknown name then gets both the size and the bitrate of 720p.
int resolutionRow(const QString& resolution) {
    if (resolution == u"360p")
        return 0;
    if (resolution == u"1080p")
        return 2;
    if (resolution == u"1440p")
        return 3;
    return 1; // "720p" and every name we do not know
}

QString bracketed(const QStringList& items) {
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString screenShareSizeText(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString ScreenShareLayer::toString() const {
    return QStringLiteral("ScreenShareLayer(%1 @ %2k/%3fps)")
        .arg(screenShareSizeText(size))
        .arg(bitrateBps / 1000)
        .arg(maxFps);
}

QString SenderEncodingPlan::toString() const {
    QString text = QStringLiteral("SenderEncodingPlan(/%1 %2k %3fps")
                       .arg(scaleResolutionDownBy, 0, 'f', 2)
                       .arg(maxBitrate / 1000)
                       .arg(maxFramerate);
    if (minBitrate >= 1)
        text += QStringLiteral(" min %1k").arg(minBitrate / 1000);
    return text + u')';
}

QString ScreenShareProfile::toString() const {
    QStringList layers;
    for (const ScreenShareLayer& layer : lower)
        layers << layer.toString();
    return QStringLiteral("ScreenShareProfile(top: %1, lower: %2, maintainResolution)")
        .arg(top.toString(), bracketed(layers));
}

// The row comes from the resolution and the column from the frame rate: up to 15, up to 30, or
// above. Motion at 1080p and 60 fps reads row 2, column 2 and gives 12000 kbps.
int ScreenShareProfile::autoBitrateKbps(int fps, ScreenShareOptimizeFor optimizeFor,
                                        const QString& resolution) {
    static constexpr int textTable[4][3] = {
        {600, 800, 1200}, {1500, 2500, 4000}, {2500, 4000, 6000}, {4000, 6000, 9000}};
    static constexpr int motionTable[4][3] = {
        {600, 1000, 1500}, {1500, 3000, 5000}, {3000, 5000, 12000}, {4500, 8000, 15000}};
    const int column = fps <= 15 ? 0 : fps <= 30 ? 1 : 2;
    const auto& table = optimizeFor == ScreenShareOptimizeFor::text ? textTable : motionTable;
    return table[resolutionRow(resolution)][column];
}

QSize ScreenShareProfile::presetSize(const QString& resolution) {
    static constexpr int sizes[4][2] = {{640, 360}, {1280, 720}, {1920, 1080}, {2560, 1440}};
    const auto& size = sizes[resolutionRow(resolution)];
    return {size[0], size[1]};
}

// The preset height limits the short side and the long side follows the source's shape, so a
// source is never enlarged and portrait stays portrait. At 1080p a 3440x1440 source gives
// 2580x1080; at 720p a 1080x1920 source gives 720x1280.
QSize ScreenShareProfile::targetDimensions(const QString& resolution, std::optional<QSize> source) {
    const QSize preset = presetSize(resolution);
    // A side under 16 pixels is treated like an unknown source, which also keeps zero out of the
    // division below.
    if (!source || source->width() < 16 || source->height() < 16)
        return preset;
    const qint64 shortSide = std::min(source->width(), source->height());
    const qint64 longSide = std::max(source->width(), source->height());
    const int s = makeEven(std::min<qint64>(preset.height(), shortSide));
    const int l = makeEven(roundAway(double(s) * double(longSide) / double(shortSide)));
    return source->width() >= source->height() ? QSize(l, s) : QSize(s, l);
}

QSize ScreenShareProfile::divide(QSize size, int n) {
    return {makeEven(size.width() / n), makeEven(size.height() / n)};
}

ScreenShareProfile ScreenShareProfile::resolve(int fps, ScreenShareOptimizeFor optimizeFor,
                                               const QString& resolution, const ResolveOptions& options) {
    ScreenShareProfile profile;
    // A manual bitrate replaces the table value for the top layer; the lower layers feel it only
    // when it is below the text table's value.
    const qint64 topKbps = options.manualBitrateKbps ? *options.manualBitrateKbps
                                                     : autoBitrateKbps(fps, optimizeFor, resolution);
    profile.top = {targetDimensions(resolution, options.source), topKbps * 1000, fps};
    const int topShort = std::min(profile.top.size.width(), profile.top.size.height());
    // A top layer with a short side of 360 or less is sent alone.
    if (!options.allowSimulcast || topShort <= 360)
        return profile;
    // The lower layers follow the text table whatever the optimisation, so a motion share's
    // generous top bitrate does not make its small layers expensive.
    const qint64 reference =
        std::min(profile.top.bitrateBps,
                 qint64(autoBitrateKbps(fps, ScreenShareOptimizeFor::text, resolution)) * 1000);
    // Worked example for motion at 1080p and 30 fps: the top gets 5000 kbps, the text reference is
    // 4000 kbps, so the quarter layer is 480x270 at 600 kbps and 15 fps, and the half layer is
    // 960x540 at 1400 kbps and 30 fps. The floors of 150 and 300 kbps take over when the reference
    // is small.
    const ScreenShareLayer quarter{divide(profile.top.size, 4),
                                   std::max<qint64>(roundAway(0.15 * double(reference)), 150000),
                                   std::min(fps, 15)};
    // In light mode the quarter layer is used twice instead of dropping one, so the number of
    // layers stays the same and still matches a sender already set up for three encodings.
    ScreenShareLayer second = quarter;
    if (!options.lightLowerLayers)
        second = {divide(profile.top.size, 2), std::max<qint64>(roundAway(0.35 * double(reference)), 300000),
                  optimizeFor == ScreenShareOptimizeFor::text ? std::min(fps, 30) : fps};
    profile.lower = {quarter, second};
    return profile;
}

ScreenShareProfile ScreenShareProfile::fromSettings(const ScreenShareSettings& settings,
                                                    bool lightLowerLayers, std::optional<QSize> source) {
    ResolveOptions options;
    options.lightLowerLayers = lightLowerLayers;
    options.source = source;
    // With the automatic bitrate on, the option stays empty and resolve reads the table.
    if (!settings.autoBitrate)
        options.manualBitrateKbps = settings.manualBitrateKbps;
    return resolve(settings.fps, settings.optimizeFor, settings.resolution, options);
}

// Tries long sides from the target's up to 30 pixels more until both scaled sides, cut to whole
// pixels, are even. From 1366x768 to 1280x720 the first try fails because the height comes to 719.
// When no try fits, the plain ratio is returned; a target at least as long as the source gives
// 1.0.
double evenScaleDownBy(QSize source, QSize target) {
    const int sLong = std::max(source.width(), source.height());
    const int tLong = std::max(target.width(), target.height());
    if (tLong >= sLong)
        return 1.0;
    for (int i = 0; i <= 30; ++i) {
        const double r = double(sLong) / double(tLong + i);
        if (r < 1.0)
            break;
        const auto w = qint64(double(source.width()) / r);
        const auto h = qint64(double(source.height()) / r);
        if (w % 2 == 0 && h % 2 == 0)
            return r;
    }
    return double(sLong) / double(tLong);
}

// With fewer encodings than layers the smallest layers are dropped: two encodings get the half
// layer and the top, one gets the top. With more encodings than layers the plan is simply shorter
// than the sender's list.
QList<SenderEncodingPlan> ScreenShareProfile::senderPlan(int n, QSize source) const {
    QList<ScreenShareLayer> layers = lower;
    layers << top;
    if (n < layers.size())
        layers = n <= 1 ? QList<ScreenShareLayer>{top} : layers.mid(layers.size() - n);
    QList<SenderEncodingPlan> plan;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        const ScreenShareLayer& layer = layers[i];
        const bool isTop = i == layers.size() - 1;
        SenderEncodingPlan entry;
        entry.scaleResolutionDownBy = std::max(1.0, evenScaleDownBy(source, layer.size));
        entry.maxBitrate = layer.bitrateBps;
        // Headroom for the fastest layers: an encoder capped at exactly the capture rate drops
        // frames whenever the capture runs a little fast.
        entry.maxFramerate =
            layer.maxFps < top.maxFps ? layer.maxFps : (layer.maxFps * 6 + 4) / 5; // ceil(x 1.2)
        // Only the top layer gets a minimum, 40 percent of its maximum: 4000 kbps gives 1600 kbps.
        entry.minBitrate = isTop ? roundAway(double(layer.bitrateBps) * 0.4) : 0;
        plan << entry;
    }
    return plan;
}

// Plan entries and encodings are matched by index, so both must run from the lowest layer to the
// top. Encodings past the end of the plan keep their limits but still go through the clearing
// below.
void planToParameters(rtcweave::RtpParameters& parameters, const QList<SenderEncodingPlan>& plan) {
    for (qsizetype i = 0; i < parameters.encodings.size(); ++i) {
        rtcweave::RtpEncoding& encoding = parameters.encodings[i];
        if (i < plan.size()) {
            encoding.scaleResolutionDownBy = plan[i].scaleResolutionDownBy;
            encoding.maxBitrate = plan[i].maxBitrate;
            encoding.maxFramerate = plan[i].maxFramerate;
            if (plan[i].minBitrate > 0)
                encoding.minBitrate = plan[i].minBitrate;
        }
        if (encoding.ssrc == 0)
            encoding.ssrc.reset();
        if (encoding.scalabilityMode && encoding.scalabilityMode->isEmpty())
            encoding.scalabilityMode.reset();
        if (encoding.rid && encoding.rid->isEmpty())
            encoding.rid.reset();
        if (encoding.minBitrate == 0)
            encoding.minBitrate.reset();
    }
    parameters.degradationPreference = rtcweave::DegradationPreference::maintainResolution;
}

// A current value of 2000 ends up between 1700 and 2500, so the list stays sorted and always
// contains the selected entry.
QList<int> screenShareManualBitrateItems(int current) {
    QList<int> items{500, 1000, 1700, 2500, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000};
    if (!items.contains(current)) {
        items << current;
        std::sort(items.begin(), items.end());
    }
    return items;
}

QString screenShareSettingsText(const ScreenShareSettings& settings) {
    return QStringLiteral("ScreenShareSettings(%1 %2 fps %3 %4)")
        .arg(settings.resolution)
        .arg(settings.fps)
        .arg(settings.autoBitrate ? QStringLiteral("auto")
                                  : QStringLiteral("%1 kbps").arg(settings.manualBitrateKbps),
             settings.optimizeFor == ScreenShareOptimizeFor::text ? QStringLiteral("text")
                                                                  : QStringLiteral("motion"));
}

QString screenShareOptionsText(const ScreenShareOptions& options) {
    return QStringLiteral("ScreenShareOptions(%1 cursor=%2 sound=%3)")
        .arg(screenShareSettingsText(options.settings),
             options.showCursor ? QStringLiteral("true") : QStringLiteral("false"),
             options.shareSound ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace belmiq
