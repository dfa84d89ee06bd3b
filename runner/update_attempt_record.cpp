/*
 * Turns a set of updates into one comparable text and keeps the last installed set, with its
 * count, in a small JSON file. describeUpdateVersions produces the text that the other functions
 * compare, so a stored record matches as long as this format stays the same. Reading checks size,
 * syntax and types, and falls back to the empty record.
 */
#include "runner/update_attempt_record.h"

#include "runner/window_log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace belmiq::runner {

namespace {

constexpr char kVersionKey[] = "LastUpdateAttemptVersion";
constexpr char kCountKey[] = "LastUpdateAttemptCount";
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

using SettingsJson = nlohmann::ordered_json;

bool isInt32(const SettingsJson& value) {
    // Unsigned values are tested first: read as int64, 18446744073709551615 would turn into -1 and
    // pass the range test below.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint32>::max());
    return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<qint32>::min() &&
           value.get<std::int64_t>() <= std::numeric_limits<qint32>::max();
}

} // namespace

QString describeUpdateVersions(const QList<StorePackageUpdate>& updates) {
    QStringList versions;
    for (const StorePackageUpdate& update : updates)
        versions << update.version;
    // Sorting makes the text independent of the order the store lists in. "1.10.0" comes before
    // "1.9.0", which does no harm, since the order just has to be repeatable.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return versions.join(QLatin1Char(';'));
}

qint32 nextAttemptCount(const UpdateAttemptRecord& record, const QString& versions) {
    return record.versions == versions ? record.count + 1 : 1;
}

bool alreadyAttempted(const UpdateAttemptRecord& record, const QString& versions) {
    // The empty record has count 0, so it matches no set.
    return record.count >= 1 && record.versions == versions;
}

UpdateAttemptFile::UpdateAttemptFile(QString path)
    : _path(std::move(path)) {}

QString UpdateAttemptFile::defaultPath() {
    return QDir(logFolder(LogFolderSources::fromEnvironment())).filePath(QStringLiteral("update_settings.json"));
}

UpdateAttemptRecord UpdateAttemptFile::read() const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSettingsBytes)
        return {};
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // ends at the next test.
    const SettingsJson settings = SettingsJson::parse(file.readAll().toStdString(), nullptr, false);
    if (!settings.is_object())
        return {};
    UpdateAttemptRecord record;
    if (const auto version = settings.find(kVersionKey); version != settings.end()) {
        // A wrong type drops the whole record, while a missing key leaves its default.
        if (!version->is_string())
            return {};
        record.versions = QString::fromStdString(version->get<std::string>());
    }
    if (const auto count = settings.find(kCountKey); count != settings.end()) {
        if (!isInt32(*count))
            return {};
        record.count = static_cast<qint32>(count->get<std::int64_t>());
    }
    return record;
}

void UpdateAttemptFile::write(const UpdateAttemptRecord& record) const {
    QDir().mkpath(QFileInfo(_path).absolutePath());
    // QSaveFile replaces the target at commit(), so a write that fails midway keeps the previous
    // record.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    SettingsJson settings = SettingsJson::object();
    settings[kVersionKey] = record.versions.toStdString();
    settings[kCountKey] = record.count;
    file.write(QByteArray::fromStdString(settings.dump(2)));
    file.commit();
}

} // namespace belmiq::runner
