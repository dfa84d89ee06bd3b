#pragma once

#include "core/models/welcome_overlay.h"
#include "features/servers/models/welcome_overlay_drag.h"

#include <QDialog>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QSlider;
class QToolButton;

namespace belmiq {

class SettingsSwitch;
class WelcomePicture;

// Where a manager places the new member's name on one welcome image: the box is dragged or
// resized by its eight handles on a live preview with a sample name; text, largest size,
// alignment, colour and glow sit below. Nothing is kept until Save.
class WelcomeOverlayEditor : public QDialog {
    Q_OBJECT
public:
    WelcomeOverlayEditor(QString imageUrl, const std::optional<WelcomeOverlay>& initial, QString serverName,
                         QWidget* parent = nullptr);

    // The saved overlay, or none when the user cancelled or closed the dialog.
    static QCoro::Task<std::optional<WelcomeOverlay>>
    edit(QWidget* context, QString imageUrl, std::optional<WelcomeOverlay> initial, QString serverName);

    const WelcomeOverlay& overlay() const { return _overlay; }
    // What Save hands back: always with a width and a height.
    WelcomeOverlay result() const;
    QString previewText() const;
    QString sampleName() const;
    // The picture's box in the preview's coordinates; none until it is laid out.
    std::optional<QRectF> imageBox() const;

    // The pointer on the preview, in the preview's coordinates.
    void pointerDown(QPointF position, bool mouse);
    void pointerMoved(QPointF position);
    void pointerUp();
    void hovered(QPointF position);

private:
    QWidget* buildPreview();
    QWidget* buildAlignment();
    QWidget* buildColours();
    void setOverlay(const WelcomeOverlay& overlay);
    void refresh();

    WelcomeOverlay _overlay;
    QString _serverName;
    WelcomePicture* _picture = nullptr;
    QLineEdit* _text = nullptr;
    QLineEdit* _sample = nullptr;
    QSlider* _size = nullptr;
    SettingsSwitch* _glow = nullptr;
    QList<QToolButton*> _alignButtons;
    QList<QToolButton*> _colourButtons;
    std::optional<WelcomeDragMode> _dragMode;
    std::optional<WelcomeBoxHandle> _handle;
    QRectF _startBox;
    QPointF _startPoint;
};

} // namespace belmiq
