/*
 * Shows unlocked rewards in dialogs and reports whether the user wants to wear a hat.
 * RewardUnlockDialog builds its whole content from one grant in the constructor; its accept or
 * reject result is what showRewardUnlock awaits and turns into a bool. showRewardUnlockQueue runs
 * that coroutine for a few grants in turn, holding the Sparks celebrations meanwhile and telling
 * the caller through two optional callbacks. Because the coroutines suspend, widgets may disappear
 * between steps, so the queue checks its context again after waiting. The welcome notice at the
 * end is separate and uses no dialog.
 */
#include "features/rewards/widgets/reward_unlock_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/reward_moments.h"
#include "core/theme/app_fonts.h"
#include "core/utils/transient_notice.h"
#include "features/rewards/widgets/reward_paint.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "shared/banners/banner_catalog.h"
#include "shared/banners/banner_view.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/gamified_card.h"
#include "shared/widgets/gamified_primary_button.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kHero = 148;

// The label has no parent yet; the layout it is added to gives it one.
QLabel* unlockText(const QString& text, int size, const QColor& colour, QFont::Weight weight = QFont::Normal,
                   qreal spacing = 0) {
    auto* label = new QLabel(text);
    QFont font = appFont(size);
    font.setWeight(weight);
    if (spacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The colour is written with its alpha, as the plain name() would drop it and make translucent
    // text colours opaque.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}

// The circle of rarity light behind the reward's picture.
class UnlockHero : public QWidget {
public:
    // Picks the picture by kind, in order. A weapon or banner missing from its catalogue has a
    // null pointer here and falls through to the later cases, ending at the trophy in the rarity
    // colour, so `centre` is set on every path. A hat is not looked up first and goes straight to
    // HatGlyph.
    UnlockHero(const RewardGrant& grant, QWidget* parent = nullptr)
        : QWidget(parent)
        , _colour(rewardRarityColor(grant.rarity)) {
        setObjectName(QStringLiteral("reward_unlock_hero"));
        setFixedSize(kHero, kHero);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* centre = nullptr;
        const Weapon* weapon = grant.kind == u"weapon" ? weaponById(grant.ref) : nullptr;
        const BannerItem* banner = grant.kind == u"banner" ? bannerById(grant.ref) : nullptr;
        const QColor colour = _colour;
        if (grant.kind == u"hat") {
            centre = new HatGlyph(grant.ref, 96, true);
        } else if (weapon) {
            // The painter runs long after this constructor, so it captures the catalogue pointer
            // by value and not the grant, which may be gone by then.
            centre = new PaintedBox(QSize(96, 96), [weapon](QPainter& painter, const QRectF& box) {
                painter.drawImage(box, weaponArt(*weapon, 96, 2));
            });
        } else if (banner) {
            centre = new BannerView(grant.ref, true, 1.0, 6);
            centre->setFixedSize(110, 66);
        } else if (grant.isBannerVoucher()) {
            centre = new PaintedBox(
                QSize(92, 92), [](QPainter& painter, const QRectF& box) { paintVoucherGlyph(painter, box); });
        } else {
            centre = new PaintedBox(QSize(68, 68), [colour](QPainter& painter, const QRectF& box) {
                paintTrophyIcon(painter, box, colour);
            });
        }
        centre->setObjectName(QStringLiteral("reward_unlock_art"));
        layout->addWidget(centre, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The light fades in two steps: 0.30 alpha at the centre, 0.08 at 62 % of the radius
        // (about 46 of 74), then zero at the rim, so the circle has no visible edge.
        QRadialGradient glow(QRectF(rect()).center(), kHero / 2.0);
        QColor c = _colour;
        c.setAlphaF(0.30);
        glow.setColorAt(0, c);
        c.setAlphaF(0.08);
        glow.setColorAt(0.62, c);
        c.setAlphaF(0);
        glow.setColorAt(1, c);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(rect());
    }

private:
    QColor _colour;
};

} // namespace

// The voucher is tested before the banner kind, so it gets its own name without a catalogue
// lookup. For the rest the catalogue's name wins, and a ref it does not know falls back to the
// name carried by the grant.
QString RewardUnlockDialog::displayName(const RewardGrant& grant) {
    if (grant.isBannerVoucher())
        return l10n::tr(QStringLiteral("banner_voucher_name"));
    if (grant.kind == u"banner")
        if (const BannerItem* banner = bannerById(grant.ref))
            return bannerDisplayName(*banner);
    if (grant.kind == u"hat")
        if (const Hat* hat = hatById(grant.ref))
            return hatDisplayName(*hat);
    if (grant.kind == u"weapon")
        if (const Weapon* weapon = weaponById(grant.ref))
            return weaponDisplayName(*weapon);
    return grant.name;
}

RewardUnlockDialog::RewardUnlockDialog(const RewardGrant& grant, int more, QWidget* parent)
    : QDialog(parent)
    , _grant(grant) {
    setObjectName(QStringLiteral("reward_unlock_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("reward_unlocked_title")));
    // Together with the frameless flag this leaves only the card visible; without it the window's
    // own background would show around the card's rounded shape.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setMaximumWidth(340);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(unlockText(l10n::tr(QStringLiteral("reward_unlocked_title")), 13,
                                 AppColors::textSecondary(), QFont::DemiBold, 0.6));
    column->addWidget(new UnlockHero(grant), 0, Qt::AlignHCenter);
    auto* name = unlockText(displayName(grant), 22, AppColors::onSurface(), QFont::Bold);
    name->setObjectName(QStringLiteral("reward_unlock_name"));
    column->addWidget(name);
    column->addWidget(unlockText(rewardRarityLabel(grant.rarity).toUpper(), 11,
                                 rewardRarityColor(grant.rarity), QFont::Bold, 1.0));
    const RewardStory story = rewardStoryForOwner(grant.source, grant.note, grant.itemId);
    auto* reason = unlockText(story.reason, 13, AppColors::textSecondary());
    reason->setObjectName(QStringLiteral("reward_unlock_reason"));
    column->addWidget(reason);
    if (story.note) {
        auto* note = unlockText(*story.note, 13, AppColors::onSurface());
        note->setObjectName(QStringLiteral("reward_unlock_note"));
        // Starts from the label's own font, so the size and weight set by unlockText are kept.
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        column->addWidget(note);
    }
    if (grant.isBannerVoucher())
        column->addWidget(unlockText(l10n::tr(QStringLiteral("banner_voucher_unlocked_hint")), 13,
                                     AppColors::textSecondary()));
    if (more > 0) {
        auto* moreLabel = unlockText(l10n::trArgs(QStringLiteral("reward_unlocked_more"),
                                                  {{QStringLiteral("n"), QString::number(more)}}),
                                     12, AppColors::textSecondary());
        moreLabel->setObjectName(QStringLiteral("reward_unlocked_more"));
        column->addWidget(moreLabel);
    }
    column->addSpacing(8);
    const bool hat = grant.kind == u"hat";
    // Only a hat gets the accepting button, so for other kinds the dialog cannot end as accepted
    // through its buttons. The second button then reads as "later" for a hat and as "close"
    // otherwise; both reject.
    if (hat) {
        auto* wear = new GamifiedPrimaryButton(l10n::tr(QStringLiteral("reward_unlocked_wear")));
        wear->setObjectName(QStringLiteral("reward_unlocked_wear"));
        connect(wear, &QPushButton::clicked, this, &QDialog::accept);
        column->addWidget(wear);
    }
    auto* close =
        new QPushButton(l10n::tr(hat ? QStringLiteral("reward_unlocked_later") : QStringLiteral("close")));
    close->setObjectName(QStringLiteral("reward_unlocked_close"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px; }")
                             .arg(AppColors::textSecondary().name(QColor::HexArgb)));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(close);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new GamifiedCard(body, QMargins(24, 28, 24, 20), QMargins(8, 8, 8, 12)));
}

// The grant is taken by value because the coroutine may outlive the caller's object while it is
// suspended.
QCoro::Task<bool> showRewardUnlock(QWidget* context, RewardGrant grant, int more) {
    auto* dialog = new RewardUnlockDialog(grant, more, context);
    // The dialog deletes itself once closed, so it must not be touched after the wait; only the
    // returned result is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // An empty result, like a rejection, counts as not wearing.
    co_return result&&* result == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> showRewardUnlockQueue(QWidget* context, QList<RewardGrant> grants,
                                                          RewardShown shown, RewardClosed closed) {
    // The context can be destroyed during any of the waits; the guarded pointer then turns null,
    // where a raw one would dangle.
    QPointer<QWidget> screen(context);
    SparksCelebrations& sparks = SparksCelebrations::instance();
    // Waits for running celebrations before holding new ones. Leaving at the check below needs no
    // release, as nothing is held yet.
    co_await sparks.whenIdle();
    if (!screen)
        co_return std::nullopt;
    // Five grants give three dialogs, and the third is told that two more remain; two grants give
    // two dialogs and no remainder. An empty list skips the loop and returns no hat.
    const qsizetype count = std::min<qsizetype>(grants.size(), 3);
    std::optional<QString> wear;
    sparks.hold();
    // The destructor pairs the hold with a release on every way out, including the break below, an
    // exception, or the coroutine being destroyed while it waits. Without it the celebrations
    // could stay held.
    struct Release {
        SparksCelebrations& sparks;
        ~Release() { sparks.release(); }
    } release{sparks};
    for (qsizetype i = 0; i < count; ++i) {
        co_await RewardMoments::whenQuiet();
        // Leaving here still returns a hat chosen in an earlier dialog.
        if (!screen)
            break;
        const RewardGrant grant = grants[i];
        // Called just before the dialog opens, while `closed` follows its end, so each grant gets
        // the two calls in that order. Either callback may be empty.
        if (shown)
            shown(grant);
        const int more = i == count - 1 ? int(grants.size() - count) : 0;
        const bool chosen = co_await showRewardUnlock(screen, grant, more);
        if (closed)
            closed(grant, chosen);
        // A later choice replaces an earlier one, but declining does not clear it: wearing the
        // first hat and postponing the second returns the first.
        if (chosen && grant.kind == u"hat")
            wear = grant.ref;
    }
    co_return wear;
}

namespace {

// The welcome notice's mark: the still hat in a circle of the primary colour at 22 %.
QPixmap welcomeHatMark(const QString& hatRef, qreal devicePixelRatio) {
    // The pixmap has physical pixels, 68 x 68 at ratio 2. Setting the ratio before the painter
    // starts lets the drawing below use 34 x 34 logical units at any scale.
    QPixmap mark(QSize(34, 34) * devicePixelRatio);
    mark.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it is cleared before the circle is drawn; the
    // corners stay transparent.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.22f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(0, 0, 34, 34));
    // An offset of 5 centres the 24-wide hat in the 34-wide circle.
    paintHatGlyph(painter, QRectF(5, 5, 24, 24), hatRef);
    return mark;
}

} // namespace

void showWelcomeHatNotice(const QString& hatRef, const QString& text, std::function<void()> open) {
    TransientNotice notice;
    notice.text = text;
    notice.durationMs = 0;
    notice.actionLabel = l10n::tr(QStringLiteral("welcome_hat_toast_action"));
    notice.action = std::move(open);
    // The application's ratio is the highest among the screens, so the mark is scaled down on a
    // coarser one, not blurred by scaling up.
    showTransientNotice(notice, welcomeHatMark(hatRef, qApp->devicePixelRatio()));
}

} // namespace belmiq
