/*
 * Turns the embeds of a message into a column of cards, skipping the empty ones. EmbedCard builds
 * its child widgets once, in its constructor, adding a part only when the embed has it, and keeps
 * just the bar colour and the maximum width for painting and sizing. Small helpers make the
 * author, field and footer rows, while the free functions decide how fields are grouped, how a
 * time reads and what colour the bar has. Colours are passed as functions or read inside
 * callbacks, so they can be looked up again when the palette changes.
 */
#include "features/chat/widgets/embeds/embed_list.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "shared/widgets/external_link_prompt.h"
#include "shared/widgets/formatted_text.h"
#include "shared/widgets/remote_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kBarWidth = 4;
constexpr int kBodyPadding = 12;
constexpr int kItemGap = 6;
constexpr int kFieldGap = 12;
constexpr int kCardCornerRadius = 4;

// A function and not a constant, because the answer depends on the theme in force when it is
// called.
QColor strongText() {
    return AppColors::isLight() ? QColor(0xFF1E1F22) : QColor(Qt::white);
}

QColor softText() {
    return AppColors::onSurfaceAlpha(0.7);
}

// Takes the function that yields the colour instead of a colour, so followTextColour has something
// to ask again after a palette change.
QLabel* textLabel(const QString& text, int size, QFont::Weight weight, QColor (*color)(), QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(size);
    font.setWeight(weight);
    label->setFont(font);
    followTextColour(label, color);
    return label;
}

void followSoftText(FormattedText* text) {
    followPalette(text, [text] { text->setTextColor(softText()); });
}

// A one-line label that cuts its text with an ellipsis at whatever width it is given.
class ElidedLabel : public QLabel {
public:
    // The base label starts without text, since the cut depends on a width not known yet;
    // resizeEvent fills it in. The ignored horizontal policy lets a layout make the label narrower
    // or wider than its text.
    ElidedLabel(QString text, QWidget* parent) : QLabel(parent), _full(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // A minimum width of zero lets a long name shrink instead of forcing the whole card wider.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // Measured from the full text. The text the label holds may be empty or already cut, and a
    // hint taken from it would keep the label short.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(_full) + 2, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Cuts from the full text each time, so a label that was narrowed gets its words back when
        // it widens. The cut is made only on a resize, so the font should be set before the label
        // is laid out.
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

// A title that opens its link once the user saw where it goes.
class TitleLink : public QLabel {
public:
    TitleLink(const QString& text, QString url, QWidget* parent) : QLabel(text, parent), _url(std::move(url)) {
        setObjectName(QStringLiteral("embed-title-link"));
        setCursor(Qt::PointingHandCursor);
        // Shows the host when one can be read from the link, otherwise the whole link.
        setToolTip(outsideLinkHost(_url).value_or(_url));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Releasing outside the title does nothing, so a press can be called off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            openAfterShowingHostLater(this, _url);
    }

private:
    QString _url;
};

QWidget* authorRow(const EmbedAuthor& author, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (author.iconUrl)
        line->addWidget(new RemotePicture(*author.iconUrl, {18, 18}, RemotePicture::Fit::circle, 0, row));
    auto* name = new ElidedLabel(author.name, row);
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    followTextColour(name, &AppColors::textSecondary);
    // The name ignores its own width hint, so the stretch is what gives it the space left beside
    // the icon.
    line->addWidget(name, 1);
    return row;
}

// Cells in a line have equal stretch and so share its width: three inline fields get about a third
// each, and a field alone gets the full line.
QWidget* fieldLines(const QList<EmbedField>& fields, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (const QList<EmbedField>& group : embedFieldLines(fields)) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kFieldGap);
        for (const EmbedField& field : group) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(2);
            auto* name = textLabel(field.name, 12, QFont::Bold, &strongText, box);
            name->setWordWrap(true);
            cell->addWidget(name);
            auto* value = new FormattedText(field.value, 13, box);
            followSoftText(value);
            value->setConfirmsOutsideLinks(true);
            cell->addWidget(value);
            // Neighbouring cells can differ in height; the stretch keeps name and value at the top
            // of the shorter one.
            cell->addStretch(1);
            line->addLayout(cell, 1);
        }
        lines->addLayout(line);
    }
    return box;
}

