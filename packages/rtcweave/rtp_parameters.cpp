/*
 * Converts RTP parameter structs to the maps sent over the channel and back. RtpParameters is the
 * root: it converts its encodings and codecs through their own toMap and fromMap, while
 * capabilities and transceiver settings have separate entry points. Enums travel as texts whose
 * list position equals the enum value. Unset fields take one of two forms on the way out, a null
 * value under a present key or no key at all, depending on the field.
 */
#include "rtcweave/rtp_parameters.h"

#include "rtcweave/map_reader.h"

#include <QVariantList>

namespace rtcweave {

namespace {

// The order must match the Priority enum, since the code casts between position and value in both
// directions; inserting a text in one place only would shift the meaning of those after it.
const QStringList& priorityTexts() {
    static const QStringList texts{QStringLiteral("very-low"), QStringLiteral("low"), QStringLiteral("medium"),
                                   QStringLiteral("high")};
    return texts;
}

// Bound to the order of DegradationPreference in the same way.
const QStringList& degradationTexts() {
    static const QStringList texts{QStringLiteral("maintain-framerate-and-resolution"),
                                   QStringLiteral("maintain-framerate"), QStringLiteral("maintain-resolution"),
                                   QStringLiteral("balanced")};
    return texts;
}

// "medium" is found at index 2 and becomes Priority::medium. An unknown text or a value that is
// not a string gives nullopt, so the caller picks the fallback.
std::optional<Priority> priorityFrom(const QVariant& value) {
    const qsizetype index = value.typeId() == QMetaType::QString ? priorityTexts().indexOf(value.toString()) : -1;
    if (index < 0)
        return std::nullopt;
    return Priority(index);
}

// Null stands for unset; a string that is set but empty still goes out as a string.
QVariant optionalValue(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

// Leaves the key out when the value is unset, in contrast to optionalValue, which yields a null to
// store under the key.
template <typename T>
void putWhenSet(QVariantMap& map, const char* key, const std::optional<T>& value) {
    if (value)
        map.insert(QLatin1String(key), QVariant::fromValue(*value));
}

} // namespace

QString priorityText(Priority priority) {
    return priorityTexts().at(int(priority));
}

QString degradationPreferenceText(DegradationPreference preference) {
    return degradationTexts().at(int(preference));
}

QVariantMap RtpEncoding::toMap() const {
    // Both keys are present in every encoding map; an unset priority goes out as null, while the
    // fields below are added only when set.
    QVariantMap map{{QStringLiteral("active"), active},
                    {QStringLiteral("priority"), priority ? QVariant(priorityText(*priority)) : QVariant()}};
    putWhenSet(map, "rid", rid);
    putWhenSet(map, "maxBitrate", maxBitrate);
    putWhenSet(map, "maxFramerate", maxFramerate);
    putWhenSet(map, "minBitrate", minBitrate);
    putWhenSet(map, "numTemporalLayers", numTemporalLayers);
    putWhenSet(map, "scaleResolutionDownBy", scaleResolutionDownBy);
    putWhenSet(map, "scalabilityMode", scalabilityMode);
    putWhenSet(map, "ssrc", ssrc);
    if (networkPriority)
        map.insert(QStringLiteral("networkPriority"), priorityText(*networkPriority));
    // The bool travels as text, and an unset dtx adds no key, which keeps it distinct from
    // "disabled".
    if (dtx)
        map.insert(QStringLiteral("dtx"), *dtx ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    return map;
}

RtpEncoding RtpEncoding::fromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("encoding"));
    RtpEncoding e;
    e.active = r.boolean(QStringLiteral("active"));
    e.rid = r.optionalString(QStringLiteral("rid"));
    e.maxBitrate = r.optionalInteger(QStringLiteral("maxBitrate"));
    e.maxFramerate = r.optionalInteger(QStringLiteral("maxFramerate"));
    e.minBitrate = r.optionalInteger(QStringLiteral("minBitrate"));
    e.numTemporalLayers = r.optionalInteger(QStringLiteral("numTemporalLayers"));
    e.scaleResolutionDownBy = r.optionalNumber(QStringLiteral("scaleResolutionDownBy"));
    e.scalabilityMode = r.optionalString(QStringLiteral("scalabilityMode"));
    e.ssrc = r.optionalInteger(QStringLiteral("ssrc"));
    // A missing or unknown priority becomes low, so an encoding sent with an unset priority and
    // read back has it set to low. The networkPriority below stays unset in the same case.
    e.priority = priorityFrom(map.value(QStringLiteral("priority"))).value_or(Priority::low);
    e.networkPriority = priorityFrom(map.value(QStringLiteral("networkPriority")));
    // An absent dtx stays unset; a text other than "enabled" reads as false.
    if (const std::optional<QString> dtx = r.optionalString(QStringLiteral("dtx")))
        e.dtx = *dtx == QLatin1String("enabled");
    return e;
}

// Unlike an encoding, a codec sends all its keys each time, with null for what is unset.
QVariantMap RtpCodec::toMap() const {
    return {{QStringLiteral("payloadType"), payloadType ? QVariant(*payloadType) : QVariant()},
            {QStringLiteral("name"), optionalValue(name)},
            {QStringLiteral("kind"), optionalValue(kind)},
            {QStringLiteral("clockRate"), clockRate ? QVariant(*clockRate) : QVariant()},
            {QStringLiteral("numChannels"), numChannels},
            {QStringLiteral("parameters"), parameters ? QVariant(*parameters) : QVariant()}};
}

RtpCodec RtpCodec::fromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("codec"));
    RtpCodec c;
    c.payloadType = r.optionalInteger(QStringLiteral("payloadType"));
    c.name = r.optionalString(QStringLiteral("name"));
    c.kind = r.optionalString(QStringLiteral("kind"));
    c.clockRate = r.optionalInteger(QStringLiteral("clockRate"));
    // A codec without a channel count, as a video codec may be, counts as having one.
    c.numChannels = r.optionalInteger(QStringLiteral("numChannels")).value_or(1);
    // The check keeps unset parameters apart from an empty map, and toMap writes the two
    // differently.
    if (r.has(QStringLiteral("parameters")))
        c.parameters = r.childMap(QStringLiteral("parameters"));
    return c;
}

