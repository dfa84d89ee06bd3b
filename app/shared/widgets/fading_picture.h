#pragma once

#include <QPixmap>
#include <QWidget>

namespace belmiq {

// A picture of what a view showed, painted in its place at a given opacity while it fades away
// over what replaced it. Clicks go through to what lies under it.
class FadingPicture : public QWidget {
public:
    explicit FadingPicture(QWidget* parent);

    void setPicture(QPixmap picture);
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _picture;
    double _opacity = 1;
};

} // namespace belmiq
