#pragma once

#include "rtcweave/web_rtc.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace rtcweave {

// Reads the fields of a reply or event map: a required field that is missing or of another
// type throws FormatError; an optional one that is missing or null gives none.
class MapReader {
public:
    explicit MapReader(QVariantMap map, QString what = {});
    static MapReader of(const QVariant& value, const QString& what);

    const QVariantMap& map() const { return _map; }
    bool has(const QString& key) const;

    QString string(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    bool boolean(const QString& key) const;
    std::optional<bool> optionalBoolean(const QString& key) const;
    qint64 integer(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    // Integers and floating-point numbers alike.
    double number(const QString& key) const;
    std::optional<double> optionalNumber(const QString& key) const;
    QVariantMap childMap(const QString& key) const;
    QVariantList list(const QString& key) const;
    QByteArray bytes(const QString& key) const;

    [[noreturn]] void fail(const QString& key, const char* expected) const;

private:
    QVariantMap _map;
    QString _what;
};

bool isInteger(const QVariant& value);
bool isFloatingPoint(const QVariant& value);
bool isNumber(const QVariant& value);

} // namespace rtcweave
