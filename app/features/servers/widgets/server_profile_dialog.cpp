/*
 * Builds a fixed-size, frameless card from one server record: a banner with its icon, then name,
 * description, tags and a box of fact rows, all inside one scroll area. The constructor does the
 * whole job once, from top to bottom, and stores nothing, so a later change to the server does not
 * reach an open card. The helpers in the unnamed namespace return widgets without a parent, and
 * the layouts that take them make them children of the card. openFor creates the card on the heap
 * and suspends its caller until the dialog closes.
 */
#include "features/servers/widgets/server_profile_dialog.h"

#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/widgets/server_identity_views.h"
#include "features/servers/widgets/tag_chips.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kProfileMaxWidth = 480;
constexpr int kProfileMaxHeight = 600;
// Kept free on each side of the parent window, hence subtracted twice from its width and height.
constexpr int kProfileWindowMargin = 32;
constexpr int kProfileBannerHeight = 140;
constexpr int kProfileIconRadius = 32;
constexpr int kProfileIconRing = 4;
constexpr int kProfileIconHang = 28;
constexpr int kProfileIconInset = 20;

QLabel* profileLabel(const QString& text, int size, bool bold, const QColor& color, const QString& key) {
    auto* label = new QLabel(text);
    label->setObjectName(key);
    // Names and descriptions come from the server's record, so they are shown literally; the
    // label's default format would interpret markup in them.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = appFont(size);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    // HexArgb writes the colour as #AARRGGBB, a form Qt style sheets read, so a translucent colour
    // keeps its alpha.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// A small icon, painted by one of the two icon families.
class ProfileFactIcon : public QWidget {
public:
    explicit ProfileFactIcon(std::function<void(QPainter&, const QRectF&, const QColor&)> paint)
        : _paint(std::move(paint)) {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The callable must not be empty, because calling an empty std::function throws; both
        // factories below pass a lambda.
        _paint(painter, QRectF(rect()), AppColors::textSecondary());
    }

private:
    std::function<void(QPainter&, const QRectF&, const QColor&)> _paint;
};

// One line of the facts box: icon and label on the left, value on the right. The key only names
// the row for lookups, so "members" becomes "server_profile_members", while every value label is
// called "value".
QWidget* profileFactRow(const QString& key, ProfileFactIcon* icon, const QString& label,
                        const QString& value) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("server_profile_") + key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(8);
    line->addWidget(icon);
    QLabel* name = profileLabel(label, 13, false, AppColors::textSecondary(), QString());
    // profileLabel turns wrapping on, which would let the layout squeeze this text into several
    // lines.
    name->setWordWrap(false);
    line->addWidget(name);
    line->addStretch(1);
    QLabel* shown = profileLabel(value, 13, false, AppColors::onSurface(), QStringLiteral("value"));
    shown->setWordWrap(false);
    line->addWidget(shown);
    return row;
}

ProfileFactIcon* profileHomeFact(HomeIcon icon) {
    return new ProfileFactIcon(
        [icon](QPainter& p, const QRectF& box, const QColor& color) { paintHomeIcon(p, icon, box, color); });
}

ProfileFactIcon* profileDialogFact(DialogIcon icon) {
    return new ProfileFactIcon([icon](QPainter& p, const QRectF& box, const QColor& color) {
        paintDialogIcon(p, icon, box, color);
    });
}

QFrame* profileDivider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(AppColors::divider().name(QColor::HexArgb)));
    return line;
}

} // namespace

// The parsed moment is converted to local time before it is formatted, so the day can differ from
// the one in the text: "2026-03-05T23:30:00Z" shows as March 6 in a UTC+1 zone.
QString serverProfileDate(const QString& isoText) {
    QDateTime time = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(isoText, Qt::ISODate);
    return time.isValid() ? l10n::formatDateSkeleton(time.toLocalTime(), QStringLiteral("yMMMd")) : isoText;
}