// Lists are written even when empty, and unset optional fields as null, so the set of top-level
// keys is the same for each call.
QVariantMap RtpParameters::toMap() const {
    QVariantList extensions;
    for (const HeaderExtension& h : headerExtensions)
        extensions.append(QVariantMap{{QStringLiteral("uri"), optionalValue(h.uri)},
                                      {QStringLiteral("id"), h.id ? QVariant(*h.id) : QVariant()},
                                      {QStringLiteral("encrypted"), h.encrypted ? QVariant(*h.encrypted) : QVariant()}});
    QVariantList encodingMaps;
    for (const RtpEncoding& e : encodings)
        encodingMaps.append(e.toMap());
    QVariantList codecMaps;
    for (const RtpCodec& c : codecs)
        codecMaps.append(c.toMap());
    return {{QStringLiteral("transactionId"), optionalValue(transactionId)},
            {QStringLiteral("rtcp"), QVariantMap{{QStringLiteral("cname"), optionalValue(rtcp.cname)},
                                                 {QStringLiteral("reducedSize"), rtcp.reducedSize}}},
            {QStringLiteral("headerExtensions"), extensions},
            {QStringLiteral("encodings"), encodingMaps},
            {QStringLiteral("codecs"), codecMaps},
            {QStringLiteral("degradationPreference"),
             degradationPreference ? QVariant(degradationPreferenceText(*degradationPreference)) : QVariant()}};
}

