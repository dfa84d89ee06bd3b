#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QtEndian>

namespace belmiq::testing {

// A GIF of 1x1 frames on a `screen` (its natural size), frame i in the colour
// `colours[i % size]`, each shown `delayCs` hundredths of a second, looping for ever.
inline QByteArray animatedGif(int frames, const QList<QColor>& colours, int delayCs,
                              QSize screen = QSize(1, 1)) {
    QByteArray gif("GIF89a");
    QByteArray size(4, '\0');
    qToLittleEndian<quint16>(quint16(screen.width()), size.data());
    qToLittleEndian<quint16>(quint16(screen.height()), size.data() + 2);
    gif += size + QByteArray("\x00\x00\x00", 3); // no global table
    gif += QByteArray("\x21\xFF\x0B"
                      "NETSCAPE2.0"
                      "\x03\x01\x00\x00\x00",
                      19);
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray("\x21\xF9\x04\x00", 4);
        gif += char(delayCs & 0xFF);
        gif += char(delayCs >> 8);
        gif += QByteArray("\x00\x00", 2);
        gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x81", 10); // a local table of 4
        const QColor colour = colours[i % colours.size()];
        for (int c = 0; c < 4; ++c) {
            gif += char(colour.red());
            gif += char(colour.green());
            gif += char(colour.blue());
        }
        gif += QByteArray("\x02\x02\x44\x01\x00", 5); // one pixel of colour 0
    }
    gif += '\x3B';
    return gif;
}

} // namespace belmiq::testing
