#pragma once

#include <QString>
#include <QWidget>

namespace belmiq {

// A QR code of a text, dark modules on white with a quiet zone; nothing for an empty text or
// one too long to encode.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(const QString& text, int side, QWidget* parent = nullptr);

    // Modules per side; 0 when nothing is drawn.
    int modules() const { return _size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray _modules; // one byte per module, row by row: dark when non-zero
    int _size = 0;
};

} // namespace belmiq