RtpParameters RtpParameters::fromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("rtpParameters"));
    RtpParameters p;
    p.transactionId = r.optionalString(QStringLiteral("transactionId"));
    const MapReader rtcp(r.childMap(QStringLiteral("rtcp")), QStringLiteral("rtcp"));
    p.rtcp.cname = rtcp.optionalString(QStringLiteral("cname"));
    p.rtcp.reducedSize = rtcp.boolean(QStringLiteral("reducedSize"));
    for (const QVariant& item : r.list(QStringLiteral("headerExtensions"))) {
        const MapReader h = MapReader::of(item, QStringLiteral("headerExtension"));
        // The braces fill HeaderExtension by position: uri, id, encrypted. Reordering the struct's
        // fields means reordering these reads.
        p.headerExtensions.append(
            {h.optionalString(QStringLiteral("uri")), h.optionalInteger(QStringLiteral("id")),
             h.optionalBoolean(QStringLiteral("encrypted"))});
    }
    for (const QVariant& item : r.list(QStringLiteral("encodings")))
        p.encodings.append(RtpEncoding::fromMap(MapReader::of(item, QStringLiteral("encoding")).map()));
    for (const QVariant& item : r.list(QStringLiteral("codecs")))
        p.codecs.append(RtpCodec::fromMap(MapReader::of(item, QStringLiteral("codec")).map()));
    const QVariant preference = map.value(QStringLiteral("degradationPreference"));
    // The type check comes first so that a null or a number is not turned into text and looked up;
    // both give -1.
    const qsizetype index =
        preference.typeId() == QMetaType::QString ? degradationTexts().indexOf(preference.toString()) : -1;
    // Falls back to balanced, so parameters read from a map have a preference set even when the
    // native side sent none. "maintain-framerate" has index 1 and becomes maintainFramerate.
    p.degradationPreference = index < 0 ? DegradationPreference::balanced : DegradationPreference(index);
    return p;
}

QVariantMap RtpCodecCapability::toMap() const {
    // Clock rate and MIME type are required when reading and are written each time; the other two
    // are written only when set.
    QVariantMap map{{QStringLiteral("clockRate"), clockRate}, {QStringLiteral("mimeType"), mimeType}};
    putWhenSet(map, "channels", channels);
    putWhenSet(map, "sdpFmtpLine", sdpFmtpLine);
    return map;
}

RtpCodecCapability RtpCodecCapability::fromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("codec capability"));
    // Filled by position as well, in the field order channels, clockRate, mimeType, sdpFmtpLine.
    return {r.optionalNumber(QStringLiteral("channels")), r.number(QStringLiteral("clockRate")),
            r.string(QStringLiteral("mimeType")), r.optionalString(QStringLiteral("sdpFmtpLine"))};
}

QList<RtpCodecCapability> capabilitiesFromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("capabilities"));
    QList<RtpCodecCapability> codecs;
    for (const QVariant& item : r.list(QStringLiteral("codecs")))
        codecs.append(RtpCodecCapability::fromMap(MapReader::of(item, QStringLiteral("codec capability")).map()));
    // The uri of each extension is read only so that a malformed entry shows up here; the returned
    // list is not affected.
    for (const QVariant& item : r.list(QStringLiteral("headerExtensions")))
        MapReader::of(item, QStringLiteral("headerExtension")).string(QStringLiteral("uri"));
    r.list(QStringLiteral("fecMechanisms"));
    return codecs;
}

// The direction is fixed, so the struct has no field for it. Empty encodings or stream ids leave
// their key out instead of sending an empty list.
QVariantMap RtpTransceiverInit::toMap() const {
    QVariantMap map{{QStringLiteral("direction"), QStringLiteral("sendonly")}};
    if (!sendEncodings.isEmpty()) {
        QVariantList encodings;
        for (const RtpEncoding& e : sendEncodings)
            encodings.append(e.toMap());
        map.insert(QStringLiteral("sendEncodings"), encodings);
    }
    if (!streamIds.isEmpty())
        map.insert(QStringLiteral("streamIds"), streamIds);
    return map;
}

} // namespace rtcweave
