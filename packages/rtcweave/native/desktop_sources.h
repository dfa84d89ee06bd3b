#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace rtcweave::native {

// A screen or window the engine can capture, as the source picker lists it.
struct DesktopSource {
    QString id; // "screen:<n>" or "window:<X window id>", the capture's device id
    QString name;
    bool window = false;
    QSize size;
    QByteArray thumbnail; // PNG; empty when no picture could be taken

    // The source map of the bridge's replies and source events.
    QVariantMap toMap() const;
};

// The kinds of source a listing is for.
struct DesktopSourceTypes {
    bool screens = false;
    bool windows = false;
    // From the bridge's type names ("screen", "window").
    static DesktopSourceTypes of(const QStringList& names) {
        return {names.contains(QStringLiteral("screen")), names.contains(QStringLiteral("window"))};
    }
    bool holds(const DesktopSource& source) const { return source.window ? windows : screens; }
};

// The screens as the toolkit knows them, taken on the Qt thread.
struct ScreenEntry {
    QString name;
    QSize size;
};

// What can be shared on the X display of $DISPLAY: the screens given (each with a picture of the
// X screen) and, when `windows` is set, the viewable top-level windows of other processes with a
// picture each, fitted into `thumbnailBox`. Without a display the screens come without
// pictures and there are no windows. Safe on any thread: it opens its own connection.
QList<DesktopSource> listDesktopSources(const QList<ScreenEntry>& screens, bool windows, QSize thumbnailBox);

// How a listing differs from the one before it, by source id.
struct DesktopSourceChanges {
    QList<DesktopSource> added;
    QStringList removed;
    QList<DesktopSource> renamed;
    QList<DesktopSource> repainted;
};
DesktopSourceChanges desktopSourceChanges(const QList<DesktopSource>& before, const QList<DesktopSource>& after);

} // namespace rtcweave::native
