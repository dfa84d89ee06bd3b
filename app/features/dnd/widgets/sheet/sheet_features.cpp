// The sheet's features tab and the shared use of anything that rolls: the roll dialog, the
// attack and damage dice and the post to the channel.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/models/sheet_action_rules.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Builds the features tab and carries out the use of a feature, an attack or another roll.
// featuresTab splits each stored entry into a name and a description, then wires the row to
// showFeatureDetails and the use button to useFeature. useFeature checks the matching resource,
// rolls through useAction when there are dice, and counts the use through setFeatureUsed, which
// the pips drawn by featureUses call as well. The document is read through doc() and changed
// through d(), with refresh() and persist() after a change. The coroutines hold a StillShown and
// test it after waiting, before they touch the view again.
const QColor kUseRed(0xFF8B1A1A);

} // namespace

QWidget* CharacterSheetView::featuresTab() {
    const QStringList features = sheet::strList(doc(), "features");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    column->setSpacing(6);
    const QString title = l10n::tr(QStringLiteral("dndtab_features"));
    column->addWidget(editSectionHeader(title, QStringLiteral("features")));
    if (features.isEmpty() && !_editing) {
        auto* none = new QLabel(l10n::tr(QStringLiteral("dndtab_none")));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(none);
    }
    for (int i = 0; i < features.size(); ++i) {
        // While editing, the whole entry is handed over unsplit together with its index, so i has
        // to stay the position in the stored list.
        if (_editing) {
            column->addWidget(editableLine(title, QStringLiteral("features"), i, features[i]));
            continue;
        }
        const QString entry = features[i];
        const sheet::FeatureLine line = sheet::splitFeature(entry);
        const bool active = sheet::featureIsActive(line.desc);
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("feature_%1").arg(i));
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        auto* row = new QHBoxLayout;
        auto* open = new QPushButton;
        open->setObjectName(QStringLiteral("feature_open"));
        open->setCursor(Qt::PointingHandCursor);
        auto* inner = new QHBoxLayout(open);
        inner->setContentsMargins(4, 4, 4, 4);
        auto* icon = new QLabel(active ? QStringLiteral("⚡") : QStringLiteral("✦"));
        icon->setObjectName(active ? QStringLiteral("feature_active") : QStringLiteral("feature_passive"));
        icon->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;")
                                .arg(active ? AppColors::primary().name() : AppColors::primaryDark().name()));
        // The labels lie on top of the button, so they let mouse events through; otherwise a click
        // on the icon or the text would not reach the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(icon, 0, Qt::AlignTop);
        auto* text = new QLabel;
        text->setObjectName(QStringLiteral("feature_text"));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QString shown = QStringLiteral("<b>%1</b>").arg(line.name.toHtmlEscaped());
        if (!line.desc.isEmpty()) {
            // Two lines at most: the label is cut to what two lines hold at this width.
            QString desc = line.desc;
            // The cut comes before the escaping, so it cannot split an entity such as &amp; in
            // half. A description of 160 characters stays whole; one of 200 keeps its first 160,
            // loses trailing spaces and gets the ellipsis.
            if (desc.size() > 160)
                desc = desc.left(160).trimmed() + QStringLiteral("…");
            // The label shows rich text, so name and description are escaped to keep stored angle
            // brackets from acting as markup. Passing both values in a single arg call also keeps
            // a %2 inside the description from being replaced by the colour.
            shown += QStringLiteral("<br><span style='color:%2; font-size:11px'>%1</span>")
                         .arg(desc.toHtmlEscaped(), AppColors::textSecondary().name());
        }
        text->setText(shown);
        inner->addWidget(text, 1);
        auto* info = new QLabel(QStringLiteral("ⓘ"));
        info->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        info->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(info, 0, Qt::AlignVCenter);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it, so the height is set by hand. A text hint of 34 pixels gives a minimum of 44.
        open->setMinimumHeight(text->sizeHint().height() + 10);
        open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(open, &QPushButton::clicked, this, [this, line] {
            spawn(showFeatureDetails(line.name, line.desc), this, QStringLiteral("opening a feature"));
        });
        row->addWidget(open, 1);
        // A feature can be used if a resource carries its name, even when its description does not
        // read as active, or if the description is active and nothing is counted.
        const bool actionable = sheet::resourceIndex(doc(), line.name) >= 0 || active;
        if (_canEdit && actionable) {
            auto* use = new QToolButton;
            use->setObjectName(QStringLiteral("feature_use"));
            use->setText(QStringLiteral("⚡"));
            use->setToolTip(l10n::tr(QStringLiteral("dndtab_use")));
            use->setAutoRaise(true);
            use->setCursor(Qt::PointingHandCursor);
            use->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; font-size: 16px; }").arg(kUseRed.name()));
            connect(use, &QToolButton::clicked, this,
                    [this, entry] { spawn(useFeature(entry), this, QStringLiteral("using a feature")); });
            row->addWidget(use, 0, Qt::AlignVCenter);
        }
        rows->addLayout(row);
        // The resource name is the part before the first colon, or the whole entry if it has none.
        // A null result means there is nothing to count, and the row gets no pips.
        if (QWidget* uses = featureUses(entry.section(u':', 0, 0).trimmed()))
            rows->addWidget(uses);
        column->addWidget(box);
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_features"));
}

