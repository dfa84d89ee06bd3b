#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <utility>

class QDialog;
class QLayout;
class QPushButton;
class QScrollArea;
class QPainter;
class QToolButton;

namespace belmiq {

// The line icons of the table tools, drawn with QPainter in one colour: "die", "swords",
// "skip", "close", "shield", "globe", "eye", "eye_outline", "eye_off", "menu", "monster", "add",
// "group_add", "group_off", "up2", "down2", "dash", "person", "minus", "check", "flame", "sparkles".
void paintTabletopIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);
QIcon tabletopIconSet(const QString& name, const QColor& color, int size);
QLabel* tabletopIcon(const QString& name, int size, const QColor& color);
QToolButton* tabletopIconButton(const QString& objectName, const QString& icon, const QString& tooltip,
                                const QColor& color = QColor());

// A dialog's answers at its right: each button closes the dialog with its code.
QLayout* tabletopAnswerRow(QDialog* dialog, const QList<std::pair<QPushButton*, int>>& answers);
// A long description: wrapping, selectable text in a frameless scroll area.
QScrollArea* tabletopTextArea(const QString& objectName, const QString& text);
// A reference dialog's title: large bold parchment text.
QLabel* tabletopTitle(const QString& objectName, const QString& text);

// Deletes every item and widget of the layout.
void clearLayout(QLayout* layout);
// A small label with the gold border.
QString goldBadgeStyle(const QColor& text);
QString primaryButtonStyle();
QString outlinedButtonStyle(const QColor& color);

// A round avatar: the picture at the URL (made absolute on the community server) or, without
// one or when it fails, the first letter on dark red for an NPC and blue for anyone else.
class TabletopAvatar : public QWidget {
    Q_OBJECT
public:
    TabletopAvatar(QString name, const QString& avatarUrl, bool npc, int size, QWidget* parent = nullptr);
    QString initial() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    bool _npc;
    bool _hasUrl;
    QWidget* _image = nullptr;
};

// A pill that tells a tap from a long press (half a second, or the context menu's click).
class TabletopChip : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int _pressTimer = 0;
    bool _longFired = false;
};

} // namespace belmiq
