/*
 * Draws one bot of the catalogue as a card, and a grey placeholder with the same frame. The
 * constructor reads the listing's JSON once and lays out the header, description and an optional
 * row of chips. The owner then calls setCardWidth when the width or grid mode changes and
 * setInstalling around an installation. Clicks go out through the callbacks in Actions, and the
 * card itself changes nothing in the listing. Both widgets paint their frame with the same helper
 * and share the margin constant.
 */
#include "features/servers/widgets/bot_card.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "features/servers/models/bot_catalogue_layout.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "features/servers/widgets/server_glyphs.h"
#include "shared/widgets/bot_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/server_tint.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QToolButton>

namespace belmiq {

namespace {

constexpr int kBotCardMargin = 14;

// Takes the direction from the text itself rather than from the interface, so a Hebrew name reads
// from the right even in an English window.
Qt::LayoutDirection botTextDirection(const QString& text) {
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QWidget* botMetaChip(const QString& mark, const QString& label) {
    auto* chip = new QLabel(mark + QStringLiteral("  ") + label);
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(appFont(11.5));
    // The colours are read inside the callback, so running it again picks up the current ones.
    followPalette(chip, [chip] {
        QColor fill = AppColors::onSurface();
        fill.setAlphaF(0.06);
        chip->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                .arg(AppColors::textSecondary().name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    });
    return chip;
}

// The card's rounded box with its divider-coloured border; answers the box.
QRectF paintBotCardFrame(QPainter& painter, const QRect& area) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the edges to pixel centres so the border, one pixel wide, stays crisp and inside the
    // widget. An area of 400 by 160 gives a box of 399 by 159.
    const QRectF box = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(box, 16, 16);
    return box;
}

} // namespace

BotCard::BotCard(Json bot, Actions actions, QWidget* parent)
    : QWidget(parent)
    , _bot(std::move(bot))
    , _actions(std::move(actions)) {
    const QString id = bot_listing::id(_bot);
    setObjectName(QStringLiteral("bot_row_") + id);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const QString name = bot_listing::shownName(_bot);
    setAccessibleName(name);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(kBotCardMargin, kBotCardMargin, kBotCardMargin, kBotCardMargin);
    _column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The tint comes from the id, so bots sharing a name can still differ; a listing without an id
    // falls back to its name.
    const ServerTint tint = ServerTint::of(id.isEmpty() ? name : id);
    BotAvatarLook look{44, 12, true, std::make_pair(tint.avatarBackground(), tint.avatarForeground())};
    header->addWidget(new BotAvatar(bot_listing::text(_bot, "icon_url"), look));
    QLabel* title = botLineLabel(name, 16, &AppColors::onSurface, true);
    title->setObjectName(QStringLiteral("bot_card_name"));
    title->setLayoutDirection(botTextDirection(name));
    // Leading follows the label's layout direction, so a name written from right to left is
    // aligned to the right.
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    header->addWidget(title, 1);
    _add = new QPushButton;
    _add->setObjectName(QStringLiteral("bot_add_") + id);
    _add->setCursor(Qt::PointingHandCursor);
    _add->setFixedHeight(32);
    followPalette(_add, [add = _add] {
        // Only the first and last stops reach the style sheet, so stops between them do not show.
        // A gradient without stops falls back to the primary colour at both ends.
        const QGradientStops stops = AppDecorations::primaryButtonGradient().stops();
        add->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-size: 12px; font-weight: bold; border: none;"
                           " border-radius: 12px; padding: 0 14px 0 10px;"
                           " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
                .arg(AppColors::onFill(AppColors::primary()).name(),
                     stops.isEmpty() ? AppColors::primary().name() : stops.first().second.name(),
                     stops.isEmpty() ? AppColors::primary().name() : stops.last().second.name()));
    });
    connect(_add, &QPushButton::clicked, this, [this] {
        if (_actions.add)
            _actions.add();
    });
    header->addWidget(_add);
    _spinner = new BusyRing(32);
    _spinner->hide();
    header->addWidget(_spinner);
    _column->addLayout(header);

    _column->addSpacing(10);
    const QString description = bot_listing::text(_bot, "description").trimmed();
    QLabel* about = description.isEmpty() ? botLabel(l10n::tr(QStringLiteral("bot_card_no_description")), 13,
                                                     &AppColors::textTertiary)
                                          : botLabel(description, 13, &AppColors::textSecondary);
    about->setObjectName(QStringLiteral("bot_card_description"));
    about->setWordWrap(true);
    if (!description.isEmpty())
        about->setLayoutDirection(botTextDirection(description));
    // Three lines at most: the label is cut to their height.
    about->setMaximumHeight(3 * QFontMetrics(about->font()).lineSpacing() + 2);
    about->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    _column->addWidget(about);

