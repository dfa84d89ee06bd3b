/*
 * Shows the hats a member's roles grant and saves the one picked through an asynchronous callback.
 * A tile's selection starts the pick() coroutine, which marks the choice, awaits the callback and
 * then accepts the dialog. The busy flag admits a single pick, and showWearHatPicker() wraps the
 * whole in an awaitable call.
 */
#include "features/home/widgets/dialogs/wear_hat_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "shared/hats/hat_picker.h"
#include "shared/widgets/dialog_outcome.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Less the 20 px margins on both sides this leaves 276, three times kTileSize.
constexpr int kMaxWidth = 316;
constexpr double kTileSize = 92;

} // namespace

WearHatDialog::WearHatDialog(const Member& member, OnPick onPick, QWidget* parent)
    : QDialog(parent)
    , _available(availableHats(member.roles))
    , _selected(member.wornHat())
    , _onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("wear_hat_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("wear_hat_title")));
    // As wide as it may be, so that the grid lays its rows out for that width.
    setFixedWidth(kMaxWidth);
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
    // Without hats no grid is made and _grid stays null. pick() relies on the grid, but only the
    // grid's onSelect starts it.
    if (_available.isEmpty()) {
        auto* none = new QLabel(l10n::tr(QStringLiteral("wear_hat_none")));
        none->setObjectName(QStringLiteral("wear_hat_none"));
        none->setWordWrap(true);
        column->addWidget(none);
        return;
    }
    HatSelectGrid::Options options;
    options.hatIds = _available;
    options.selected = _selected;
    options.showNone = true;
    options.tileSize = kTileSize;
    options.onSelect = [this](std::optional<QString> hatId) {
        spawn(pick(std::move(hatId)), this, QStringLiteral("wearing a hat"));
    };
    _grid = new HatSelectGrid(std::move(options));
    column->addWidget(_grid);
}

// hatId is taken by value so that it lives in the coroutine's frame while the save is awaited.
QCoro::Task<> WearHatDialog::pick(std::optional<QString> hatId) {
    if (_busy)
        co_return;
    // The dialog may be deleted during the wait, so after the co_await it is reached only through
    // this pointer.
    QPointer<WearHatDialog> self(this);
    _selected = hatId;
    // Set before the first suspension, so a second click during the save returns at once.
    _busy = true;
    _grid->setSelected(hatId);
    if (_onPick)
        co_await _onPick(hatId);
    if (self)
        accept();
}

// The parameters are taken by value, as a coroutine can outlive its caller's arguments. The dialog
// deletes itself on closing and must not be used after the wait.
QCoro::Task<> showWearHatPicker(QWidget* parent, Member member, WearHatDialog::OnPick onPick) {
    auto* dialog = new WearHatDialog(member, std::move(onPick), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
