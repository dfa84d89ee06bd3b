#pragma once

#include "runner/platform/package_store.h"

#include <QString>

namespace belmiq::runner {

// Which set of update versions an install last went through for, and how many times in a
// row. While the store offers exactly that set, it is not offered again.
struct UpdateAttemptRecord {
    QString versions; // empty when none is stored
    qint32 count = 0;

    bool operator==(const UpdateAttemptRecord&) const = default;
};

// The versions of the updates sorted by UTF-16 code units and joined with ";".
QString describeUpdateVersions(const QList<StorePackageUpdate>& updates);
// 1 for a new set, else one more than the record's count.
qint32 nextAttemptCount(const UpdateAttemptRecord& record, const QString& versions);
bool alreadyAttempted(const UpdateAttemptRecord& record, const QString& versions);

// The record in a typed settings file: "LastUpdateAttemptVersion" (a string) and
// "LastUpdateAttemptCount" (a 32-bit integer). Reading never fails: a missing file, a key of
// the wrong type or a broken file reads as the empty record. Writing is best effort.
class UpdateAttemptFile {
public:
    explicit UpdateAttemptFile(QString path);

    // "update_settings.json" in the product folder of window.log.
    static QString defaultPath();

    UpdateAttemptRecord read() const;
    void write(const UpdateAttemptRecord& record) const;

private:
    QString _path;
};

} // namespace belmiq::runner
