/*
 * Lays out by hand the card that tells of waiting friend requests. The constructor makes the child
 * widgets once from the requests and ties the two buttons to the callbacks it was given. One
 * routine, place(), holds the whole geometry: heightForWidth() and sizeHint() run it to measure
 * and resizeEvent() runs it to move the children, so the height asked for and the height filled
 * come from the same sums. paintEvent() draws only the card behind the children, using the same
 * inset and top gap.
 */
#include "features/people/widgets/invitation_banner.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/theme/shadow_painter.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/people_glyphs.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/gamified_primary_button.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace belmiq {

namespace {

constexpr int kBannerAvatar = 36;
// Smaller than the avatar itself, so neighbours overlap by 36 − 28 = 8.
constexpr int kAvatarStep = 28;
constexpr int kPadX = 16;
constexpr int kPadY = 14;
// Empty strip above the card, inside the widget. place() and paintEvent() both count it, so the
// content stays on the card when it changes.
constexpr int kTop = 16;

class RequestAvatars : public QWidget {
public:
    explicit RequestAvatars(QList<Friend> requests)
        : _requests(std::move(requests)) {
        setObjectName(QStringLiteral("invitation_avatars"));
        const int count = int(std::min<qsizetype>(3, _requests.size()));
        // Five requests count as three: 2 × 28 + 36 = 92. An empty list still gets the width of
        // one avatar, as the number of further ones is held at 0.
        setFixedSize(std::max(0, count - 1) * kAvatarStep + kBannerAvatar, kBannerAvatar);
        // Taken for whatever image arrives, without asking whether it belongs here; the repaint
        // looks the avatars up again. With this as context the connection ends with the widget.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted from left to right, so a later avatar lies over the right edge of the one before
        // it.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, _requests.size()); ++i) {
            UserAvatarSpec spec;
            const QString name = invitationName(_requests[i]);
            spec.name = name.isEmpty() ? QStringLiteral("?") : name;
            spec.radius = kBannerAvatar / 2.0;
            // The profile can be missing from a request; the avatar is then painted with the name
            // alone, or with the question mark if that is empty too.
            if (_requests[i].friendProfile)
                spec.avatarUrl = _requests[i].friendProfile->avatarUrl;
            UserAvatar::paint(painter, QPointF(i * kAvatarStep, 0), spec, ImageStore::instance());
        }
    }

private:
    QList<Friend> _requests;
};

} // namespace

