#pragma once

#include "features/emojis/models/emoji_picker_section.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace belmiq {

// The picker's left rail: one 32 px entry per section (its icon, another server's picture or
// initial), with thin dividers after the most-used entry, before the first locked section and
// before the first unicode one. Locked entries are dimmed and say why in their tooltip.
class EmojiPickerRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 54;

    // `lockedText` gives the tooltip of a locked entry from its label.
    explicit EmojiPickerRail(std::function<QString(const QString& label)> lockedText, QWidget* parent = nullptr);

    void setSections(const QList<EmojiPickerSection>& sections);
    // The entry's box, for tests and tooltips.
    QRect entryRect(qsizetype section) const;

    QSize sizeHint() const override;

signals:
    void sectionChosen(qsizetype section);
    void lockedChosen(const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    qsizetype entryAt(const QPoint& pos) const;
    void paintEntry(QPainter& painter, const EmojiPickerSection& section, const QRect& box);

    std::function<QString(const QString&)> _lockedText;
    QList<EmojiPickerSection> _sections;
    QList<QRect> _entries;
    QList<int> _dividers; // y of each divider's middle
    int _height = 0;
};

} // namespace belmiq
