#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace belmiq {

// The one grid in which a user picks a hat: a card per catalogue hat of `hatIds` (other ids are
// skipped), optionally a "No hat" card first, then the `extra` tiles. The grid keeps no choice
// of its own: it marks what the owner passes as selected and reports every tap.
class HatSelectGrid : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<QString> hatIds;
        std::optional<QString> selected;
        std::function<void(std::optional<QString>)> onSelect;
        bool showNone = false;
        double tileSize = 94;
        QHash<QString, QString> notes; // an extra tooltip line per hat
        QList<QWidget*> extra;         // reparented to the grid
        double aspect = 0.76;          // tile width to height
    };

    explicit HatSelectGrid(Options options, QWidget* parent = nullptr);

    // Marks another card; the tiles stay.
    void setSelected(const std::optional<QString>& hatId);
    std::optional<QString> selected() const { return _options.selected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kGap = 10;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Columns, tile width and tile height at a grid width.
    struct Flow {
        int columns;
        int tileWidth;
        int tileHeight;
    };
    Flow flowFor(int width) const;
    void placeTiles();

    Options _options;
    QList<QWidget*> _tiles;
};

} // namespace belmiq
