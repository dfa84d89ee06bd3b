/*
 * Encodes a text once, in the constructor, into one byte per module, and paints those bytes scaled
 * to the square widget.
 */
#include "shared/widgets/qr_code_view.h"

#include <QPainter>
#include <qrencode.h>

namespace belmiq {

QrCodeView::QrCodeView(const QString& text, int side, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("invite_qr_code"));
    setFixedSize(side, side);
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest code that fits; a null result leaves _size at
    // 0.
    if (QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M)) {
        _size = code->width;
        _modules.resize(qsizetype(_size) * _size);
        for (int i = 0; i < _size * _size; ++i)
            _modules[i] = char(code->data[i] & 1);
        QRcode_free(code);
    }
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (_size == 0)
        return;
    constexpr int kQuiet = 2;
    // With 21 modules and a side of 250, a cell is 250 / 25 = 10 pixels and the first module
    // starts at 20.
    const qreal cell = qreal(width()) / (_size + 2 * kQuiet);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < _size; ++y)
        for (int x = 0; x < _size; ++x)
            if (_modules[y * _size + x])
                p.drawRect(QRectF((x + kQuiet) * cell, (y + kQuiet) * cell, cell + 0.5, cell + 0.5));
}

} // namespace belmiq
