#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace belmiq {

// A server's tags as small rounded chips in the primary colour on a 15 % tint of it, wrapping
// onto as many lines as the width needs. Removable chips end in a cross that asks to remove
// their tag.
class TagChips : public QWidget {
    Q_OBJECT
public:
    explicit TagChips(bool removable, QWidget* parent = nullptr);

    void setTags(const QStringList& tags);
    const QStringList& tags() const { return _tags; }
    // Where the tag's cross is, in this widget; empty when not shown.
    QRectF removeSpot(const QString& tag) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void removeRequested(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Chip {
        QRectF box;
        QRectF cross;
    };
    QList<Chip> layoutFor(int width) const;

    bool _removable;
    QStringList _tags;
};

} // namespace belmiq
