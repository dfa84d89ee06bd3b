/*
 * Builds a header, two tabs and a stack that holds a single page at a time. The constructor starts
 * one load that fetches both lists; until both have arrived their optionals are empty and either
 * tab shows a busy ring. After that, switching tabs only picks the other stored list. Every change
 * of tab, data or palette goes through refreshBody(), which throws the page away and builds a new
 * one, so no card is ever updated in place.
 */
#include "features/chat/widgets/pinned_messages_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/text/message_time.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/chat_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// One half of the tab row: bold with an underline while selected.
class PinnedTab : public QWidget {
public:
    // `onTap` is called without a check, so it must hold a function. The tab doesn't select itself
    // on a click: the panel changes its own tab number and then calls setSelected() on both tabs.
    PinnedTab(QString text, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , _text(std::move(text))
        , _onTap(std::move(onTap)) {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    void setSelected(bool selected) {
        _selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = appFont(13);
        font.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        const QColor color = _selected ? AppColors::onSurface() : AppColors::textSecondary();
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, _text);
        if (_selected)
            painter.fillRect(QRect(0, height() - 2, width(), 2), color);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    QString _text;
    std::function<void()> _onTap;
    bool _selected = false;
};

// Takes the colour as a function, not a value, so that each palette change asks for the current
// one. Plain text format keeps QLabel from reading message content that looks like HTML as markup.
QLabel* pinnedLabel(const QString& text, int size, QColor (*color)(), QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size));
    followPalette(label, [label, color] {
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                 .arg(color().name(QColor::HexArgb)));
    });
    return label;
}

// At most three lines of `text` at the label's width, the last cut with an ellipsis.
QString threeLines(const QString& text, const QFont& font, int width) {
    // With 10 px per character and a width of 60, "one two three four" first fits 6 characters,
    // "one tw", and goes back to the space, giving "one"; the second line is "two", and the third
    // is "three four" cut with an ellipsis. Line breaks in the message count as spaces, and an
    // empty text gives an empty result.
    const QFontMetrics metrics(font);
    QStringList lines;
    QString rest = text;
    rest.replace(u'\n', u' ');
    while (!rest.isEmpty() && lines.size() < 3) {
        if (lines.size() == 2 || metrics.horizontalAdvance(rest) <= width) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        int cut = int(rest.size());
        // Stops at one character even if that is too wide, so each round uses up some text and the
        // loop ends.
        while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > width)
            --cut;
        // A word longer than the line has no space to go back to and is cut in the middle. A space
        // at position 0 doesn't count, as it would give an empty line.
        const int space = int(rest.left(cut).lastIndexOf(u' '));
        if (space > 0)
            cut = space;
        lines << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return lines.join(u'\n');
}

} // namespace

