#pragma once

#include <QList>
#include <QWidget>

namespace belmiq {

// The band over the composer box while dice roll: a die, "rolling_dice" and the faces (the first
// six, then "+" and how many more). The pointer passes through it to the box underneath.
class ComposerRollBand : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownFaces = 6;

    explicit ComposerRollBand(QWidget* parent);
    void setFaces(QList<qint64> faces);
    const QList<qint64>& faces() const { return _faces; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<qint64> _faces;
};

} // namespace belmiq
