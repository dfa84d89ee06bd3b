#include "features/home/widgets/dialogs/wear_hat_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "shared/hats/hat_catalog.h"
#include "shared/widgets/dialog_outcome.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kMaxWidth = 316;
constexpr int kTile = 84;

QIcon hatPreview(const QString& hatId) {
    const Hat* hat = hatById(hatId);
    QPixmap pixmap(QSize(56, 56) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    if (hat) {
        QSvgRenderer renderer(
            hat->previewSvgIn(QColor(kHatDefaultAccent), QColor(kHatDefaultSecond)).toUtf8());
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, 56, 56));
    }
    return QIcon(pixmap);
}

} // namespace

WearHatDialog::WearHatDialog(const Member& member, OnPick onPick, QWidget* parent)
    : QDialog(parent)
    , _available(availableHats(member.roles))
    , _selected(member.wornHat())
    , _onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("wear_hat_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("wear_hat_title")));
    setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    auto* title = new QLabel(l10n::tr(QStringLiteral("wear_hat_title")));
    QFont bold = appFont(17);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    auto* desc = new QLabel(l10n::tr(QStringLiteral("wear_hat_desc")));
    desc->setWordWrap(true);
    desc->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(desc);
    if (_available.isEmpty()) {
        auto* none = new QLabel(l10n::tr(QStringLiteral("wear_hat_none")));
        none->setObjectName(QStringLiteral("wear_hat_none"));
        none->setWordWrap(true);
        column->addWidget(none);
        return;
    }
    auto* grid = new QGridLayout;
    QList<std::optional<QString>> cards{std::nullopt};
    for (const QString& id : _available)
        cards.append(id);
    for (int i = 0; i < cards.size(); ++i) {
        const std::optional<QString> id = cards[i];
        auto* card = new QToolButton;
        card->setObjectName(id ? QStringLiteral("wear_hat_") + *id : QStringLiteral("wear_hat_no_hat"));
        card->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        card->setFixedSize(kTile, kTile);
        card->setCheckable(true);
        card->setChecked(id == _selected);
        card->setCursor(Qt::PointingHandCursor);
        const Hat* hat = id ? hatById(id) : nullptr;
        card->setText(hat ? hatDisplayName(*hat) : id ? *id : l10n::tr(QStringLiteral("wear_hat_no_hat")));
        if (id)
            card->setIcon(hatPreview(*id));
        card->setIconSize(QSize(44, 44));
        connect(card, &QToolButton::clicked, this,
                [this, id] { spawn(pick(id), this, QStringLiteral("wearing a hat")); });
        grid->addWidget(card, i / 3, i % 3);
    }
    column->addLayout(grid);
}

QCoro::Task<> WearHatDialog::pick(std::optional<QString> hatId) {
    if (_busy)
        co_return;
    QPointer<WearHatDialog> self(this);
    _selected = hatId;
    _busy = true;
    for (QToolButton* card : findChildren<QToolButton*>())
        card->setChecked(card->objectName() ==
                         (hatId ? QStringLiteral("wear_hat_") + *hatId : QStringLiteral("wear_hat_no_hat")));
    if (_onPick)
        co_await _onPick(hatId);
    if (self)
        accept();
}

QCoro::Task<> showWearHatPicker(QWidget* parent, Member member, WearHatDialog::OnPick onPick) {
    auto* dialog = new WearHatDialog(member, std::move(onPick), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
