/*
 * Delivers a picked file's content under a size limit, checking the declared size first and then
 * the bytes really obtained, whether from memory or from disk.
 */
#include "shared/utils/picked_file_bytes.h"

#include <QFile>

namespace belmiq {

namespace {

PickedBytes withinLimit(QByteArray bytes, qint64 byteLimit) {
    // Exactly `byteLimit` bytes still pass; one more is too large.
    if (byteLimit > 0 && bytes.size() > byteLimit)
        return PickedFileTooLarge{};
    return PickedFileRead{std::move(bytes)};
}

} // namespace

QCoro::Task<PickedBytes> readPickedFile(PickedFile file, qint64 byteLimit) {
    if (byteLimit > 0 && file.declaredSize > byteLimit)
        co_return PickedFileTooLarge{};
    if (file.bytes)
        co_return withinLimit(std::move(*file.bytes), byteLimit);
    QFile disk(file.path);
    if (!disk.open(QIODevice::ReadOnly))
        throw PickedFileError(("cannot read " + file.path + ": " + disk.errorString()).toStdString());
    // One byte past the limit is enough to know the file is too large.
    QByteArray bytes = byteLimit > 0 ? disk.read(byteLimit + 1) : disk.readAll();
    // A failed read can also return a short or empty array, so only the error state tells it from
    // a small file.
    if (disk.error() != QFileDevice::NoError)
        throw PickedFileError(("cannot read " + file.path + ": " + disk.errorString()).toStdString());
    co_return withinLimit(std::move(bytes), byteLimit);
}

} // namespace belmiq
