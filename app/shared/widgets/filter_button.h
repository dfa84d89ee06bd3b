#pragma once

#include <QAbstractButton>

#include <optional>

namespace belmiq {

// A filter pill: the selected one filled with its label in bold, the others plain. A count
// above 0 follows the label. The owner keeps the selection and sets it; a click reports the tap.
class FilterButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kPadX = 12;
    static constexpr int kPadY = 6;
    static constexpr int kCountGap = 6;
    static constexpr int kCorner = 8;

    explicit FilterButton(const QString& label, QWidget* parent = nullptr);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    // None or 0 shows no count.
    void setCount(std::optional<int> count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QString countText() const;

    bool _selected = false;
    std::optional<int> _count;
};

} // namespace belmiq