QWidget* footerRow(const MessageEmbed& embed, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (embed.footerIconUrl) {
        auto* icon = new RemotePicture(*embed.footerIconUrl, {14, 14}, RemotePicture::Fit::circle, 0, row);
        icon->setObjectName(QStringLiteral("embed-footer-icon"));
        line->addWidget(icon);
    }
    // Blank footer text counts as none, which also decides whether the time below gets a
    // separator.
    const bool hasText = embed.footerText && !embed.footerText->trimmed().isEmpty();
    if (hasText) {
        auto* text = new ElidedLabel(*embed.footerText, row);
        text->setFont(appFont(11));
        followTextColour(text, &AppColors::onSurfaceFaint);
        // Beside the stretch an ignored width would get nothing: the text takes what it needs
        // and is cut only when the card is narrower.
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        line->addWidget(text);
    }
    if (embed.timestamp) {
        const QString time = embedShortTime(*embed.timestamp, Clock::instance().now().toLocalTime());
        // The dot separates the time from the text before it: " · 14:05" after footer text, plain
        // "14:05" without.
        auto* stamp = textLabel(hasText ? QStringLiteral(" \u00B7 ") + time : time, 11, QFont::Normal,
                                &AppColors::onSurfaceFaint, row);
        stamp->setObjectName(QStringLiteral("embed-timestamp"));
        line->addWidget(stamp);
    }
    line->addStretch(1);
    return row;
}

// Text made only of whitespace counts as absent, so it does not leave an empty part and its gap in
// the card.
bool isShown(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

} // namespace

// Keeps the fields in their order. Inline a, b, c, d, then a full-width e, then inline f come out
// as [a, b, c], [d], [e], [f]. No fields give no lines.
QList<QList<EmbedField>> embedFieldLines(const QList<EmbedField>& fields) {
    QList<QList<EmbedField>> lines;
    QList<EmbedField> pending;
    // Skipping an empty group matters: two full-width fields in a row would otherwise have an
    // empty line between them.
    const auto flush = [&] {
        if (!pending.isEmpty())
            lines.append(pending);
        pending.clear();
    };
    for (const EmbedField& field : fields) {
        if (field.isInline) {
            // A full line is closed only when a fourth inline field turns up, so exactly three
            // fields do not leave an empty line behind.
            if (pending.size() == 3)
                flush();
            pending.append(field);
        } else {
            // The inline fields collected so far must go out first, or they would end up below
            // this field.
            flush();
            lines.append({field});
        }
    }
    // Puts out the last inline fields, which no later field has closed.
    flush();
    return lines;
}

QString embedShortTime(const QDateTime& time, const QDateTime& now) {
    // Compares the dates as the two values carry them and converts neither, so both should be in
    // the same time zone.
    if (time.date() == now.date())
        return time.toString(QStringLiteral("HH:mm"));
    return time.toString(QStringLiteral("yyyy-MM-dd"));
}

QColor embedBarColor(const std::optional<qint64>& color) {
    if (!color)
        return AppColors::primary();
    // Bits above the low 24 are dropped: 0x15865F2 gives 0x5865F2, and -1 gives white. A stored 0
    // is black; only a missing colour falls back to the accent.
    return QColor::fromRgb(QRgb(0xFF000000u | (quint32(*color) & 0xFFFFFFu)));
}