// The list is moved into _requests before the body runs, so the body must read the member: the
// parameter no longer holds the requests.
InvitationBanner::InvitationBanner(QList<Friend> requests, qreal sideInset, std::function<void()> review,
                                   std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , _requests(std::move(requests))
    , _inset(sideInset) {
    setObjectName(QStringLiteral("invitation_banner"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _avatars = new RequestAvatars(_requests);
    _avatars->setParent(this);
    _headline = new QLabel(invitationHeadline(_requests), this);
    _headline->setObjectName(QStringLiteral("invitation_headline"));
    _headline->setWordWrap(true);
    QFont headlineFont = appFont(14);
    headlineFont.setWeight(QFont::DemiBold);
    _headline->setFont(headlineFont);
    followTextColour(_headline, &AppColors::onSurface);
    _waiting = new QLabel(l10n::tr(QStringLiteral("people_invites_waiting")), this);
    _waiting->setWordWrap(true);
    _waiting->setFont(appFont(12));
    followTextColour(_waiting, &AppColors::textSecondary);
    auto* reviewButton = new GamifiedPrimaryButton(l10n::tr(QStringLiteral("people_review_requests")), this);
    reviewButton->setObjectName(QStringLiteral("invitation_review"));
    reviewButton->setSoft(true);
    reviewButton->setPadding({14, 8, 14, 8});
    // The glyph's colour is fixed when the icon is made, so the icon is made inside the callback,
    // which reads the colour each time it runs.
    followPalette(reviewButton, [reviewButton] {
        reviewButton->setIcon(peopleGlyphIcon(PeopleGlyph::personCheck, AppColors::primaryLight(), 20));
    });
    QFont reviewFont = appFont(13);
    reviewFont.setWeight(QFont::DemiBold);
    reviewButton->setFont(reviewFont);
    // An empty callback is allowed and makes the click do nothing; calling an empty std::function
    // would throw.
    connect(reviewButton, &QAbstractButton::clicked, this, [review] {
        if (review)
            review();
    });
    _review = reviewButton;
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("invitation_close"));
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setAccessibleName(close->toolTip());
    followPalette(close, [close] { close->setIcon(peopleGlyphIcon(PeopleGlyph::close, AppColors::textTertiary(), 18)); });
    close->setIconSize({18, 18});
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QAbstractButton::clicked, this, [dismiss] {
        if (dismiss)
            dismiss();
    });
    _close = close;
}

QString InvitationBanner::headline() const {
    return _headline->text();
}

int InvitationBanner::avatarGroupWidth() const {
    return _avatars->width();
}

// Works out the layout for a width and returns the widget's full height; children and _inRow
// change only with apply set. Measuring must stay free of side effects, since layouts may ask for
// several widths before choosing one.
int InvitationBanner::place(int width, bool apply) {
    const int inner = std::max(0, int(width - 2 * _inset - 2 * kPadX));
    const int left = int(_inset) + kPadX;
    const int top = kTop + kPadY;
    const QSize review = _review->sizeHint();
    const int closeSide = 30;
    // Decided on the width inside the paddings: with no side inset the widget has to be 520 + 2 ×
    // 16 = 552 wide for the single row.
    const bool inRow = inner >= kWideFrom;
    const int textLeft = left + _avatars->width() + 14;
    // In a row the text gives up room for both buttons and their gaps. At width 800, no inset,
    // three avatars and a 120 wide button: left 16, text from 16 + 92 + 14 = 122 to 16 + 768 − 166
    // = 618, so 496 wide.
    const int textRight = left + inner - (inRow ? 12 + review.width() + 4 + closeSide : 4 + closeSide);
    const int textWidth = std::max(1, textRight - textLeft);
    const int textHeight = _headline->heightForWidth(textWidth) + 2 + _waiting->heightForWidth(textWidth);
    const int rowHeight = std::max({textHeight, kBannerAvatar, inRow ? review.height() : closeSide});
    // The narrow form adds a second row: a text row of 40 and a button of 34 make 40 + 10 + 34 =
    // 84, and 128 with the top strip and both paddings.
    const int contentHeight = inRow ? rowHeight : rowHeight + 10 + review.height();
    if (apply) {
        _inRow = inRow;
        const int middle = top + rowHeight / 2;
        _avatars->move(left, inRow ? middle - kBannerAvatar / 2 : top);
        const int textTop = inRow ? middle - textHeight / 2 : top;
        _headline->setGeometry(textLeft, textTop, textWidth, _headline->heightForWidth(textWidth));
        // QRect's bottom() is the last row inside the label, one less than top plus height; the 1
        // makes up for that and the 2 is the gap already counted in textHeight.
        _waiting->setGeometry(textLeft, _headline->geometry().bottom() + 1 + 2, textWidth,
                              _waiting->heightForWidth(textWidth));
        const int closeLeft = left + inner - closeSide;
        _close->setGeometry(closeLeft, inRow ? middle - closeSide / 2 : top, closeSide, closeSide);
        if (inRow)
            _review->setGeometry(closeLeft - 4 - review.width(), middle - review.height() / 2, review.width(),
                                 review.height());
        else
            _review->setGeometry(left, top + rowHeight + 10, review.width(), review.height());
    }
    return kTop + kPadY + contentHeight + kPadY;
}

int InvitationBanner::heightForWidth(int width) const {
    // The cast is harmless to the object's state because place() assigns nothing while apply is
    // false.
    return const_cast<InvitationBanner*>(this)->place(width, false);
}

QSize InvitationBanner::sizeHint() const {
    return {800, heightForWidth(800)};
}

void InvitationBanner::resizeEvent(QResizeEvent*) {
    place(width(), true);
}

void InvitationBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Starts below the top strip and inside the side insets, which leaves room for the glow; what
    // falls outside the widget is cut off.
    const QRectF card = QRectF(rect()).adjusted(_inset, kTop, -_inset, 0);
    paintBoxShadows(painter, card, AppDecorations::cardRadius,
                    AppDecorations::cardWithGlow(AppColors::primary()));
    const BorderSpec border = AppDecorations::borderGlow(AppColors::primary());
    painter.setBrush(AppColors::cardBackground());
    painter.setPen(QPen(border.color, border.width));
    // A pen is centred on its path, so the outline moves in by half its width to keep the whole
    // border within the card.
    const qreal half = border.width / 2;
    painter.drawRoundedRect(card.adjusted(half, half, -half, -half), AppDecorations::cardRadius,
                            AppDecorations::cardRadius);
}

} // namespace belmiq
