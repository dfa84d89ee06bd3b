#pragma once

#include <QStackedWidget>

class QLabel;

namespace belmiq {

class RowListView;

// The list part of the bans, members and invites tabs: a centred busy ring while the list
// loads, the error's text when it failed, the tab's own empty view, else the painted rows.
class ModerationListArea : public QStackedWidget {
    Q_OBJECT
public:
    // `empty` is reparented to the area.
    ModerationListArea(const QString& name, QWidget* empty, QWidget* parent = nullptr);

    RowListView* list() const { return _list; }
    void showLoading();
    void showError(const QString& text);
    void showEmpty();
    void showList();

private:
    QWidget* _loading;
    QLabel* _error;
    QWidget* _empty;
    RowListView* _list;
};

// The translation of a key the moderation tabs show.
QString moderationText(const char* key);

// A centred text in the secondary colour, `pixelSize` high, with an optional icon above.
QWidget* moderationEmptyText(const QString& name, const QString& text, int pixelSize);

// Painting the rows' end buttons: a text button and an icon's hover disc.
void paintRowTextButton(QPainter& painter, const QRect& box, const QString& text, const QColor& color,
                        bool hovered);
void paintRowHoverDisc(QPainter& painter, const QRect& box, bool hovered);
// The three vertical dots of a "more" menu, centred in `box`.
void paintMoreDots(QPainter& painter, const QRectF& box, const QColor& color);

} // namespace belmiq
