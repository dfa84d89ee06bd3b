#pragma once

#include "features/emojis/widgets/emoji_grid_view.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace belmiq {

// The picker's footer: the hovered emoji, its name and where it comes from (or a hint while
// nothing is hovered), and a lock while the server blocks other servers' emojis.
class EmojiPickerFooter : public QWidget {
    Q_OBJECT
public:
    explicit EmojiPickerFooter(QWidget* parent = nullptr);
    ~EmojiPickerFooter() override;

    void setHover(const std::optional<EmojiHoverInfo>& hover);
    const std::optional<EmojiHoverInfo>& hover() const { return _hover; }
    // The lock's tooltip; none hides the lock.
    void setBlockedText(const std::optional<QString>& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect lockRect() const;

    std::optional<EmojiHoverInfo> _hover;
    std::unique_ptr<CustomEmojiInline> _custom;
    std::optional<QString> _blockedText;
};

} // namespace belmiq