PinnedMessagesPanel::PinnedMessagesPanel(QString channelId, MessageService& service, QWidget* parent)
    : QWidget(parent)
    , _channelId(std::move(channelId))
    , _service(service) {
    setObjectName(QStringLiteral("pinned_") + _channelId);
    setFixedWidth(kWidth);
    // Its own ground, so it reads the same wherever the host puts it.
    setAttribute(Qt::WA_StyledBackground);
    // The selector uses the object name, which therefore has to be set before this runs; it also
    // keeps the background from spreading to the child widgets.
    followPalette(this, [this] {
        setStyleSheet(
            QStringLiteral(
                "#%1 { background: %2; }"
                "QToolButton#pin_jump { color: %3; background: transparent; border: none; padding: 4px 6px; }"
                "QToolButton#pin_jump:hover { color: %4; }")
                .arg(objectName(), AppColors::panelBackground().name(QColor::HexArgb),
                     AppColors::primary().name(QColor::HexArgb), AppColors::onSurface().name(QColor::HexArgb)));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 10, 8);
    auto* icon = new QLabel(header);
    followPalette(icon, [icon] { icon->setPixmap(chatIcon(ChatIcon::pin, AppColors::onSurface(), 20).pixmap(20, 20)); });
    headerRow->addWidget(icon);
    auto* title =
        pinnedLabel(l10n::tr(QStringLiteral("pinned_messages")), 16, &AppColors::onSurface, header);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    headerRow->addWidget(title, 1);
    // Tool buttons: the app's push-button look is for actions, not for these quiet controls.
    auto* close = new QToolButton(header);
    close->setText(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("pinned_close"));
    close->setAutoRaise(true);
    followPalette(close, [close] {
        close->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; background: transparent; font-size: 16px; }"
                           "QToolButton:hover { color: %2; }")
                .arg(AppColors::textSecondary().name(QColor::HexArgb),
                     AppColors::onSurface().name(QColor::HexArgb)));
    });
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setFixedSize(28, 28);
    connect(close, &QToolButton::clicked, this, &PinnedMessagesPanel::closeRequested);
    headerRow->addWidget(close);
    column->addWidget(header);
    auto* tabs = new QWidget(this);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    // The loop index is the tab's number everywhere: 0 for the server's pins, 1 for the user's
    // own. refreshTabs() relies on _tabs being filled in this order, and refreshBody() picks its
    // list by the same number.
    for (int i = 0; i < 2; ++i) {
        auto* tab = new PinnedTab(
            l10n::tr(i == 0 ? QStringLiteral("pinned_server") : QStringLiteral("pinned_mine")),
            [this, i] { setTab(i); }, tabs);
        tab->setObjectName(i == 0 ? QStringLiteral("pinned_tab_server") : QStringLiteral("pinned_tab_mine"));
        tabRow->addWidget(tab, 1);
        _tabs << tab;
    }
    column->addWidget(tabs);
    // refreshBody() uses the stack without a check, so it must exist before the palette hook and
    // the load below can reach it.
    _body = new QStackedWidget(this);
    column->addWidget(_body, 1);
    // Called directly because setTab(0) would return early, with _tab already 0, and leave neither
    // tab marked.
    refreshTabs();
    // The cards copy theme colours into their style sheets: a new palette builds them again.
    followPalette(_body, [this] { refreshBody(); });
    spawn(load(), this, QStringLiteral("loading pins"));
}

// The results stay in locals until both are here, then are stored together, so one tab is never
// ready before the other. Should either await throw, nothing is stored, the busy ring stays and
// loaded() is not emitted.
QCoro::Task<> PinnedMessagesPanel::load() {
    StillShown shown(this);
    // Both at once.
    auto channel = _service.getPinnedMessages(_channelId);
    auto mine = _service.getMyPinnedMessages(_channelId);
    QList<Message> server = co_await std::move(channel);
    QList<Message> own = co_await std::move(mine);
    // The panel may have gone away during the awaits; no member may be touched before this check.
    if (!shown)
        co_return;
    _serverPins = std::move(server);
    _myPins = std::move(own);
    refreshBody();
    emit loaded();
}

// A repeated or out-of-range number is ignored, so the page and its scroll position survive a
// click on the tab that is already selected.
void PinnedMessagesPanel::setTab(int tab) {
    if (tab == _tab || tab < 0 || tab > 1)
        return;
    _tab = tab;
    refreshTabs();
    refreshBody();
}

// The cast holds because the constructor puts nothing but PinnedTab objects into _tabs.
void PinnedMessagesPanel::refreshTabs() {
    for (int i = 0; i < _tabs.size(); ++i)
        static_cast<PinnedTab*>(_tabs[i])->setSelected(i == _tab);
}

