#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace rtcweave {

enum class DesktopSourceType { screen, window };

QString desktopSourceTypeName(DesktopSourceType type);

// A screen or window the source picker offers; the engine keeps its name and thumbnail current.
class DesktopCapturerSourceNative : public QObject {
    Q_OBJECT
public:
    // Reads a source map: `id`, `name`, `type` and `thumbnailSize` are required.
    static std::shared_ptr<DesktopCapturerSourceNative> fromMap(const QVariantMap& map);

    QString id;
    QString name;
    DesktopSourceType type = DesktopSourceType::screen;
    std::optional<QByteArray> thumbnail;

signals:
    void nameChanged(const QString& name);
    void thumbnailChanged(const QByteArray& thumbnail);
};

using DesktopSourcePtr = std::shared_ptr<DesktopCapturerSourceNative>;

// The capturable sources of the last getSources, kept current by the engine's source events.
class DesktopCapturerNative : public QObject {
    Q_OBJECT
public:
    static DesktopCapturerNative& instance();

    QCoro::Task<QList<DesktopSourcePtr>> getSources(QList<DesktopSourceType> types);
    QCoro::Task<bool> updateSources(QList<DesktopSourceType> types);
    const QList<DesktopSourcePtr>& sources() const { return _sources; }

    void handleEvent(const QString& event, const QVariantMap& map);

signals:
    void sourceAdded(const rtcweave::DesktopSourcePtr& source);
    void sourceRemoved(const rtcweave::DesktopSourcePtr& source);
    void sourceNameChanged(const rtcweave::DesktopSourcePtr& source);
    void sourceThumbnailChanged(const rtcweave::DesktopSourcePtr& source);

private:
    DesktopCapturerNative();
    DesktopSourcePtr find(const QString& id) const;
    // Stores `source`; a source with the same id is replaced in its place.
    void store(const DesktopSourcePtr& source);

    // In insertion order; the lists are a picker's worth, so lookups by id walk them.
    QList<DesktopSourcePtr> _sources;
};

} // namespace rtcweave
