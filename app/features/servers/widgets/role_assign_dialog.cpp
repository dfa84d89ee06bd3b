#include "features/servers/widgets/role_assign_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/role_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/providers/server_providers.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// The dot of radius 8 in the role's colour.
class RoleDot : public QWidget {
public:
    explicit RoleDot(QColor color)
        : _color(std::move(color)) {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(rect());
    }

private:
    QColor _color;
};

void clearLayout(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

RoleAssignDialog::RoleAssignDialog(ServerProviders& providers, QString userId,
                                   const QStringList& assignedRoleIds, QWidget* parent)
    : QDialog(parent)
    , _providers(providers)
    , _userId(std::move(userId))
    , _assigned(assignedRoleIds.begin(), assignedRoleIds.end()) {
    setObjectName(QStringLiteral("role_assign_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("manage_roles")));
    setFixedWidth(350);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle());
    QFont font = appFont(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    _rows = new QVBoxLayout;
    _rows->setSpacing(2);
    column->addLayout(_rows);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(l10n::tr(QStringLiteral("close")), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("role_assign_close"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    connect(&providers.roles(), &ProviderBase::changed, this, &RoleAssignDialog::refresh);
    connect(&providers, &ServerProviders::permissionsChanged, this, &RoleAssignDialog::refresh);
    refresh();
}

QCoro::Task<> RoleAssignDialog::openAndWait(QWidget* parent, QString userId, QStringList assignedRoleIds) {
    auto* dialog =
        new RoleAssignDialog(ServerProviders::instance(), std::move(userId), assignedRoleIds, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto showing = openDialogAndWait(dialog);
    co_await showing;
}

void RoleAssignDialog::refresh() {
    clearLayout(*_rows);
    _boxes.clear();
    Provider<QList<Role>>& provider = _providers.roles();
    if (provider.isLoading() && !provider.hasValue()) {
        _rows->addWidget(new BusyRing(24), 0, Qt::AlignCenter);
        return;
    }
    if (!provider.error().isEmpty() && !provider.isLoading()) {
        auto* failure = new QLabel(QStringLiteral("Error: ") + provider.error());
        failure->setWordWrap(true);
        _rows->addWidget(failure);
        return;
    }
    QList<Role> roles = provider.value().value_or(QList<Role>());
    std::stable_sort(roles.begin(), roles.end(),
                     [](const Role& a, const Role& b) { return a.position > b.position; });
    for (const Role& role : roles) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("role_assign_row_") + role.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        line->addWidget(new RoleDot(roleColorOf(role.color).value_or(AppColors::textSecondary())));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(role.name.isEmpty() ? QStringLiteral("Role") : role.name);
        name->setTextFormat(Qt::PlainText);
        name->setFont(appFont(14));
        texts->addWidget(name);
        if (role.isDefault) {
            auto* note = new QLabel(l10n::tr(QStringLiteral("default_role")));
            note->setFont(appFont(11));
            note->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
            texts->addWidget(note);
        }
        line->addLayout(texts, 1);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("role_assign_") + role.id);
        box->setChecked(role.isDefault || _assigned.contains(role.id));
        box->setEnabled(!role.isDefault && !_pending.contains(role.id) &&
                        _providers.currentUserOutranks(role));
        connect(box, &QCheckBox::clicked, this, [this, box, id = role.id](bool ticked) {
            // The box shows the server's answer, not the click.
            box->setChecked(!ticked);
            spawn(toggle(id, ticked), this, QStringLiteral("changing a member's roles"));
        });
        line->addWidget(box);
        _boxes.insert(role.id, box);
        _rows->addWidget(row);
    }
}

QCoro::Task<> RoleAssignDialog::toggle(QString roleId, bool ticked) {
    StillShown shown(this);
    _pending.insert(roleId);
    refresh();
    RoleService& service = RoleService::instance();
    auto changing = ticked ? service.assignRole(roleId, _userId) : service.removeRole(roleId, _userId);
    const bool changed = co_await changing;
    if (!shown)
        co_return;
    if (changed) {
        for (const QString& serverId : _providers.members().keys())
            _providers.members().refresh(serverId);
        _providers.myMember().refresh();
        if (ticked)
            _assigned.insert(roleId);
        else
            _assigned.remove(roleId);
    }
    _pending.remove(roleId);
    refresh();
}

} // namespace belmiq
