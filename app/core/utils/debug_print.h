#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace belmiq {

// The application's one debug output (stderr through Qt's message handler).
void debugPrint(const QString& line);

// An exception's message as text for a debug line.
QString errorText(const std::exception& error);

// Collects every debugPrint line while it is alive, for tests; captures may nest.
class DebugPrintCapture {
public:
    DebugPrintCapture();
    ~DebugPrintCapture();
    DebugPrintCapture(const DebugPrintCapture&) = delete;
    DebugPrintCapture& operator=(const DebugPrintCapture&) = delete;

    QStringList lines() const { return _lines; }
    bool contains(const QString& fragment) const;
    void clear() { _lines.clear(); }

private:
    friend void debugPrint(const QString& line);

    QStringList _lines;
};

} // namespace belmiq