void PinnedMessagesPanel::refreshBody() {
    while (_body->count() > 0) {
        // removeWidget() neither deletes the page nor changes its parent. deleteLater() leaves it
        // alive until control is back in the event loop, so a handler of one of its buttons can
        // still finish.
        QWidget* old = _body->widget(0);
        _body->removeWidget(old);
        old->deleteLater();
    }
    // An empty optional means the load isn't done, an empty list that there are no pins; the two
    // get different pages.
    const std::optional<QList<Message>>& pins = _tab == 0 ? _serverPins : _myPins;
    QWidget* page = nullptr;
    if (!pins) {
        page = new QWidget(_body);
        page->setObjectName(QStringLiteral("pinned_loading"));
        auto* centre = new QHBoxLayout(page);
        centre->addStretch(1);
        centre->addWidget(new BusyRing(28, 3, page));
        centre->addStretch(1);
    } else if (pins->isEmpty()) {
        auto* label = pinnedLabel(l10n::tr(QStringLiteral("no_pinned_messages")), 14,
                                  &AppColors::textSecondary, _body);
        label->setObjectName(QStringLiteral("no_pinned_messages"));
        label->setAlignment(Qt::AlignCenter);
        page = label;
    } else {
        auto* scroll = new QScrollArea(_body);
        scroll->setObjectName(QStringLiteral("pinned_list"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Transparent, so that the panel's own background shows behind the cards.
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QWidget#pinned_cards { background: transparent; border: none; }"));
        auto* content = new QWidget(scroll);
        content->setObjectName(QStringLiteral("pinned_cards"));
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(12, 12, 12, 12);
        list->setSpacing(8);
        for (const Message& message : *pins)
            list->addWidget(pinCard(message, content));
        // Takes up the spare height, so a few cards stay at the top instead of spreading out.
        list->addStretch(1);
        scroll->setWidget(content);
        page = scroll;
    }
    // The stack was emptied above, so this page becomes the current one by itself.
    _body->addWidget(page);
}

// A deleted message keeps its card and time, but shows a fixed italic notice in place of its
// content and gets no jump button.
QWidget* PinnedMessagesPanel::pinCard(const Message& message, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pin_") + message.id);
    // QLabel is a QFrame too: without the id in the selector, the border rule would also match the
    // labels inside the card.
    card->setStyleSheet(
        QStringLiteral("QFrame#pin_%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
            .arg(message.id, AppColors::divider().name(QColor::HexArgb),
                 AppColors::onSurfaceAlpha(0.02).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    const bool deleted = message.deletedAt.has_value();
    QLabel* text = nullptr;
    if (deleted) {
        text = pinnedLabel(l10n::tr(QStringLiteral("message_deleted")), 13, &AppColors::textTertiary, card);
        QFont italic = text->font();
        italic.setItalic(true);
        text->setFont(italic);
    } else {
        text = pinnedLabel(QString(), 13, &AppColors::onSurface, card);
        // The label has no width before layout, so it is worked out from the fixed panel: 340 less
        // the list's side margins (12 + 12), the card's (12 + 12) and 4 more leaves 288. A change
        // to those margins has to be made here too.
        text->setText(threeLines(message.content, text->font(), kWidth - 24 - 24 - 4));
    }
    text->setObjectName(QStringLiteral("pin_text"));
    column->addWidget(text);
    auto* footer = new QHBoxLayout;
    const QString time = message.createdAt.isEmpty() ? QString()
                                                     : formatMessageTime(
                                                           message.createdAt, Clock::instance().now(),
                                                           [](const QString& key) { return l10n::tr(key); },
                                                           QLocale(l10n::getDateLocale()));
    // Added even when the time is empty, because its stretch is what pushes the jump button to the
    // right edge.
    footer->addWidget(pinnedLabel(time, 11, &AppColors::textTertiary, card), 1);
    if (!deleted) {
        auto* jump = new QToolButton(card);
        jump->setText(QStringLiteral("➜ ") + l10n::tr(QStringLiteral("jump_to")));
        jump->setObjectName(QStringLiteral("pin_jump"));
        jump->setAutoRaise(true);
        jump->setCursor(Qt::PointingHandCursor);
        jump->setFont(appFont(12));
        // A message that carries no channel id is taken to be in the panel's channel. Both ids are
        // copied into the handler, since `message` is only a reference into the stored list.
        const QString channelId = message.channelId.isEmpty() ? _channelId : message.channelId;
        const QString messageId = message.id;
        connect(jump, &QToolButton::clicked, this,
                [this, channelId, messageId] { emit jumpRequested(channelId, messageId); });
        footer->addWidget(jump);
    }
    column->addLayout(footer);
    return card;
}

} // namespace belmiq
