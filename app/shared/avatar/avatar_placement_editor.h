#pragma once

#include "shared/avatar/avatar_placement.h"
#include "shared/hats/hat_tints.h"

#include <QDialog>
#include <QImage>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QSlider;

namespace belmiq {

// The picture to upload after placing: its bytes, MIME type and file name.
struct PlacedAvatarFile {
    QByteArray bytes;
    std::optional<QString> mimeType;
    QString fileName;
};

// Whether the bytes move, and their first frame (at most 2048 px on its longer side); none
// when they do not decode.
struct DecodedPicture {
    bool animated = false;
    QImage frame;
};
std::optional<DecodedPicture> decodeForPlacement(const QByteArray& bytes);

// The body of an HTTP GET of `url` (15 s) when the answer is 200 with a body; none otherwise.
// The session's bearer token goes only to the app's own servers.
QCoro::Task<std::optional<QByteArray>> fetchAvatarBytes(QString url);

// Places a picture in its round or square frame: drag to move, wheel or slider to zoom, slider
// or quarter turns to rotate, mirror and reset; previews at three sizes, with the worn hat.
class AvatarPlacementEditor : public QDialog {
    Q_OBJECT
public:
    struct Options {
        AvatarShape shape = AvatarShape::circle;
        std::optional<QString> title;
        bool animated = false;
        bool animationNeedsPass = true;
        std::optional<QString> hatId;
        std::optional<HatTint> hatTint;
    };

    AvatarPlacementEditor(QImage picture, Options options, QWidget* parent = nullptr);

    const AvatarPlacement& placement() const { return _placement; }
    // Every change goes through here: the placement is made legal and shown.
    void setPlacement(const AvatarPlacement& placement);
    bool hasHat() const;
    QRectF frameRect() const;
    const QImage& picture() const { return _picture; }
    AvatarShape shape() const { return _options.shape; }
    const std::optional<QString>& hatId() const { return _options.hatId; }
    const std::optional<HatTint>& hatTint() const { return _options.hatTint; }

    // A slider value in degrees becomes a rotation: within 2 degrees of 0 it snaps to 0.
    static double rotationForSlider(int degrees);
    // An angle in radians wrapped into (-pi, pi].
    static double wrapRotation(double radians);

    // Decodes, shows the editor and bakes: the result to upload, or none when cancelled or
    // refused. Bytes that do not decode are refused with a notice and not uploaded.
    static QCoro::Task<std::optional<PlacedAvatarFile>> place(QWidget* parent, QByteArray bytes,
                                                              std::optional<QString> mimeType,
                                                              QString fileName, Options options);

private:
    void refresh();

    QImage _picture;
    Options _options;
    AvatarPlacement _placement;
    QWidget* _stage;
    QList<QWidget*> _previews;
    QSlider* _zoom;
    QSlider* _rotation;
    QLabel* _rotationLabel;
    QPushButton* _reset;
};

} // namespace belmiq
