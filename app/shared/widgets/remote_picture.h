#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace belmiq {

// A picture from a web address in a widget of its own (embed images, preview thumbnails), from
// the app's image store. It takes no room until the picture is ready and stays hidden when it
// fails: a broken picture leaves no gap and no error text.
class RemotePicture : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        cover,  // fills `box`, cropped
        within, // its natural size scaled down to fit within `box`
        circle, // fills `box` as a circle
    };

    RemotePicture(QString url, QSize box, Fit fit, int cornerRadius = 4, QWidget* parent = nullptr);

    bool isReady() const { return !_image.isNull(); }
    bool hasFailed() const { return _failed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void take();

    QString _url;
    QSize _box;
    Fit _fit;
    int _radius;
    QImage _image;
    bool _failed = false;
};

} // namespace belmiq
