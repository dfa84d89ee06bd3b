/*
 * Asks for the details of one roll and hands them back as a RollConfig. showRollDialog() creates
 * the dialog, waits for it to close and reads result(), which holds a value only after submit()
 * has run. The buttons at the bottom are both the choice and the confirmation: each one calls
 * submit() with its mode, which gathers the other fields and accepts. Visibility lives in the
 * dialog, while the roller and result-only choices live in the RollDialogMemory statics and carry
 * over to the next opening.
 */
#include "features/dnd/widgets/roll_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace belmiq {

// Written the moment a control changes, not on submit, so a dialog that is dismissed still changes
// the starting values of the next one. Nothing here stores them beyond the process.
bool RollDialogMemory::rollAsCharacter = true;
bool RollDialogMemory::resultOnly = false;

// The sign is optional and nine digits are the limit, so the conversion cannot overflow: " +3 " is
// trimmed and gives 3, while "1.5" and the ten-digit "1234567890" fail the match and give 0.
qint64 parseSignedBonus(const QString& text) {
    static const QRegularExpression whole(QStringLiteral(R"(\A[+-]?\d{1,9}\z)"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return 0;
    return trimmed.toLongLong();
}

// The sign is written apart from the number, so a negative value is negated first to keep a second
// minus out. Zero takes the plus branch and gives "1d20 + 0". The minus is U+2212, not the ASCII
// hyphen, which matters to any code that would parse this text.
QString d20Formula(qint64 modifier) {
    return QStringLiteral("1d20 ") + (modifier >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + u' ' +
           QString::number(modifier < 0 ? -modifier : modifier);
}

// Three layouts come from damage and formula. Without damage it is a d20 roll built from modifier,
// and a formula is ignored; damage with a formula shows that formula and one roll button; damage
// without a formula has no dice to show and offers a single use button.
RollDialog::RollDialog(QString characterName, RollVisibility visibility, qint64 modifier, QString title,
                       std::optional<QString> warning, bool damage, std::optional<QString> formula,
                       QWidget* parent)
    : QDialog(parent)
    , _visibility(visibility) {
    setObjectName(QStringLiteral("roll_dialog"));
    setMaximumWidth(400);
    setStyleSheet(QStringLiteral("#roll_dialog { background: %1; }").arg(AppColors::cardBackground().name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(8);
    const auto centred = [column](QWidget* widget) {
        column->addWidget(widget, 0, Qt::AlignHCenter);
        return widget;
    };
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("roll_dialog_title"));
    heading->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(AppColors::onSurface().name()));
    centred(heading);
    auto* who = new QLabel(characterName);
    who->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary().name()));
    centred(who);
    if (warning) {
        auto* box = new QLabel(QStringLiteral("⚠ ") + *warning);
        box->setObjectName(QStringLiteral("roll_dialog_warning"));
        box->setWordWrap(true);
        box->setStyleSheet(
            QStringLiteral("border: 1px solid #FB8C00; border-radius: 6px; padding: 4px 8px; color: #FB8C00;"
                           " font-size: 11px;"));
        centred(box);
    }
    const QString icon = !damage   ? QStringLiteral("die")
                         : formula ? QStringLiteral("flame")
                                   : QStringLiteral("sparkles");
    centred(tabletopIcon(icon, 40, AppColors::primary()));
    auto* under = new QLabel(!damage ? QStringLiteral("d20") : formula.value_or(QString()));
    under->setObjectName(QStringLiteral("roll_dialog_dice"));
    under->setStyleSheet(
        QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::textSecondary().name()));
    centred(under);
    if (!damage || formula) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("roll_dialog_formula_row"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // The enclosing condition guarantees a formula whenever damage is set, so the dereference
        // depends on that test staying as it is.
        auto* shown = new QLabel(damage ? *formula : d20Formula(modifier));
        shown->setObjectName(QStringLiteral("roll_dialog_formula"));
        auto* caption = new QLabel(l10n::tr(QStringLiteral("dndroll_formula")));
        caption->setStyleSheet(
            QStringLiteral("font-style: italic; color: %1;").arg(AppColors::textSecondary().name()));
        rowLayout->addWidget(shown);
        rowLayout->addStretch();
        rowLayout->addWidget(caption);
        column->addWidget(row);
    }
    _bonus = new QLineEdit;
    _bonus->setObjectName(QStringLiteral("roll_dialog_bonus"));
    _bonus->setPlaceholderText(l10n::tr(QStringLiteral("dndroll_situational_bonus_hint")));
    // A hint for on-screen keyboards only; other text can still be typed, and parseSignedBonus()
    // turns it into 0.
    _bonus->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(_bonus);

    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("roll_dialog_settings"));
    const DndBorder gold = DndColors::goldBorder();
    settings->setStyleSheet(
        QStringLiteral("#roll_dialog_settings { border: %1px solid %2; border-radius: 8px; }")
            .arg(QString::number(gold.width), gold.color.name(QColor::HexArgb)));
    auto* form = new QFormLayout(settings);
    form->setContentsMargins(10, 8, 10, 8);
    auto* configuration = new QLabel(l10n::tr(QStringLiteral("dndroll_configuration")));
    configuration->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 11px; border: none; color: %1;")
            .arg(DndColors::parchment().name()));
    form->addRow(configuration);
    auto* visibilityBox = new QComboBox;
    visibilityBox->setObjectName(QStringLiteral("roll_dialog_visibility"));
    // The handler below casts the row number straight back to RollVisibility and the initial row
    // is the enumerator's value, so this list must stay in the order of the enumerators, counted
    // from 0.
    for (RollVisibility each : {RollVisibility::everyone, RollVisibility::gm, RollVisibility::roller})
        visibilityBox->addItem(rollVisibilityName(each), int(each));
    visibilityBox->setCurrentIndex(int(_visibility));
    connect(visibilityBox, &QComboBox::activated, this,
            [this](int index) { _visibility = RollVisibility(index); });
    form->addRow(l10n::tr(QStringLiteral("dndroll_roll_mode")), visibilityBox);
    auto* rollerBox = new QComboBox;
    rollerBox->setObjectName(QStringLiteral("roll_dialog_roller"));
    rollerBox->addItem(l10n::trArgs(QStringLiteral("dndroll_as_character"), {{"name", characterName}}), true);
    rollerBox->addItem(l10n::tr(QStringLiteral("dndroll_as_user")), false);
    rollerBox->setCurrentIndex(RollDialogMemory::rollAsCharacter ? 0 : 1);
    // activated reports only choices made by the user, so setting the initial row above does not
    // write to the memory. Row 0 is the character.
    connect(rollerBox, &QComboBox::activated, this,
            [](int index) { RollDialogMemory::rollAsCharacter = index == 0; });
    form->addRow(l10n::tr(QStringLiteral("dndroll_roller")), rollerBox);
    auto* resultOnly = new QCheckBox;
    resultOnly->setObjectName(QStringLiteral("roll_dialog_result_only"));
    resultOnly->setChecked(RollDialogMemory::resultOnly);
    connect(resultOnly, &QCheckBox::toggled, this, [](bool on) { RollDialogMemory::resultOnly = on; });
    form->addRow(l10n::tr(QStringLiteral("dndroll_result_only")), resultOnly);
    column->addWidget(settings);

    auto* actions = new QHBoxLayout;
    if (!damage) {
        const QList<std::pair<QString, int>> modes{{QStringLiteral("dndroll_advantage"), 1},
                                                   {QStringLiteral("dndroll_normal"), 0},
                                                   {QStringLiteral("dndroll_disadvantage"), -1}};
        for (const auto& [key, mode] : modes) {
            auto* button = new QPushButton(l10n::tr(key));
            // Shifted by one so that the suffix is not negative: mode 1 becomes
            // roll_dialog_mode_2, 0 ends in 1 and -1 ends in 0.
            button->setObjectName(QStringLiteral("roll_dialog_mode_%1").arg(mode + 1));
            button->setStyleSheet(outlinedButtonStyle(AppColors::primary()));
            connect(button, &QPushButton::clicked, this, [this, m = mode] { submit(m); });
            actions->addWidget(button, 1);
        }
    } else {
        auto* button = new QPushButton(
            l10n::tr(formula ? QStringLiteral("dndtab_roll_damage") : QStringLiteral("dndtab_use")));
        button->setObjectName(QStringLiteral("roll_dialog_damage"));
        button->setIcon(tabletopIconSet(formula ? QStringLiteral("flame") : QStringLiteral("check"),
                                        AppColors::onFill(AppColors::primary()), 16));
        button->setStyleSheet(primaryButtonStyle());
        connect(button, &QPushButton::clicked, this, [this] { submit(0); });
        actions->addWidget(button, 1);
    }
    column->addLayout(actions);
}

// The result is stored before accept(), because accepting closes the dialog and lets
// showRollDialog() go on to read it.
void RollDialog::submit(int mode) {
    _result = RollConfig{mode, parseSignedBonus(_bonus->text()), _visibility,
                         RollDialogMemory::rollAsCharacter, RollDialogMemory::resultOnly};
    accept();
}

QCoro::Task<std::optional<RollConfig>> showRollDialog(QWidget* context, QString characterName,
                                                      RollVisibility visibility, qint64 modifier,
                                                      QString title, std::optional<QString> warning,
                                                      bool damage, std::optional<QString> formula) {
    // The QPointer goes null if the dialog is destroyed during the wait, for instance with its
    // parent window; the caller then gets none, as after a dismissal.
    QPointer<RollDialog> dialog =
        new RollDialog(std::move(characterName), visibility, modifier, std::move(title), std::move(warning),
                       damage, std::move(formula), context ? context->window() : nullptr);
    co_await openDialogAndWait(dialog);
    // This is the dialog's own result(), which hides the integer one of QDialog. It is copied out
    // before the dialog is scheduled for deletion.
    std::optional<RollConfig> chosen = dialog ? dialog->result() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

} // namespace belmiq
