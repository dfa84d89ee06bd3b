#pragma once

#include "features/chat/widgets/actions/message_action_bar.h"

#include <QFrame>
#include <QStringList>
#include <functional>
#include <optional>

namespace belmiq {

// The entries of the sheet a long press opens on a narrow window, top to bottom (the copy
// entry rides with reply, a held picture's two entries share the next row, the emoji rows come
// last).
enum class SheetEntry { reply, copy, copyImage, downloadImage, forward, edit, pinForMe, pin, report, remove };
QList<SheetEntry> messageSheetEntries(const MessageActionInputs& inputs);
// The bar's action a sheet entry stands for; none for the copy and picture entries, which only
// the sheet offers.
std::optional<MessageAction> messageActionOf(SheetEntry entry);

// A sheet over the bottom of the conversation with what can be done to one message, then the
// six quick reactions and, with the full picker, "all_emojis". Every entry closes it first, but
// copying a picture, which closes it once the picture is on the clipboard.
class MessageActionSheet : public QFrame {
    Q_OBJECT
public:
    static const QStringList& quickReactions();

    // What the entries of one message's sheet do: an action, the text "copy" puts on the
    // clipboard (none once the message is gone), a reaction (from the app's full picker too).
    struct Handlers {
        std::function<void(MessageAction action)> trigger;
        std::function<std::optional<QString>()> copyText;
        std::function<void(const QString& emoji)> react;
    };
    // Shows the sheet over `host`; `isDm` picks the picker's direct-message emoji.
    static MessageActionSheet* open(QWidget* host, const MessageActionInputs& inputs, bool isDm, Handlers handlers);

    MessageActionSheet(const MessageActionInputs& inputs, bool offersAllEmoji, QWidget* parent);
    const QList<SheetEntry>& entries() const { return _entries; }

signals:
    void chosen(belmiq::SheetEntry entry);
    void reactionChosen(const QString& emoji);
    void allEmojiRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QList<SheetEntry> _entries;
};

} // namespace belmiq