// Draws what is left as filled pips from the left and what is spent as empty ones after them. With
// max 5 and used 2, pips 0 to 2 are filled and 3 and 4 are empty.
QWidget* CharacterSheetView::usePips(const QString& objectName, qint64 max, qint64 used, const QString& text,
                                     std::function<void(bool spend)> tap) {
    const qint64 remaining = max - used;
    auto* box = new QWidget;
    box->setObjectName(objectName);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(28, 0, 0, 2);
    row->setSpacing(0);
    // The cap of 12 limits the drawing, not the count: max 20 with 5 used leaves 15, so all twelve
    // pips are filled while the text can still give the true numbers.
    for (qint64 i = 0; i < std::min<qint64>(max, 12); ++i) {
        const bool filled = i < remaining;
        auto* pip = new QToolButton;
        pip->setObjectName(QStringLiteral("pip_%1").arg(i));
        pip->setText(filled ? QStringLiteral("●") : QStringLiteral("○"));
        pip->setProperty("filled", filled);
        pip->setAutoRaise(true);
        pip->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-size: 12px; padding: 0 1px; }")
                .arg(filled ? AppColors::primary().name() : AppColors::textSecondary().name()));
        // A click reports just whether the pip was filled, not which one it was: filled means
        // spend one, empty means give one back. Without edit rights or a callback the pips do
        // nothing.
        if (_canEdit && tap) {
            pip->setCursor(Qt::PointingHandCursor);
            connect(pip, &QToolButton::clicked, this, [tap, filled] { tap(filled); });
        }
        row->addWidget(pip);
    }
    if (!text.isEmpty()) {
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("uses_text"));
        label->setStyleSheet(QStringLiteral("font-size: 10px; color: %1; margin-left: 4px;")
                                 .arg(AppColors::textSecondary().name()));
        row->addWidget(label);
    }
    row->addStretch(1);
    return box;
}

QWidget* CharacterSheetView::featureUses(const QString& name) {
    const int position = sheet::resourceIndex(doc(), name);
    if (position < 0)
        return nullptr;
    const Json resource = sheet::objectList(doc(), "resources")[position];
    // max is bounded first because it then serves as the upper bound for used. A stored max of 3
    // with used 7 becomes 3 and 3, shown as 0/3; a max of 0 or less draws nothing.
    const qint64 max = std::clamp<qint64>(sheet::intAt(resource, "max", 0), 0, 99);
    if (max == 0)
        return nullptr;
    const qint64 used = std::clamp<qint64>(sheet::intAt(resource, "used", 0), 0, max);
    // Everything other than "short", a missing value included, is labelled as recovering on a long
    // rest.
    const QString recovery =
        l10n::tr(sheet::textAt(resource, "recovery") == u"short" ? QStringLiteral("dndleft_rest_short")
                                                                 : QStringLiteral("dndleft_rest_long"));
    // The callback sets an absolute number worked out from used as it was when the pips were
    // drawn: at used 1, spending writes 2 and giving back writes 0.
    return usePips(QStringLiteral("feature_uses"), max, used,
                   QStringLiteral("%1/%2 • %3").arg(max - used).arg(max).arg(recovery),
                   [this, name, used](bool spend) { setFeatureUsed(name, spend ? used + 1 : used - 1); });
}

// The resource is looked up by name at the moment of the change, so callers need not keep a
// position that may have shifted. If setResourceUsed reports no success, nothing is redrawn or
// saved.
void CharacterSheetView::setFeatureUsed(const QString& name, qint64 used) {
    if (!sheet::setResourceUsed(d(), sheet::resourceIndex(doc(), name), used))
        return;
    refresh();
    persist();
}