// The embed is read only while the card is being built; what is needed later is copied.
EmbedCard::EmbedCard(const MessageEmbed& embed, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , _barColour(embed.color)
    , _maxWidth(maxWidth) {
    setObjectName(QStringLiteral("embed_card"));
    setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(this);
    // The left margin is 4 + 12 = 16 px, so the content starts clear of the bar that paintEvent
    // draws there.
    column->setContentsMargins(kBarWidth + kBodyPadding, 10, kBodyPadding, 10);
    column->setSpacing(kItemGap);
    if (embed.author)
        column->addWidget(authorRow(*embed.author, this));
    if (isShown(embed.title)) {
        const bool linked = isShown(embed.url);
        // Two separate questions: "linked" decides the title's colour, "opens" whether it can be
        // clicked. The link is read only after "linked" has shown that it exists.
        const bool opens = linked && QUrl(*embed.url, QUrl::StrictMode).isValid() && outsideLinkHost(*embed.url);
        QLabel* title = opens ? new TitleLink(*embed.title, *embed.url, this) : new QLabel(*embed.title, this);
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        QFont font = appFont(15);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        // The bar colour is copied into the callback because it can run after the constructor's
        // embed reference is gone.
        followPalette(title, [title, linked, bar = embed.color] {
            const QColor color = linked ? AppColors::statusText(embedBarColor(bar)) : strongText();
            title->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
        });
        column->addWidget(title);
    }
    if (isShown(embed.description)) {
        auto* description = new FormattedText(*embed.description, 14, this);
        description->setObjectName(QStringLiteral("embed-description"));
        followSoftText(description);
        description->setConfirmsOutsideLinks(true);
        column->addWidget(description);
    }
    if (!embed.fields.isEmpty())
        column->addWidget(fieldLines(embed.fields, this));
    if (isShown(embed.thumbnailUrl))
        column->addWidget(new RemotePicture(*embed.thumbnailUrl, {72, 72}, RemotePicture::Fit::cover, 4, this));
    if (isShown(embed.imageUrl))
        column->addWidget(new RemotePicture(*embed.imageUrl, {400, 300}, RemotePicture::Fit::within, 4, this),
                          0, Qt::AlignLeft);
    // The icon is not part of this test: a footer with an icon but neither text nor time gets no
    // row.
    if (isShown(embed.footerText) || embed.timestamp)
        column->addWidget(footerRow(embed, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The card is never wider than its maximum, so the height is worked out for at most that width:
// with a maximum of 400, asking for 600 gives the height at 400.
int EmbedCard::heightForWidth(int width) const {
    return layout()->heightForWidth(std::min(width, _maxWidth));
}

QSize EmbedCard::sizeHint() const {
    const QSize hint = layout()->sizeHint();
    // The width comes out as the maximum whatever the layout hints: with a maximum of 400, hints
    // of 250 and 520 both give 400. The height is taken at that same width, so wrapped text is
    // counted in.
    return {std::min(_maxWidth, std::max(hint.width(), _maxWidth)), heightForWidth(_maxWidth)};
}

void EmbedCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCardCornerRadius, kCardCornerRadius);
    painter.fillPath(card, AppColors::panelBackground());
    // The bar is a plain rectangle; clipping it to the card's shape rounds its outer corners along
    // with the card's.
    painter.setClipPath(card);
    painter.fillRect(QRectF(0, 0, kBarWidth, height()), embedBarColor(_barColour));
}

// Uses the same test as the constructor below, so a false answer means the list would have no
// cards. An empty list gives false.
bool EmbedList::showsAnything(const QList<MessageEmbed>& embeds) {
    return std::any_of(embeds.cbegin(), embeds.cend(), [](const MessageEmbed& embed) { return !embed.isEmpty(); });
}

EmbedList::EmbedList(const QList<MessageEmbed>& embeds, int maxWidth, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("embed_list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    for (const MessageEmbed& embed : embeds)
        if (!embed.isEmpty())
            column->addWidget(new EmbedCard(embed, maxWidth, this), 0, Qt::AlignLeft);
}

} // namespace belmiq
