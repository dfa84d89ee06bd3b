#pragma once

#include <QAbstractButton>
#include <QPainterPath>

#include <functional>

namespace belmiq {

// A round icon button of the composer, painted from the theme: a glyph (24-unit box) in a
// colour of its own, a soft disc on hover and press, a ring while it has keyboard focus, and
// a dimmed glyph while disabled.
class ComposerIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QPainterPath glyph;
        int glyphSize = 20;
        int side = 36;
        bool filled = false; // the glyph is filled rather than stroked
        bool mirrorsInRtl = false; // a glyph that points along the text
        std::function<QColor()> colour;
    };

    ComposerIconButton(const QString& objectName, const QString& tooltip, Look look, QWidget* parent = nullptr);

    // Scales the glyph about its centre (the send bounce).
    void setGlyphScale(double scale);
    double glyphScale() const { return _scale; }

    QSize sizeHint() const override { return {_look.side, _look.side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look _look;
    double _scale = 1.0;
    bool _hovered = false;
};

} // namespace belmiq
