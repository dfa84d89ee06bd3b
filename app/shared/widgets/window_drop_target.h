#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QMimeData;

namespace belmiq {

class ClockAnimation;

// One file or folder dragged in from the desktop.
struct DroppedItem {
    QString path;
    std::optional<QString> mimeType;
    bool isDirectory = false;
    std::optional<QByteArray> bytes; // when the drop carried the contents itself

    // The last component of the path, whichever separator it uses.
    QString name() const;
};

// The last component of a path, whichever separator it uses.
QString pathLastComponent(const QString& path);

// The local files of a drag, in order; folders are marked, other addresses left out.
QList<DroppedItem> droppedItemsOf(const QMimeData* mime);

// A conversation's claim on files dropped onto the window: the claim made last receives them.
// A claim that was replaced does nothing when it goes; after the current one goes, drops reach
// nobody until a conversation makes a new claim.
class WindowDropClaim : public QObject {
    Q_OBJECT
public:
    using OnDrop = std::function<void(const QList<DroppedItem>&)>;

    WindowDropClaim(OnDrop onDrop, std::optional<QString> label, bool enabled, QObject* parent = nullptr);
    ~WindowDropClaim() override;

    static WindowDropClaim* current();

    void setLabel(std::optional<QString> label) { _label = std::move(label); }
    void setEnabled(bool enabled) { _enabled = enabled; }
    const std::optional<QString>& label() const { return _label; }
    bool isEnabled() const { return _enabled; }
    void deliver(const QList<DroppedItem>& items) const;

private:
    OnDrop _onDrop;
    std::optional<QString> _label;
    bool _enabled = true;
};

// Files dragged from the desktop anywhere over `shell` go to the current claim: while one is
// dragged and the claim takes files, a full overlay invites the drop and names the
// conversation. Nothing is taken while a modal dialog covers the window.
class WindowDropTarget : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 140;

    explicit WindowDropTarget(QWidget* shell);

    bool isOver() const { return _over; }
    std::optional<QString> shownLabel() const { return _label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setOver(bool over);

    QPointer<QWidget> _shell;
    bool _over = false;
    std::optional<QString> _label;
    double _opacity = 0;
    ClockAnimation* _fade;
};

// The dashed, glowing frame of the window overlay, painted inside `area`.
void paintDropEdgeFrame(QPainter& painter, const QRectF& area, const QColor& colour);
// An upload glyph (an arrow into a tray) in `box`.
void paintUploadGlyph(QPainter& painter, const QRectF& box, const QColor& colour);

} // namespace belmiq
