#include "tests/features/chat/e2e_driver/chat_screen_reader.h"

#include "core/theme/app_fonts.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/message_row_renderer.h"
#include "features/chat/widgets/search_results_panel.h"
#include "shared/widgets/row_list_view.h"
#include "tests/support/painted_text.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace belmiq::testing {

namespace {

// Texts on the author line stand this close to the name's baseline; the body's first line is
// further down.
constexpr qreal kAuthorLineSpread = 8;

Json textsOf(QWidget* widget) {
    Json texts = Json::array();
    if (widget && widget->isVisible())
        for (const PaintedText& text : paintedTexts(*widget))
            texts.push_back(text.text);
    return texts;
}

QString joined(const Json& texts) {
    QString all;
    for (const Json& text : texts)
        all += jsonToQString(text);
    return all;
}

// Where the pointer would find what a text item draws: just inside its first glyph.
QPoint insideGlyphs(const PaintedText& text) {
    return (text.origin + QPointF(2, -3)).toPoint();
}

// The labels the bot components under a message paint, standing in its row.
Json buttonsIn(MessageListView& list, const QRect& row) {
    Json labels = Json::array();
    for (QWidget* rows : list.findChildren<QWidget*>(QStringLiteral("component_rows")))
        if (rows->isVisible() && row.intersects(QRect(rows->mapTo(&list, QPoint()), rows->size())))
            for (const PaintedText& text : paintedTexts(*rows))
                labels.push_back(text.text);
    return labels;
}

// One message row as it reads: its texts sorted by what the pointer finds under them.
Json readMessage(MessageListView& list, const ChatListRow& row, const QRect& box,
                 const PaintedContent& painted, QString& author) {
    MessageRowRenderer& renderer = list.renderer();
    struct Found {
        PaintedText text;
        std::optional<RowHit> hit;
    };
    QList<Found> found;
    std::optional<qreal> authorLine;
    for (const PaintedText& text : painted.texts) {
        if (!box.contains(text.origin.toPoint()))
            continue;
        found.append({text, renderer.hitTest(row, box, insideGlyphs(text))});
    }
    // The avatar's initial answers as the author too; the name stands right of it.
    std::optional<qreal> nameLeft;
    for (const auto& [text, hit] : found)
        if (hit && hit->target == RowHit::Target::author && (!nameLeft || text.origin.x() > *nameLeft)) {
            author = text.text;
            authorLine = text.origin.y();
            nameLeft = text.origin.x();
        }
    QString body;
    Json hidden = Json::array();
    Json hiddenAt;
    bool edited = false;
    Json quote = Json::array();
    Json reactions = Json::object();
    Json attachments = Json::array();
    Json authorLineTexts = Json::array();
    for (const auto& [text, hit] : found) {
        const RowHit::Target target = hit ? hit->target : RowHit::Target::other;
        if (target == RowHit::Target::editedMark)
            edited = true;
        else if (target == RowHit::Target::replyQuote)
            quote.push_back(text.text);
        else if (target == RowHit::Target::reaction)
            reactions[hit->value.toStdString()] = text.text.toInt();
        else if (hit && target == RowHit::Target::other && !hit->value.isEmpty()) {
            // A file card: its title names the file it downloads; its type line says no more.
            if (hit->tooltip == text.text)
                attachments.push_back({{"kind", "file"}, {"url", hit->value}, {"name", text.text}});
        } else if (hit && target == RowHit::Target::other && hit->cursor == Qt::PointingHandCursor &&
                   hit->tooltip.isEmpty()) {
            // A spoiler's cover: the text under it is not read until a click lifts it.
            if (hiddenAt.is_null())
                hiddenAt = Json::array({insideGlyphs(text).x(), insideGlyphs(text).y()});
            hidden.push_back(text.text);
        } else if (target != RowHit::Target::author &&
                   (!authorLine || std::abs(text.origin.y() - *authorLine) > kAuthorLineSpread))
            body += text.text;
        else if (target != RowHit::Target::author)
            authorLineTexts.push_back(text.text); // badges, the clan tag, the time
    }
    // The author's hat and weapon are pictures too; the pointer on one names it. The author's
    // own picture is the one that names nothing.
    Json cosmetics = Json::array();
    bool authorPicture = false;
    std::size_t authorPictureKey = 0;
    for (const PaintedImage& image : painted.images) {
        const QPoint centre = image.box.center().toPoint();
        if (!box.contains(centre))
            continue;
        const std::optional<RowHit> hit = renderer.hitTest(row, box, centre);
        if (hit && hit->target == RowHit::Target::image)
            attachments.push_back({{"kind", "image"}, {"url", hit->value}, {"name", ""}});
        else if (hit && hit->target == RowHit::Target::author && !hit->tooltip.isEmpty() &&
                 std::find(cosmetics.begin(), cosmetics.end(), Json(hit->tooltip)) == cosmetics.end())
            cosmetics.push_back(hit->tooltip);
        else if (hit && hit->target == RowHit::Target::author && hit->tooltip.isEmpty()) {
            authorPicture = true;
            authorPictureKey = image.pixelsKey;
        }
    }
    return {{"key", row.key},
            {"author", author},
            {"author_line", authorLineTexts},
            {"text", body},
            {"hidden", hidden},
            {"hidden_at", hiddenAt},
            {"edited", edited},
            {"quote", quote.empty() ? Json()
                                    : Json{{"author", quote[0]},
                                           {"text", joined(Json(quote.begin() + 1, quote.end()))}}},
            {"reactions", reactions},
            {"attachments", attachments},
            {"cosmetics", cosmetics},
            {"author_picture", authorPicture},
            // Changes with each frame the author's picture shows.
            {"author_picture_key", authorPictureKey},
            {"buttons", buttonsIn(list, box)}};
}

Json readMessages(MessageListView& list) {
    const PaintedContent painted = paintedContent(list, false);
    Json messages = Json::array();
    QString author;
    for (const ChatListRow& row : list.rows().oldestFirst()) {
        if (row.kind != ChatListRow::Kind::bubble)
            continue;
        const std::optional<QRect> box = list.contentRect(row.key);
        if (box && box->intersects(list.rect()))
            messages.push_back(readMessage(list, row, *box, painted, author));
    }
    return messages;
}

// Where something is drawn over a picture of one colour: the bounds of the pixels that differ
// from the colour at its bottom middle, as fractions of its width and height; null when nothing
// is. The picture's rounded corners (8 px) are left out.
Json drawnOver(const QImage& picture) {
    constexpr int kCorner = 8;
    const QColor ground = picture.pixelColor(picture.width() / 2, picture.height() - kCorner);
    QRect drawn;
    for (int y = kCorner; y < picture.height() - kCorner; ++y)
        for (int x = kCorner; x < picture.width() - kCorner; ++x) {
            const QColor at = picture.pixelColor(x, y);
            if (std::abs(at.red() - ground.red()) + std::abs(at.green() - ground.green()) +
                    std::abs(at.blue() - ground.blue()) >
                90)
                drawn |= QRect(x, y, 1, 1);
        }
    if (drawn.isEmpty())
        return nullptr;
    const double w = picture.width();
    const double h = picture.height();
    return {{"left", drawn.left() / w},
            {"top", drawn.top() / h},
            {"right", (drawn.right() + 1) / w},
            {"bottom", (drawn.bottom() + 1) / h}};
}

// A welcome row as it reads: the name the row writes on its picture with where its pixels lie
// there, the text under the picture, the tip button's texts and where a click presses it, and
// who tipped (with the hat each wears in the row), as the pointer finds them.
Json readWelcome(MessageListView& list, const ChatListRow& row, const QRect& box,
                 const PaintedContent& painted) {
    MessageRowRenderer& renderer = list.renderer();
    std::optional<QRectF> image;
    Json tipperIds = Json::array();
    const auto noteTipper = [&](const std::optional<RowHit>& hit) {
        if (hit && hit->target == RowHit::Target::other && !hit->value.isEmpty() &&
            std::find(tipperIds.begin(), tipperIds.end(), Json(hit->value)) == tipperIds.end())
            tipperIds.push_back(hit->value);
    };
    for (const PaintedImage& picture : painted.images) {
        const QPoint centre = picture.box.center().toPoint();
        if (!box.contains(centre))
            continue;
        const std::optional<RowHit> hit = renderer.hitTest(row, box, centre);
        // The name's layer is a picture too, drawn over the welcome's larger one.
        if (hit && hit->target == RowHit::Target::image &&
            (!image || picture.box.width() * picture.box.height() > image->width() * image->height()))
            image = picture.box;
        noteTipper(hit);
    }
    // The name is painted as a picture of its own: it shows as the pixels it changes.
    Json name;
    if (image && row.welcomeName)
        if (Json at = drawnOver(list.grab(image->toAlignedRect()).toImage()); !at.is_null()) {
            at["text"] = *row.welcomeName;
            name = at;
        }
    QString text;
    Json tipButton = Json::array();
    Json tipAt;
    QString time;
    for (const PaintedText& item : painted.texts) {
        if (!box.contains(item.origin.toPoint()))
            continue;
        const QPoint at = insideGlyphs(item);
        const std::optional<RowHit> hit = renderer.hitTest(row, box, at);
        const RowHit::Target target = hit ? hit->target : RowHit::Target::other;
        if (target == RowHit::Target::tip) {
            tipButton.push_back(item.text);
            tipAt = Json::array({at.x(), at.y()});
        } else if (hit && target == RowHit::Target::other) {
            noteTipper(hit);
        } else if (item.text == row.timeLabel) {
            time = item.text;
        } else if (target != RowHit::Target::reaction && target != RowHit::Target::image) {
            text += item.text;
        }
    }
    Json tippers = Json::array();
    for (const Json& id : tipperIds)
        for (const WelcomeTipper& tipper :
             row.welcomeTips ? row.welcomeTips->tippers : QList<WelcomeTipper>())
            if (tipper.userId == jsonToQString(id))
                tippers.push_back({{"user_id", id}, {"hat", tipper.hatId ? Json(*tipper.hatId) : Json()}});
    return {{"key", row.key}, {"image", image.has_value()}, {"name_on_image", name}, {"text", text},
            {"time", time},   {"tip_button", tipButton},    {"tip_at", tipAt},       {"tippers", tippers}};
}

// What a hat-tip line says, without its avatar (whose initial is a text too).
QString tipLineText(MessageListView& list, const ChatListRow& row, const QRect& box,
                    const PaintedContent& painted) {
    QString line;
    for (const PaintedText& item : painted.texts)
        if (box.contains(item.origin.toPoint()) && !list.renderer().hitTest(row, box, insideGlyphs(item)))
            line += item.text;
    return line;
}

// The welcome rows and the hat-tip lines on screen.
std::pair<Json, Json> readWelcomesAndTips(MessageListView& list) {
    const PaintedContent painted = paintedContent(list, false);
    Json welcomes = Json::array();
    Json tips = Json::array();
    for (const ChatListRow& row : list.rows().oldestFirst()) {
        if (row.kind != ChatListRow::Kind::welcome && row.kind != ChatListRow::Kind::tip)
            continue;
        const std::optional<QRect> box = list.contentRect(row.key);
        if (!box || !box->intersects(list.rect()))
            continue;
        if (row.kind == ChatListRow::Kind::welcome)
            welcomes.push_back(readWelcome(list, row, *box, painted));
        else
            tips.push_back(tipLineText(list, row, *box, painted));
    }
    return {welcomes, tips};
}

Json readStrip(QWidget& view) {
    QWidget* strip = shownChild<QWidget>(view, QStringLiteral("command_answer_strip"));
    if (!strip)
        return nullptr;
    return {{"answer", joined(textsOf(shownChild<QWidget>(*strip, QStringLiteral("ephemeral-body"))))},
            {"texts", textsOf(strip)}};
}

Json readHoverBar(MessageListView& list) {
    Json labels = Json::array();
    if (QWidget* bar = shownChild<QWidget>(list, QStringLiteral("message_action_bar")))
        for (QAbstractButton* action : bar->findChildren<QAbstractButton*>())
            if (action->isVisible())
                labels.push_back(action->toolTip());
    return labels;
}

// The list the composer offers above itself while a command or a mention is typed.
Json readSuggestions(QWidget& window) {
    for (const char* name : {"slash_command_overlay", "mention_overlay"})
        if (QWidget* offered = shownChild<QWidget>(window, QString::fromLatin1(name)))
            return textsOf(offered);
    return Json::array();
}

// Whether the search panel paints a text as a hit of the query: the mark's fill stands behind it,
// at the top of its line where no glyph reaches, unlike the row's ground beside it.
bool paintedAsMark(const QImage& shot, const PaintedText& text, const QRect& row) {
    const int top = int(std::round(text.origin.y() - QFontMetricsF(appFont(13)).ascent() + 1));
    // Right of the text's reach and inside a hovered row's tint.
    const QColor ground = shot.pixelColor(row.right() - 9, top);
    int marked = 0;
    for (const qreal x :
         {text.origin.x() + 1, text.origin.x() + text.width / 2, text.origin.x() + text.width - 1})
        if (shot.pixelColor(int(x), top) != ground)
            ++marked;
    return marked >= 2;
}

Json readSearchHit(const ListRow& row, const PaintedContent& painted, const QRect& box, const QImage& shot) {
    const QString& key = row.key;
    const QList<PaintedText>& texts = painted.texts;
    // Right of the avatar's column: the name line (author and time), then the content.
    const qreal column = box.left() + 12 + 32 + 5;
    std::optional<qreal> nameLine;
    for (const PaintedText& text : texts)
        if (box.contains(text.origin.toPoint()) && text.origin.x() >= column &&
            (!nameLine || text.origin.y() < *nameLine))
            nameLine = text.origin.y();
    QString author;
    QString time;
    QString content;
    Json marked = Json::array();
    // The names the pointer finds on the author's hat and weapon.
    const Json cosmetics = pictureTooltips(row, box, painted);
    if (!nameLine)
        return {{"key", key},      {"author", author}, {"time", time},
                {"text", content}, {"marked", marked}, {"cosmetics", cosmetics}};
    for (const PaintedText& text : texts) {
        if (!box.contains(text.origin.toPoint()) || text.origin.x() < column)
            continue;
        if (std::abs(text.origin.y() - *nameLine) < 3) {
            (author.isEmpty() ? author : time) = text.text;
            continue;
        }
        content += text.text;
        if (paintedAsMark(shot, text, box))
            marked.push_back(text.text);
    }
    return {{"key", key},      {"author", author}, {"time", time},
            {"text", content}, {"marked", marked}, {"cosmetics", cosmetics}};
}

} // namespace