ServerProfileDialog::ServerProfileDialog(const Server& server, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("server_profile"));
    setWindowTitle(server.name);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and round corners on the dialog itself; a bare
    // declaration would also apply to its child widgets.
    setStyleSheet(QStringLiteral("#server_profile { background: %1; border-radius: 16px; }")
                      .arg(AppColors::background().name(QColor::HexArgb)));
    // The card shrinks to fit the parent's top-level window. A window of 800 by 600 leaves 736 by
    // 536 after the margins, so the limit becomes 480 by 536; without a parent it stays 480 by
    // 600.
    QSize limit(kProfileMaxWidth, kProfileMaxHeight);
    if (QWidget* window = parent ? parent->window() : nullptr)
        limit = limit.boundedTo(window->size() - QSize(2 * kProfileWindowMargin, 2 * kProfileWindowMargin));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);

    auto* banner =
        new ServerBannerView(kProfileBannerHeight, 0, AppColors::primary(), AppColors::secondary());
    banner->setBanner(server.bannerUrl);
    auto* icon = new ServerIconView(kProfileIconRadius, kProfileIconRing, 24);
    icon->setIcon(server.name, server.iconUrl);
    // The icon is only for show here: it takes no keyboard focus and lets clicks pass through.
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* header =
        new ServerIdentityHeader(banner, icon, kProfileBannerHeight, kProfileIconHang, kProfileIconInset);
    column->addWidget(header);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(20, 12, 20, 0);
    details->setSpacing(10);
    details->addWidget(
        profileLabel(server.name, 22, true, AppColors::onSurface(), QStringLiteral("server_profile_name")));
    // A missing and an empty description are treated alike, as an empty label would still cost a
    // line and its spacing.
    if (server.description && !server.description->isEmpty())
        details->addWidget(profileLabel(*server.description, 14, false, AppColors::textSecondary(),
                                        QStringLiteral("server_profile_description")));
    if (!server.tags.isEmpty()) {
        auto* tags = new TagChips(false);
        tags->setTags(server.tags);
        details->addWidget(tags);
    }

    auto* facts = new QFrame;
    facts->setObjectName(QStringLiteral("server_profile_facts"));
    facts->setStyleSheet(QStringLiteral("#server_profile_facts { background: %1; border-radius: 12px; }")
                             .arg(AppColors::cardBackground().name(QColor::HexArgb)));
    auto* rows = new QVBoxLayout(facts);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The rows are gathered first because some are optional and the dividers depend on which ones
    // exist.
    QList<QWidget*> factRows;
    factRows << profileFactRow(QStringLiteral("members"), profileDialogFact(DialogIcon::person),
                               l10n::tr(QStringLiteral("members")), QString::number(server.memberCount));
    if (!AppModeController::isRivovur()) {
        if (server.isPublic)
            factRows << profileFactRow(QStringLiteral("visibility"), profileHomeFact(HomeIcon::explore),
                                       l10n::tr(QStringLiteral("public_server")),
                                       l10n::tr(QStringLiteral("public_server")));
        else
            factRows << profileFactRow(QStringLiteral("visibility"), profileDialogFact(DialogIcon::lock),
                                       l10n::tr(QStringLiteral("settings")), QStringLiteral("Private"));
    }
    // Both dates are optional, and a missing one drops its row instead of showing an empty value.
    if (server.createdAt)
        factRows << profileFactRow(QStringLiteral("created"), profileDialogFact(DialogIcon::info),
                                   l10n::tr(QStringLiteral("created")), serverProfileDate(*server.createdAt));
    if (server.joinedAt)
        factRows << profileFactRow(QStringLiteral("joined"), profileHomeFact(HomeIcon::person),
                                   l10n::tr(QStringLiteral("joined")), serverProfileDate(*server.joinedAt));
    for (qsizetype i = 0; i < factRows.size(); ++i) {
        // A divider goes before each row but the first, so four rows get three dividers and none
        // sits at the box's edge.
        if (i > 0)
            rows->addWidget(profileDivider());
        rows->addWidget(factRows[i]);
    }
    details->addWidget(facts);
    column->addLayout(details);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainScrollArea(body));
    // As tall as the card needs, scrolling beyond the limit.
    const int wanted =
        body->hasHeightForWidth() ? body->heightForWidth(limit.width()) : body->sizeHint().height();
    // The height was measured for exactly this width, since wrapped labels grow taller as they get
    // narrower. With a limit of 536, content of 420 gives a card 420 high, and content of 900
    // gives 536.
    setFixedSize(limit.width(), std::min(limit.height(), wanted));
}

// The server is taken by value, so the coroutine frame holds its own copy during the wait.
QCoro::Task<> ServerProfileDialog::openFor(QWidget* parent, Server server) {
    auto* dialog = new ServerProfileDialog(server, parent);
    // Qt deletes the dialog once it closes, so the pointer must not be used after the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
