#include "features/servers/widgets/role_hat_section.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/avatar/worn_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kAvatarSize = 28;

QLabel* styledLabel(int pixelSize, bool bold, const QColor& color) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// The name the section speaks of: the role's, or "this role" while it has none.
QString shownRoleName(const QString& roleName) {
    const QString trimmed = roleName.trimmed();
    return trimmed.isEmpty() ? l10n::tr(QStringLiteral("role_hat_this_role")) : trimmed;
}

} // namespace

QList<QString> RoleHatSection::offeredHatIds() {
    QList<QString> ids;
    for (const Hat& hat : hatCatalog())
        ids.append(hat.id);
    // The explorer's hat stands beside the scout's hood, its closest kin.
    const QString explorer = QStringLiteral("explorer_hat");
    if (ids.removeOne(explorer))
        ids.insert(ids.indexOf(QStringLiteral("scout_hood")) + 1, explorer);
    return ids;
}

RoleHatSection::RoleHatSection(QString roleName, std::optional<QString> hatId,
                               std::function<void(std::optional<QString>)> onChoose, QWidget* parent)
    : QWidget(parent)
    , _roleName(std::move(roleName))
    , _hatId(std::move(hatId)) {
    setObjectName(QStringLiteral("role_hat_section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel* title = styledLabel(14, true, AppColors::onSurface());
    title->setText(l10n::tr(QStringLiteral("reward_hat_label")));
    heading->addWidget(title);
    auto* fresh = new QLabel(QStringLiteral("NEW"));
    QFont freshFont = appFont(9);
    freshFont.setBold(true);
    freshFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    fresh->setFont(freshFont);
    fresh->setStyleSheet(
        QStringLiteral("color: white; background: #8445EE; border-radius: 4px; padding: 1px 5px;"));
    heading->addWidget(fresh);
    heading->addStretch(1);
    column->addLayout(heading);

    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("role_hat_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#role_hat_card { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppColors::cardBackground().name(QColor::HexArgb),
                 AppColors::dividerLight().name(QColor::HexArgb)));
    _previewRow = new QHBoxLayout(card);
    _previewRow->setContentsMargins(12, 10, 12, 10);
    _previewRow->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _hatName = styledLabel(13, true, AppColors::onSurface());
    _hatName->setObjectName(QStringLiteral("role_hat_name"));
    texts->addWidget(_hatName);
    _description = styledLabel(12, false, AppColors::textSecondary());
    _description->setObjectName(QStringLiteral("role_hat_description"));
    _description->setWordWrap(true);
    texts->addWidget(_description);
    _previewRow->addLayout(texts, 1);
    column->addWidget(card);

    HatSelectGrid::Options options;
    options.hatIds = offeredHatIds();
    options.selected = _hatId;
    options.onSelect = std::move(onChoose);
    options.showNone = true;
    options.tileSize = 94;
    _grid = new HatSelectGrid(std::move(options));
    _grid->setObjectName(QStringLiteral("role_hat_grid"));
    column->addWidget(_grid);
    refreshPreview();
}

void RoleHatSection::setRoleName(const QString& name) {
    _roleName = name;
    refreshPreview();
}

void RoleHatSection::setHat(const std::optional<QString>& hatId) {
    _hatId = hatId;
    _grid->setSelected(hatId);
    refreshPreview();
}

void RoleHatSection::refreshPreview() {
    const QString name = shownRoleName(_roleName);
    const Hat* hat = hatById(_hatId);
    // The preview is drawn for one look; a new look gets a new one.
    delete _avatar;
    _avatar = new WornAvatar(
        kAvatarSize, WornLook{name, std::nullopt, hat ? std::optional(hat->id) : std::nullopt, std::nullopt});
    _avatar->setObjectName(QStringLiteral("role_hat_avatar"));
    _previewRow->insertWidget(0, _avatar, 0, Qt::AlignVCenter);
    _hatName->setText(hat ? hatDisplayName(*hat) : l10n::tr(QStringLiteral("reward_no_hat")));
    _description->setText(
        l10n::trArgs(hat ? QStringLiteral("role_hat_desc") : QStringLiteral("role_hat_none_desc"),
                     {{QStringLiteral("role"), name}}));
}

} // namespace belmiq
