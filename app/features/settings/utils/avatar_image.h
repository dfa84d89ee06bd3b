#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace belmiq {

// A picked picture, ready for the placement editor.
struct FittedImage {
    QByteArray bytes;
    std::optional<QString> mimeType;
    QString name;
};

inline constexpr int kPickedImageMaxSide = 2048;

// A picture that fits inside 2048 x 2048 goes on as it is; a larger still picture is scaled down
// to fit and stored as PNG; a picture that cannot be read, or a larger moving one (which cannot
// be shrunk without losing its motion), gives none.
std::optional<FittedImage> fitPickedImage(QByteArray bytes, std::optional<QString> mimeType, QString name);

} // namespace belmiq
