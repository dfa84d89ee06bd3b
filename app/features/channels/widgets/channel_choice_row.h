#pragma once

#include "features/channels/widgets/channel_icons.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace belmiq {

struct ChannelChoice {
    QString value; // reported when chosen
    ChannelIcon icon;
    QString label;
    QString description;
    bool beta = false; // carries a "beta" badge
};

// One choice: the icon above the label; a selected tile is tinted and framed in the primary colour.
class ChannelChoiceTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    ChannelChoiceTile(ChannelChoice choice, QWidget* parent = nullptr);
    const ChannelChoice& choice() const { return _choice; }
    QSize sizeHint() const override { return {100, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChannelChoice _choice;
    QVariantAnimation* _fade;
    qreal _selectedLevel = 0;
};

// Tiles sharing the width, with the selected choice's description below them.
class ChannelChoiceRow : public QWidget {
    Q_OBJECT
public:
    // `name` prefixes the tiles' object names: `<name>_<value>`.
    ChannelChoiceRow(const QString& name, const QList<ChannelChoice>& choices, QWidget* parent = nullptr);

    QString selected() const { return _selected; }
    void select(const QString& value);
    ChannelChoiceTile* tile(const QString& value) const;

signals:
    void changed(const QString& value);

private:
    QList<ChannelChoiceTile*> _tiles;
    QLabel* _description;
    QString _selected;
};

} // namespace belmiq