Json readSearchPanel(QWidget& window) {
    auto* panel = shownChild<SearchResultsPanel>(window, QStringLiteral("search_results_panel"));
    if (!panel)
        return nullptr;
    const auto* status = shownChild<QLabel>(*panel, QStringLiteral("search_status"));
    RowListView& list = *panel->resultList();
    QString shown = QStringLiteral("searching");
    if (shownChild<QWidget>(*panel, QStringLiteral("search_not_searched")))
        shown = QStringLiteral("not_searched");
    else if (shownChild<QWidget>(*panel, QStringLiteral("search_no_results")))
        shown = QStringLiteral("no_results");
    else if (list.isVisible())
        shown = QStringLiteral("results");
    Json groups = Json::array();
    Json hits = Json::array();
    if (list.isVisible()) {
        const PaintedContent painted = paintedContent(*list.viewport());
        const QList<PaintedText>& texts = painted.texts;
        const QImage shot = list.viewport()->grab().toImage();
        for (const ListRow& row : list.rows()) {
            const QString& key = row.key;
            const QRect box = list.rowRect(key);
            if (!box.intersects(list.viewport()->rect()) || key.startsWith(u"divider_"))
                continue;
            if (key.startsWith(u"group_")) {
                const Json read = textsWithin(texts, box);
                // The count stands at the end of the line, painted first.
                groups.push_back({{"key", key.mid(6)},
                                  {"label", read.size() > 1 ? read[1] : Json("")},
                                  {"count", read.empty() ? Json("") : read[0]}});
            } else {
                hits.push_back(readSearchHit(row, painted, box, shot));
            }
        }
    }
    return {{"query", panel->field()->text()},
            {"status", status ? status->text() : QString()},
            {"shown", shown},
            {"groups", groups},
            {"hits", hits}};
}

