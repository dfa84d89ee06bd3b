/*
 * Writes a line to Qt's debug output and then copies it to every live capture, which adds itself
 * to a shared list when built and leaves it when destroyed.
 */
#include "core/utils/debug_print.h"

#include <QDebug>
#include <QList>

namespace belmiq {

namespace {
// Built on first use, so it is ready even during static initialisation.
QList<DebugPrintCapture*>& captures() {
    static QList<DebugPrintCapture*> active;
    return active;
}
} // namespace

void debugPrint(const QString& line) {
    qDebug().noquote() << line;
    for (DebugPrintCapture* capture : captures())
        capture->_lines.append(line);
}

DebugPrintCapture::DebugPrintCapture() {
    captures().append(this);
}

DebugPrintCapture::~DebugPrintCapture() {
    captures().removeOne(this);
}

bool DebugPrintCapture::contains(const QString& fragment) const {
    for (const QString& line : _lines)
        if (line.contains(fragment))
            return true;
    return false;
}

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace belmiq