    const qint64 commands = bot_listing::integer(_bot, "command_count");
    const qint64 communities = bot_listing::integer(_bot, "server_count");
    // The row exists only if it would hold something. Zero commands, 3 communities and no staff
    // callback give a single chip; with neither count above zero and no callback, _gridGap stays
    // null as well.
    if (commands > 0 || communities > 0 || _actions.staff) {
        _gridGap = new QWidget;
        // The expanding spacer takes the spare height of a card stretched in a grid, which pushes
        // the chips to the bottom.
        _gridGap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        _gridGap->hide();
        _column->addWidget(_gridGap, 1);
        _column->addSpacing(12);
        auto* meta = new QWidget;
        auto* chips = new WrapLayout(6, 0, meta);
        if (commands > 0)
            chips->addWidget(botMetaChip(
                QStringLiteral(">_"), l10n::trArgs(QStringLiteral("bot_card_commands"),
                                                   {{QStringLiteral("count"), QString::number(commands)}})));
        if (communities > 0)
            chips->addWidget(
                botMetaChip(QStringLiteral("\u25CF"),
                            l10n::trArgs(QStringLiteral("bot_card_communities"),
                                         {{QStringLiteral("count"), QString::number(communities)}})));
        if (_actions.staff) {
            auto* staff = new QToolButton;
            staff->setObjectName(QStringLiteral("staff_bot_listing_button"));
            staff->setToolTip(l10n::tr(QStringLiteral("staff_bot_listing_tooltip")));
            staff->setIcon(serverGlyphIcon(ServerGlyph::shield, AppColors::textSecondary(), 16));
            staff->setMinimumSize(28, 28);
            staff->setAutoRaise(true);
            staff->setCursor(Qt::PointingHandCursor);
            // Called without a check because the button is made only when the staff callback is
            // set.
            connect(staff, &QToolButton::clicked, this, [this] { _actions.staff(); });
            chips->addWidget(staff);
        }
        _column->addWidget(meta);
    }
    // Gives the button its text and accessible name before the owner has reported a real width.
    setCardWidth(400, false);
}

// Fits the add button to the card. The widths of the translated labels are measured here, and
// addButtonShape picks a label key from them and the card's width; an empty key leaves only the
// plus sign.
void BotCard::setCardWidth(double width, bool inGrid) {
    if (_gridGap)
        _gridGap->setVisible(inGrid);
    // Bold at size 12, in step with the font in the button's style sheet. If only one of them
    // changed, the measured widths would no longer fit the drawn text.
    const QFont font = [] {
        QFont bold = appFont(12);
        bold.setBold(true);
        return bold;
    }();
    const QFontMetricsF metrics(font);
    const bot_catalogue::AddButtonShape shape = bot_catalogue::addButtonShape(
        width, [&metrics](const QString& key) { return metrics.horizontalAdvance(l10n::tr(key)); });
    _add->setText(shape.labelKey.isEmpty() ? QStringLiteral("+")
                                           : QStringLiteral("+ ") + l10n::tr(shape.labelKey));
    _add->setToolTip(shape.tooltip ? l10n::tr(QStringLiteral("add_bot_to_server")) : QString());
    // Set whatever the label is, since the visible text may be a bare plus sign that tells a
    // screen reader nothing.
    _add->setAccessibleName(l10n::tr(QStringLiteral("add_bot_to_server")));
}

// The button is hidden rather than disabled, so it cannot be clicked again while the ring stands
// in its place.
void BotCard::setInstalling(bool installing) {
    _add->setVisible(!installing);
    _spinner->setVisible(installing);
}

// The height depends on the width because the description and the chips wrap; the layout's total
// includes the card's margins.
int BotCard::heightForWidth(int width) const {
    return _column->totalHeightForWidth(width);
}

void BotCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF box = paintBotCardFrame(painter, rect());
    if (_hovered) {
        QColor wash = AppColors::primary();
        wash.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(box, 16, 16);
    }
}

// Opens on release, and only inside the card, so dragging off it before letting go cancels the
// click. The add and staff buttons take their own mouse events, so using them does not open the
// card too.
void BotCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.open)
        _actions.open();
}

void BotCard::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void BotCard::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

BotCardSkeleton::BotCardSkeleton(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bot_card_skeleton"));
}

// The blocks stand where the card has its avatar, name, button and description. The name starts at
// 14 + 56 = 70, which is the avatar's 44 plus the header's spacing of 12. The name at y 29 and the
// button at y 20 both have their middle at 36, like the avatar.
void BotCardSkeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBotCardFrame(painter, rect());
    QColor grey = AppColors::onSurface();
    grey.setAlphaF(0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    const double inner = width() - 2 * kBotCardMargin;
    painter.drawRoundedRect(QRectF(kBotCardMargin, kBotCardMargin, 44, 44), 12, 12);
    painter.drawRoundedRect(QRectF(kBotCardMargin + 56, kBotCardMargin + 15, 120, 14), 4, 4);
    painter.drawRoundedRect(QRectF(width() - kBotCardMargin - 64, kBotCardMargin + 6, 64, 32), 4, 4);
    painter.drawRoundedRect(QRectF(kBotCardMargin, kBotCardMargin + 58, inner, 10), 4, 4);
    painter.drawRoundedRect(QRectF(kBotCardMargin, kBotCardMargin + 76, inner * 0.7, 10), 4, 4);
}

} // namespace belmiq
