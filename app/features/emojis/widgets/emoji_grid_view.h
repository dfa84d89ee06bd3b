#pragma once

#include "features/emojis/models/emoji_picker_section.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace belmiq {

class ClockAnimation;
class CustomEmojiInline;
class EmojiPickerState;

// What the picker's footer describes: the emoji under the pointer or the keyboard selection.
struct EmojiHoverInfo {
    std::optional<CustomEmoji> custom;
    std::optional<QString> unicode;
    QString name;
    QString source; // the label of the section it is shown in

    bool operator==(const EmojiHoverInfo& other) const {
        return custom == other.custom && unicode == other.unicode && name == other.name && source == other.source;
    }
};

// One cell of the shown sections.
struct EmojiCellIndex {
    qsizetype section = 0;
    qsizetype cell = 0;

    bool operator==(const EmojiCellIndex&) const = default;
};

// The picker's main list: per section a header and a grid of 9 square cells a row (or one
// line when the section is empty), or one centred line when nothing is shown. Only the rows in
// view are painted, and custom emoji images exist only for the cells in view. The pointer and
// the arrow keys move one selected cell; a click, Enter or Space activates it.
class EmojiGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kColumns = 9;

    EmojiGridView(const EmojiPickerState& state, QWidget* parent = nullptr);
    ~EmojiGridView() override;

    // `emptyText` is the line shown when there are no sections.
    void setSections(QList<EmojiPickerSection> sections, const QString& emptyText);
    const QList<EmojiPickerSection>& sections() const { return _sections; }

    const std::optional<EmojiCellIndex>& selectedCell() const { return _selected; }
    std::optional<QString> selectedCellKey() const;
    void selectCell(const std::optional<EmojiCellIndex>& cell);
    // The first cell of the first section that has one.
    std::optional<EmojiCellIndex> firstCell() const;
    // The cell's box in viewport coordinates, scrolled as it is now.
    QRect cellRect(const EmojiCellIndex& cell) const;
    // Scrolls the header of the section to the top (clamped to the list), over 260 ms.
    void scrollToSection(qsizetype section);
    // How many custom emoji images the view holds (those of the cells in view).
    qsizetype customImageCount() const { return _customImages.size(); }

signals:
    void hoverChanged(const std::optional<EmojiHoverInfo>& hover);
    void cellActivated(const EmojiCellIndex& cell);
    // Up from the first row: the search field takes the keys again.
    void leftAtTop();
    // Text typed while the list has the focus belongs to the search.
    void textTyped(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class RowType { header, cells, emptyLine };
    struct Row {
        RowType type;
        qsizetype section;
        qsizetype firstCell; // cells rows only
        int top;
        int height;
    };

    void layoutRows();
    int cellSide() const;
    qsizetype rowAt(int contentY) const;
    qsizetype rowOfCell(const EmojiCellIndex& cell) const;
    std::optional<EmojiCellIndex> cellAt(const QPoint& viewportPos) const;
    void moveSelection(int key);
    void ensureVisible(const EmojiCellIndex& cell);
    std::optional<EmojiHoverInfo> hoverInfoOf(const EmojiCellIndex& cell) const;

    void paintHeader(QPainter& painter, const Row& row, const QRect& box) const;
    void paintCell(QPainter& painter, const EmojiCellIndex& index, const QRect& box, QSet<QString>& shownImages);
    CustomEmojiInline* customImage(const QString& cellKey, const QString& id, const QString& name,
                                   const std::optional<QString>& serverId, bool animated);

    const EmojiPickerState& _state;
    QList<EmojiPickerSection> _sections;
    QString _emptyText;
    std::vector<Row> _rows;
    int _contentHeight = 0;
    std::optional<EmojiCellIndex> _selected;
    QHash<QString, CustomEmojiInline*> _customImages; // by cell key, for the cells in view
    ClockAnimation* _scrollRun;
    int _scrollFrom = 0;
    int _scrollTo = 0;
};

} // namespace belmiq