// Both strings are taken by value so that the coroutine owns them across its waits. A description
// from the sheet wins; the reference lookup runs only when there is none, and a fixed message
// stands in when that finds nothing.
QCoro::Task<> CharacterSheetView::showFeatureDetails(QString name, QString desc) {
    StillShown shown(this);
    QString text = desc;
    if (text.isEmpty()) {
        const std::optional<QString> found = co_await SrdService::traitDesc(sheet::featureSrdIndex(name));
        text = found.value_or(l10n::tr(QStringLiteral("dndtab_no_srd_desc")));
    }
    if (!shown)
        co_return;
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("feature_details"), name, column);
    dialog->resize(420, 320);
    column->addWidget(tabletopTextArea(QStringLiteral("feature_details_text"), text), 1);
    auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("feature_details_close"));
    auto* share = new QPushButton(l10n::tr(QStringLiteral("dndleft_show_everyone")));
    share->setObjectName(QStringLiteral("feature_details_share"));
    share->setIcon(tabletopIconSet(QStringLiteral("sparkles"), AppColors::onSurface(), 16));
    column->addLayout(tabletopAnswerRow(dialog, {{close, QDialog::Rejected}, {share, QDialog::Accepted}}));
    // The dialog may be destroyed during the wait, so it is deleted through a QPointer that turns
    // null in that case.
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    if (guard)
        dialog->deleteLater();
    // An answer without a value also differs from Accepted, so it counts as declining to share.
    if (!shown || answer != QDialog::Accepted)
        co_return;
    QString post = QStringLiteral("✨ **") + name + QStringLiteral("**");
    if (!text.isEmpty())
        post += QStringLiteral(": ") + text;
    co_await shareToChat(post);
}

QCoro::Task<> CharacterSheetView::useFeature(QString entry) {
    StillShown shown(this);
    const sheet::FeatureLine line = sheet::splitFeature(entry);
    const int position = sheet::resourceIndex(doc(), line.name);
    qint64 max = 0;
    qint64 used = 0;
    if (position >= 0) {
        const Json resource = sheet::objectList(doc(), "resources")[position];
        max = sheet::intAt(resource, "max", 0);
        used = sheet::intAt(resource, "used", 0);
    }
    // A max below 1 means that uses are not counted, so the feature can be used without limit. The
    // check stands before the roll, so a spent feature rolls and posts nothing.
    if (max >= 1 && used >= max) {
        notice(l10n::tr(QStringLiteral("dndtab_no_uses_left")));
        co_return;
    }
    const std::optional<QString> dice = sheet::featureUseDice(line.name, line.desc, sheet::level(doc()));
    if (!dice) {
        // This post is not awaited, so the use below is counted at once whatever becomes of the
        // post.
        spawn(shareToChat(QStringLiteral("✨ **") + line.name + QStringLiteral("**")), this,
              QStringLiteral("posting a feature"));
    } else {
        // Without an attack bonus this is a plain dice roll. Declining the dialog returns false,
        // and the feature then keeps its use.
        const bool sent = co_await useAction(line.name, std::nullopt, dice, line.desc);
        if (!sent || !shown)
            co_return;
    }
    if (max >= 1) {
        // Counted on the resource as it is now: a pip may have been tapped meanwhile.
        const int now = sheet::resourceIndex(doc(), line.name);
        // If used was 1 at the start and a pip made it 2 during the dialog, this writes 3. The
        // resource may also have been removed meanwhile, hence the second lookup.
        if (now >= 0)
            setFeatureUsed(line.name,
                           sheet::intAt(sheet::objectList(doc(), "resources")[now], "used", 0) + 1);
    }
}

// An attackBonus makes this an attack with optional damage; without one, just the dice in
// damageDice are rolled. The result is true once the roll has been sent, and false if the dialog
// gave no answer or the view went away, so a caller can spend a resource on true alone.
QCoro::Task<bool> CharacterSheetView::useAction(QString label, std::optional<qint64> attackBonus,
                                                std::optional<QString> damageDice,
                                                std::optional<QString> desc) {
    StillShown shown(this);
    const QString title =
        attackBonus ? l10n::trArgs(QStringLiteral("dndsheet_attack_title"), {{QStringLiteral("name"), label}})
                    : label;
    const std::optional<RollConfig> answer = co_await showRollDialog(
        this, _character.name, RollSettings::visibility(), attackBonus.value_or(0), title,
        attackBonus ? sheet::conditionWarning(doc()) : std::nullopt, !attackBonus, damageDice);
    if (!shown || !answer)
        co_return false;
    RollSettings::setVisibility(answer->visibility);
    sheet::ActionRoll roll;
    roll.label = label;
    roll.characterName = answer->asCharacter ? std::optional(_character.name) : std::nullopt;
    roll.desc = desc.value_or(QString());
    if (attackBonus) {
        roll.attack = rollAttackDice(label, answer->mode);
        // The bonus from the dialog is added to the sheet's own: 2 entered on top of an attack
        // bonus of 5 gives 7.
        roll.attackMod = answer->bonus + *attackBonus;
    }
    if (damageDice && !damageDice->isEmpty()) {
        const DiceExpressionRoll damage = _rollExpr(*damageDice);
        // Damage dice are animated here only when no attack roll goes with them, and only if the
        // expression really rolled a die; a constant has nothing to show.
        if (!attackBonus && !damage.rolls.isEmpty() && damage.lastDieSize > 0)
            showDiceRollAnimation(this, label, damage.rolls, damage.lastDieSize);
        roll.damage = std::pair{damage.total, damage.breakdown};
    }
    co_await sendRoll(applyResultOnly(answer->resultOnly, sheet::actionRollText(roll)));
    co_return true;
}

} // namespace belmiq
