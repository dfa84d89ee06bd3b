#pragma once

#include "core/livekit/shown_video_sizes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

class ScreenShareRenderer;

// One share the voice room shows.
struct ScreenShareTileInput {
    QString identity;
    QString title;
    QString publicationSid;
    // The share's picture, null while its track has not arrived.
    std::shared_ptr<rtcweave::MediaStreamNative> stream;
    // Where the picture's view tells the size it shows it at; none for the user's own share.
    VideoShownReport reportShown = {};
};

// A share: black, outlined, the picture fitted inside, the sharer's name at the bottom and a
// full-screen button at the top. A click opens the share; a secondary click its volume.
class ScreenShareTile : public QWidget {
    Q_OBJECT
public:
    explicit ScreenShareTile(QWidget* parent = nullptr);
    void setInput(const ScreenShareTileInput& input);
    const ScreenShareTileInput& input() const { return _input; }
    ScreenShareRenderer* renderer() const { return _renderer; }
    QRect fullScreenButton() const;

signals:
    void openRequested(const QString& identity);
    void volumeRequested(const QString& identity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ScreenShareTileInput _input;
    ScreenShareRenderer* _renderer = nullptr;
    QWidget* _chrome;
};

// The shares of the room: one fills the area, several stand in a grid of at most two columns.
class ScreenShareArea : public QWidget {
    Q_OBJECT
public:
    explicit ScreenShareArea(QWidget* parent = nullptr);
    void setShares(const QList<ScreenShareTileInput>& shares);
    QList<ScreenShareTile*> tiles() const;

    // Columns and rows for k shares.
    static std::pair<int, int> gridOf(int k);

    std::function<void(const QString&identity)> onOpen, onVolume;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTiles();

    QList<QString> _order;
    QHash<QString, ScreenShareTile*> _tiles;
};

} // namespace belmiq
