#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <variant>

namespace belmiq {

// A file chosen in the platform's file picker.
struct PickedFile {
    qint64 declaredSize = 0;
    std::optional<QByteArray> bytes; // when the picker already loaded them
    QString path;                    // read from here otherwise
};

struct PickedFileRead {
    QByteArray bytes;
};
struct PickedFileTooLarge {};
using PickedBytes = std::variant<PickedFileRead, PickedFileTooLarge>;

struct PickedFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The picked file's bytes, or too large when above `byteLimit` (0 or less: no limit). A
// declared size over the limit is refused without reading. Throws PickedFileError when
// the file cannot be read.
QCoro::Task<PickedBytes> readPickedFile(PickedFile file, qint64 byteLimit);

} // namespace belmiq
