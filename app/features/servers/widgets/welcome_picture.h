#pragma once

#include "core/models/welcome_overlay.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

namespace belmiq {

struct ImageRequest;

// One welcome image from the network, the whole picture fitted into the widget (or, with
// `cover`, filling and cropped), a broken-image mark when it cannot load. With an overlay it
// writes the sample name on the picture as members will see it.
class WelcomePicture : public QWidget {
    Q_OBJECT
public:
    // `inset`: free room around the picture, where the editor's handles on its border stay
    // reachable.
    WelcomePicture(QString url, QSize size, bool cover, int inset = 0, QWidget* parent = nullptr);

    // The name drawn on the picture; none draws the picture alone.
    void setOverlay(std::optional<WelcomeOverlay> overlay, QString name,
                    std::optional<QColor> frameColour = std::nullopt);
    // The decoded picture, none while loading or when it failed.
    std::optional<QImage> picture() const;
    bool failed() const;
    // Where the picture is drawn inside the widget; empty while there is none.
    QRectF pictureRect() const;
    QSize sizeHint() const override { return _size; }

signals:
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageRequest request() const;

    QString _url;
    QSize _size;
    bool _cover;
    int _inset;
    std::optional<WelcomeOverlay> _overlay;
    QString _name;
    std::optional<QColor> _frameColour;
};

// The mark of a picture that did not load: a framed landscape with a crack.
void paintBrokenPicture(QPainter& painter, const QRectF& box, const QColor& color);

} // namespace belmiq
