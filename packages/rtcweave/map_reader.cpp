/*
 * Reads typed values out of a QVariantMap and throws FormatError with the map's description and
 * the key when a value does not fit. Required getters compare the stored type exactly and convert
 * nothing but number widths. Their optional counterparts first ask has(), then hand over to the
 * required getter, so a present value of the wrong type still throws.
 */
#include "rtcweave/map_reader.h"

namespace rtcweave {

// Compares type ids, not convertibility: the text "5", a boolean and the double 3.0 are not
// integers.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isNumber(const QVariant& value) {
    return isInteger(value) || isFloatingPoint(value);
}

MapReader::MapReader(QVariantMap map, QString what)
    : _map(std::move(map))
    , _what(std::move(what)) {}

MapReader MapReader::of(const QVariant& value, const QString& what) {
    // With `what` as "track" the message is "track is not a map". An invalid variant, such as an
    // empty reply, ends here too.
    if (value.typeId() != QMetaType::QVariantMap)
        throw FormatError((what + QStringLiteral(" is not a map")).toStdString());
    return MapReader(value.toMap(), what);
}

bool MapReader::has(const QString& key) const {
    const auto it = _map.constFind(key);
    // A key that is present but holds an invalid or null value counts as absent.
    return it != _map.constEnd() && it->isValid() && !it->isNull();
}

// Does not return, which the getters rely on: they convert right after the check. For "track" and
// "id" the text is "track: 'id' is not a text"; without a description it starts at the key.
void MapReader::fail(const QString& key, const char* expected) const {
    const QString where = _what.isEmpty() ? QString() : _what + QStringLiteral(": ");
    throw FormatError((where + QStringLiteral("'") + key + QStringLiteral("' is not ") + QLatin1String(expected))
                          .toStdString());
}

QString MapReader::string(const QString& key) const {
    // value() gives an invalid variant for a missing key, so the type check below catches missing
    // and wrong fields alike. The other required getters work the same way.
    const QVariant value = _map.value(key);
    if (value.typeId() != QMetaType::QString)
        fail(key, "a text");
    return value.toString();
}

std::optional<QString> MapReader::optionalString(const QString& key) const {
    if (!has(key))
        return std::nullopt;
    return string(key);
}

bool MapReader::boolean(const QString& key) const {
    const QVariant value = _map.value(key);
    if (value.typeId() != QMetaType::Bool)
        fail(key, "a boolean");
    return value.toBool();
}

std::optional<bool> MapReader::optionalBoolean(const QString& key) const {
    if (!has(key))
        return std::nullopt;
    return boolean(key);
}

qint64 MapReader::integer(const QString& key) const {
    const QVariant value = _map.value(key);
    // A whole number sent as a double, such as 3.0, is refused; number() takes both kinds.
    if (!isInteger(value))
        fail(key, "an integer");
    return value.toLongLong();
}

std::optional<qint64> MapReader::optionalInteger(const QString& key) const {
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

double MapReader::number(const QString& key) const {
    const QVariant value = _map.value(key);
    if (!isNumber(value))
        fail(key, "a number");
    // An integer 1920 comes back as 1920.0. Integers beyond 2^53 may lose their last digits.
    return value.toDouble();
}

std::optional<double> MapReader::optionalNumber(const QString& key) const {
    // Absent is not zero: a stored 0 comes back as 0.0, not as none.
    if (!has(key))
        return std::nullopt;
    return number(key);
}

QVariantMap MapReader::childMap(const QString& key) const {
    const QVariant value = _map.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        fail(key, "a map");
    return value.toMap();
}

QVariantList MapReader::list(const QString& key) const {
    const QVariant value = _map.value(key);
    // Takes a QVariantList alone, so a QStringList fails although it could be converted.
    if (value.typeId() != QMetaType::QVariantList)
        fail(key, "a list");
    return value.toList();
}

QByteArray MapReader::bytes(const QString& key) const {
    const QVariant value = _map.value(key);
    // A text is not turned into bytes; it fails like a missing key.
    if (value.typeId() != QMetaType::QByteArray)
        fail(key, "bytes");
    return value.toByteArray();
}

} // namespace rtcweave
