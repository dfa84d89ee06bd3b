/*
 * Turns what the direct conversation and the encryption flows currently show into JSON that tests
 * can wait on and click by. Widgets are found by object name and count only while visible, so a
 * hidden banner or composer reads as absent. Message rows are not read as child widgets: their
 * pictures and cards are located by probing the renderer's hit test point by point, and their
 * texts come from what the list painted. A screen that is not shown yields JSON null rather than
 * an empty object, so callers check for an object before reading fields.
 */
#include "tests/features/direct_messages/e2e_driver/dm_screen_reader.h"

#include "features/chat/widgets/bubble/message_bubble.h"
#include "features/chat/widgets/composer/composer_attachment_chips.h"
#include "features/chat/widgets/message_list_view.h"
#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>

namespace belmiq::testing {

namespace {

// Searches all descendants and skips hidden matches, so a hidden widget does not mask a shown one
// of the same name. Qt's isVisible is also false when an ancestor is hidden.
template <typename T> T* visibleChild(QWidget& parent, const QString& name = {}) {
    for (T* child : parent.findChildren<T*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

bool isPicture(MessageListView& list, const ChatListRow& row, const QRect& content, QPoint point) {
    const std::optional<RowHit> hit = list.renderer().hitTest(row, content, point);
    return hit && hit->target == RowHit::Target::image;
}

// Where the row's picture answers a click: found on a coarse grid, then its edges one pixel
// at a time.
std::optional<QRect> pictureRect(MessageListView& list, const ChatListRow& row, const QRect& content) {
    constexpr int kStep = 8;
    // The scan covers at most the first 600 pixels of the row's width, and a picture narrower or
    // lower than the 8-pixel step can fall between the probed points.
    for (int y = content.top(); y < content.bottom(); y += kStep)
        for (int x = content.left(); x < std::min(content.right(), content.left() + 600); x += kStep) {
            const QPoint at(x, y);
            if (!isPicture(list, row, content, at))
                continue;
            int left = x, right = x, top = y, bottom = y;
            while (left > content.left() && isPicture(list, row, content, {left - 1, y}))
                --left;
            while (right < content.right() && isPicture(list, row, content, {right + 1, y}))
                ++right;
            // The vertical walk runs along the middle column rather than the column first hit,
            // which may lie close to the picture's side. Hits at 20 to 179 across give column 99.
            const int middle = (left + right) / 2;
            while (top > content.top() && isPicture(list, row, content, {middle, top - 1}))
                --top;
            while (bottom < content.bottom() && isPicture(list, row, content, {middle, bottom + 1}))
                ++bottom;
            // Both corners are inclusive, so left 20 and right 179 make a width of 160.
            return QRect(QPoint(left, top), QPoint(right, bottom));
        }
    return std::nullopt;
}

Json pictureOf(MessageListView& list, const ChatListRow& row, const QRect& content) {
    if (!row.message.hasAttachment())
        return nullptr;
    const std::optional<QRect> box = pictureRect(list, row, content);
    if (!box)
        return nullptr;
    const QImage painted = list.grab(*box).toImage();
    const qreal ratio = painted.devicePixelRatio();
    const auto colourAt = [&](double across) {
        // The box is in widget units but the grabbed image is in device pixels, hence the ratio: a
        // 160-wide box at ratio 2 samples its left quarter at pixel 80.
        const QPoint at(int(box->width() * across * ratio), int(box->height() / 2 * ratio));
        return painted.pixelColor(at).name();
    };
    return {{"x", box->x()},           {"y", box->y()},          {"width", box->width()},
            {"height", box->height()}, {"left", colourAt(0.25)}, {"right", colourAt(0.75)}};
}

// A point of each file or audio card of the row where it names itself (its own attachment's and those of the
// media-only messages grouped into it), which answers a click with the card's address, and the
// name the card gives.
Json cardsOf(MessageListView& list, const ChatListRow& row, const QRect& content) {
    QSet<QString> addresses;
    // The address is dereferenced only after hasAttachment() holds. Addresses go through
    // displayUrlOf so that they can be compared with the value a hit reports.
    if (row.message.hasAttachment())
        addresses.insert(MessageBubble::displayUrlOf(*row.message.attachmentUrl));
    for (const GroupedAttachment& grouped : row.groupedAttachments)
        addresses.insert(MessageBubble::displayUrlOf(grouped.url));
    Json cards = Json::array();
    QSet<QString> found;
    constexpr int kStep = 8;
    for (int y = content.top(); y < content.bottom(); y += kStep)
        for (int x = content.left(); x < std::min(content.right(), content.left() + 600); x += kStep) {
            const std::optional<RowHit> hit = list.renderer().hitTest(row, content, {x, y});
            // A card counts only where the hit carries both a known attachment address and a
            // tooltip, which is its name. The first such point per address is kept, so one card
            // spanning many grid points is listed once.
            if (!hit || hit->target != RowHit::Target::other || !addresses.contains(hit->value) ||
                hit->tooltip.isEmpty() || found.contains(hit->value))
                continue;
            found.insert(hit->value);
            cards.push_back({{"x", x}, {"y", y}, {"name", hit->tooltip.toStdString()}});
        }
    return cards;
}

} // namespace

Json readDmScreen(QWidget& window) {
    QWidget* view = visibleChild<QWidget>(window, QStringLiteral("dm_view"));
    auto* list = view ? visibleChild<MessageListView>(*view, QStringLiteral("dm_message_list")) : nullptr;
    if (!list)
        return nullptr;
    // Painted texts are collected once for the whole list, then shared out to the rows by where
    // each text starts.
    const QList<PaintedText> texts = paintedTexts(*list);
    Json rows = Json::array();
    for (const ChatListRow& row : list->rows().oldestFirst()) {
        const std::optional<QRect> content = list->contentRect(row.key);
        if (!content || !content->intersects(list->rect()))
            continue;
        Json read = Json::array();
        for (const PaintedText& text : texts)
            if (content->contains(text.origin.toPoint()))
                read.push_back(text.text);
        rows.push_back({{"key", row.key},
                        {"texts", read},
                        {"picture", pictureOf(*list, row, *content)},
                        {"cards", cardsOf(*list, row, *content)}});
    }
    Json strips = Json::array();
    // The middle part is required, so "dm_keychange_composer" matches while the real "dm_composer"
    // does not and is reported separately below.
    static const QRegularExpression stripName(QStringLiteral("^dm_.+_(banner|composer)$"));
    for (QWidget* child : view->findChildren<QWidget*>(stripName))
        if (child->isVisible())
            strips.push_back(child->objectName());
    auto* staged = visibleChild<ComposerAttachmentChips>(*view, QStringLiteral("composer_attachments"));
    // The previews under the messages: the closed gates of encrypted ones and the site cards shown.
    int closedGates = 0;
    for (QWidget* notice : list->findChildren<QWidget*>(QStringLiteral("link_preview_notice")))
        closedGates += notice->isVisible() ? 1 : 0;
    Json siteCards = Json::array();
    static const QRegularExpression siteCard(
        QStringLiteral("^(youtube|twitter|instagram|facebook|generic)_preview$"));
    for (QWidget* card : list->findChildren<QWidget*>(siteCard))
        if (card->isVisible())
            siteCards.push_back(card->objectName());
    return {{"rows", rows},
            {"closed_preview_gates", closedGates},
            {"site_cards", siteCards},
            {"strips", strips},
            {"composer", visibleChild<QWidget>(*view, QStringLiteral("dm_composer")) != nullptr},
            {"staged", staged ? staged->count() : 0},
            {"uploading", visibleChild<QWidget>(*view, QStringLiteral("composer_add_spinner")) != nullptr}};
}

Json readE2eeFlows(QWidget&) {
    QWidget* enrol = shownWidget(QStringLiteral("e2ee_enroll_flow"));
    QWidget* restore = shownWidget(QStringLiteral("e2ee_restore_flow"));
    if (!enrol && !restore)
        return nullptr;
    Json words = Json::array();
    Json confirm = Json::array();
    if (enrol) {
        static const QRegularExpression wordCell(QStringLiteral("^e2ee_phrase_word_\\d+$"));
        QList<QLabel*> cells = enrol->findChildren<QLabel*>(wordCell);
        // Sorts by the number that ends the name, since as text "word_10" would come before
        // "word_2" and the phrase would be read out of order.
        std::sort(cells.begin(), cells.end(), [](const QLabel* a, const QLabel* b) {
            return a->objectName().section(u'_', -1).toInt() < b->objectName().section(u'_', -1).toInt();
        });
        // Drops the number in front of each word: "3. river" becomes "river".
        for (const QLabel* cell : std::as_const(cells))
            if (cell->isVisible())
                words.push_back(cell->text().section(QStringLiteral(". "), 1));
        static const QRegularExpression field(QStringLiteral("^e2ee_confirm_word_\\d+$"));
        for (const QLineEdit* asked : enrol->findChildren<QLineEdit*>(field))
            if (asked->isVisible())
                confirm.push_back(asked->objectName().section(u'_', -1).toInt());
    }
    // The && yields a plain boolean and keeps a null restore flow from being dereferenced when
    // only the enrolment is open.
    return {{"words", words},
            {"confirm", confirm},
            {"restore", restore && visibleChild<QWidget>(*restore, QStringLiteral("e2ee_restore_phrase"))}};
}

} // namespace belmiq::testing