Json readChatScreen(QWidget& window) {
    // While one channel's chat fades out the next one's is already there, after it.
    ChatView* view = nullptr;
    for (ChatView* shown : window.findChildren<ChatView*>(QStringLiteral("chat_view")))
        if (shown->isVisible())
            view = shown;
    if (!view)
        return nullptr;
    MessageListView& list = view->list();
    const auto* notice = shownChild<QLabel>(*view, QStringLiteral("composer_notice_text"));
    const auto [welcomes, hatTips] =
        list.isVisible() ? readWelcomesAndTips(list) : std::pair(Json::array(), Json::array());
    return {{"channel", view->channelId()},
            {"messages", list.isVisible() ? readMessages(list) : Json::array()},
            {"welcomes", welcomes},
            {"hat_tips", hatTips},
            {"empty", shownChild<QWidget>(*view, QStringLiteral("empty_channel_placeholder")) != nullptr},
            {"typing", joined(textsOf(shownChild<QWidget>(*view, QStringLiteral("typing_indicator"))))},
            {"notice", notice ? notice->text() : QString()},
            {"strip", readStrip(*view)},
            {"timed_out", shownChild<QWidget>(*view, QStringLiteral("timeout_banner")) != nullptr},
            {"replying", joined(textsOf(shownChild<QWidget>(*view, QStringLiteral("composer_reply_bar"))))},
            {"attachments", textsOf(shownChild<QWidget>(*view, QStringLiteral("composer_attachments")))},
            {"uploading", shownChild<QWidget>(*view, QStringLiteral("composer_send_spinner")) != nullptr},
            {"hover_bar", readHoverBar(list)},
            {"suggestions", readSuggestions(window)}};
}

} // namespace belmiq::testing
