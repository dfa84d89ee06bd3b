/*
 * Fills one column with the role list, an error text, a busy ring or the editor of one role.
 * refresh() picks among them from the state of the roles provider and the open editor, and it runs
 * again whenever the roles or the permissions change. Clicks and drops on the rows arrive at
 * openRole() and reorder(), while the button leads to askForNewRole(). Edits, deletions and new
 * orders end in a provider refresh, which brings the result back through refresh(). The member
 * coroutines test a StillShown guard after each wait, before they touch the widget again.
 */
#include "features/servers/widgets/role_list_widget.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/role_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/widgets/role_editor_widget.h"
#include "features/servers/widgets/role_rows_view.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// Works on its own copy, so the provider's list keeps its order. The sort is stable: roles with
// equal positions stay in the order they came in, and rows do not swap places between two
// refreshes of the same data.
QList<Role> highestFirst(QList<Role> roles) {
    std::stable_sort(roles.begin(), roles.end(),
                     [](const Role& a, const Role& b) { return a.position > b.position; });
    return roles;
}

// The name of a new role; none when cancelled.
QCoro::Task<std::optional<QString>> askRoleName(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("create_role_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("create_role")));
    dialog->setMinimumWidth(340);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(dialog->windowTitle());
    QFont font = appFont(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("create_role_name"));
    field->setPlaceholderText(l10n::tr(QStringLiteral("role_name")));
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("create_role_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    QPushButton* ok = buttons->addButton(l10n::tr(QStringLiteral("ok")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("create_role_ok"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    field->setFocus();
    QPointer<QLineEdit> text(field);
    QString name;
    // The text is copied out at the moment of acceptance, because the dialog deletes itself on
    // close and the field may be gone once the coroutine resumes. `name` lives in the coroutine's
    // frame, which is still suspended below when this runs.
    QObject::connect(dialog, &QDialog::accepted, dialog, [text, &name] {
        if (text)
            name = text->text();
    });
    auto showing = openDialogAndWait(dialog);
    const std::optional<int> outcome = co_await showing;
    // An outcome with no value also differs from Accepted, so a dialog that ends without a result
    // counts as cancelled. An accepted name is returned as typed, even if blank; the caller trims
    // and rejects it.
    if (outcome != QDialog::Accepted)
        co_return std::nullopt;
    co_return name;
}

} // namespace

// The list, the error text and the ring are built once and share the column, each with stretch 1,
// so whichever is visible takes the full height. The closing refresh() sets their first
// visibility.
RoleListWidget::RoleListWidget(ServerProviders& providers, Notify notify, QWidget* parent)
    : QWidget(parent)
    , _providers(providers)
    , _notify(std::move(notify)) {
    setObjectName(QStringLiteral("role_list"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _listPage = new QWidget;
    auto* list = new QVBoxLayout(_listPage);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);
    _create = new QPushButton(l10n::tr(QStringLiteral("create_role")));
    _create->setObjectName(QStringLiteral("create_role"));
    _create->setProperty("variant", QStringLiteral("outlined"));
    _create->setIcon(homeIcon(HomeIcon::add, AppColors::primary(), 18));
    _create->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppColors::primary().name()));
    connect(_create, &QPushButton::clicked, this,
            [this] { spawn(askForNewRole(), this, QStringLiteral("creating a role")); });
    list->addWidget(_create);
    list->addWidget(settingsDivider());
    _empty = new QLabel(l10n::tr(QStringLiteral("no_roles")));
    _empty->setObjectName(QStringLiteral("no_roles"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    list->addWidget(_empty);
    _rows = new RoleRowsView;
    connect(_rows, &RoleRowsView::roleClicked, this, &RoleListWidget::openRole);
    connect(_rows, &RoleRowsView::reordered, this, [this](const QStringList& order) {
        spawn(reorder(order), this, QStringLiteral("ordering the roles"));
    });
    list->addWidget(_rows);
    list->addStretch(1);
    _listScroll = plainScrollArea(_listPage);
    _column->addWidget(_listScroll, 1);
    _failure = new QLabel;
    _failure->setObjectName(QStringLiteral("role_list_error"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _column->addWidget(_failure, 1);
    _loading = new BusyRing(28, 3);
    _column->addWidget(_loading, 1);

    // Permissions matter as well as roles: they decide which rows the user outranks, and so which
    // ones open and move.
    connect(&providers, &ServerProviders::permissionsChanged, this, &RoleListWidget::refresh);
    connect(&providers.roles(), &ProviderBase::changed, this, &RoleListWidget::refresh);
    refresh();
}

RoleEditorWidget* RoleListWidget::editor() const {
    return _editor;
}

// An open editor takes precedence: while its role is still listed it only receives the fresh copy,
// and the list pages stay untouched. If the role has gone, or the provider holds no value, the
// editor is closed first and the list is shown instead.
void RoleListWidget::refresh() {
    Provider<QList<Role>>& roles = _providers.roles();
    const QList<Role> topFirst = highestFirst(roles.value().value_or(QList<Role>()));
    const auto selected = std::find_if(topFirst.begin(), topFirst.end(), [this](const Role& role) {
        return _selected && role.id == *_selected;
    });
    // closeEditor() calls refresh() again. That nested call finds no editor, so the recursion ends
    // there, and this call then carries on to the list as well. Past this point an open editor
    // implies that `selected` points at a role, which makes the dereference below valid.
    if (selected == topFirst.end() && _editor)
        closeEditor();
    if (_editor) {
        _editor->setListedRole(*selected);
        return;
    }
    // An error counts only once loading has stopped, and the ring appears only when there is no
    // earlier value. A reload with roles already held therefore keeps the list on screen.
    const bool failed = !roles.error().isEmpty() && !roles.isLoading();
    const bool waiting = roles.isLoading() && !roles.hasValue();
    _failure->setVisible(failed);
    _failure->setText(QStringLiteral("Error: ") + roles.error());
    _loading->setVisible(waiting && !failed);
    _listScroll->setVisible(!failed && !waiting);
    if (!failed && !waiting)
        showList(topFirst);
}

void RoleListWidget::showList(const QList<Role>& topFirst) {
    _empty->setVisible(topFirst.isEmpty());
    ServerProviders& providers = _providers;
    _rows->setRoles(topFirst, [&providers](const Role& role) { return providers.currentUserOutranks(role); });
}

// The role is looked up in the provider again instead of being taken from the row, so the editor
// starts from current data. A role that has vanished, or that the user does not outrank, leaves
// the list as it is.
void RoleListWidget::openRole(const QString& roleId) {
    const QList<Role> roles = _providers.roles().value().value_or(QList<Role>());
    const auto found =
        std::find_if(roles.begin(), roles.end(), [&roleId](const Role& role) { return role.id == roleId; });
    if (found == roles.end() || !_providers.currentUserOutranks(*found))
        return;
    _selected = roleId;
    RoleEditorWidget::Actions actions;
    actions.back = [this] { closeEditor(); };
    actions.saved = [this] {
        _providers.roles().refresh();
        refreshMembers();
    };
    actions.deleted = [this] {
        closeEditor();
        _providers.roles().refresh();
        refreshMembers();
    };
    actions.replace = [this](const Role& role) { _providers.replaceRole(role); };
    actions.notify = _notify;
    _editor = new RoleEditorWidget(*found, std::move(actions));
    // Hidden by hand, since refresh() returns before it sets any visibility while an editor is
    // open. The refresh() in closeEditor() brings the right page back.
    _listScroll->hide();
    _failure->hide();
    _loading->hide();
    _column->addWidget(_editor, 1);
}

// After the current event: the editor may be what asked to be closed.
void RoleListWidget::closeEditor() {
    // The selection and the pointer are both cleared before refresh() runs; with the pointer still
    // set, refresh() would treat the editor as open and not show the list.
    _selected.reset();
    if (_editor) {
        _editor->hide();
        _editor->deleteLater();
        _editor = nullptr;
    }
    refresh();
}

// Member rows, role colours, icons and hats show the change everywhere.
void RoleListWidget::refreshMembers() {
    // Goes through every server the members provider has a key for, not just the selected one.
    for (const QString& serverId : _providers.members().keys())
        _providers.members().refresh(serverId);
    _providers.myMember().refresh();
}

QCoro::Task<> RoleListWidget::askForNewRole() {
    StillShown shown(this);
    auto asking = askRoleName(window());
    const std::optional<QString> name = co_await asking;
    // Cancelling and entering only spaces both end here without a message or a request.
    if (!shown || !name || name->trimmed().isEmpty())
        co_return;
    auto creating = _providers.createRole(name->trimmed());
    const bool created = co_await creating;
    if (shown)
        _notify(l10n::tr(created ? QStringLiteral("saved") : QStringLiteral("action_failed")), false);
}

// Each moved role gets its new position, one request after the other; a drop that would move a
// role the user may not edit is not made.
QCoro::Task<> RoleListWidget::reorder(QStringList roleIdsTopFirst) {
    // A drop during a running save is ignored. The rows still carry their old positions then, so
    // new ones worked out from them would be wrong. The view does not rearrange itself on a drop,
    // so nothing has to be put back.
    if (_reordering)
        co_return;
    StillShown shown(this);
    const QList<Role> shownRoles = _rows->roles();
    // A move also shifts roles that were not dragged. With A at 5 and B at 3, dragging B to the
    // top gives B 5 and A 3, so the user must outrank A too. All changes are checked before the
    // first request, so a refused drop leaves nothing half saved.
    const QList<std::pair<QString, qint64>> changes = positionsForOrder(shownRoles, roleIdsTopFirst);
    for (const auto& [roleId, position] : changes)
        for (const Role& role : shownRoles)
            if (role.id == roleId && !_providers.currentUserOutranks(role)) {
                _notify(l10n::tr(QStringLiteral("action_failed")), false);
                co_return;
            }
    _reordering = true;
    // The rows take the new order at once, ahead of the requests. These copies keep their old
    // position numbers until the provider delivers new ones.
    QList<Role> moved;
    for (const QString& id : roleIdsTopFirst)
        for (const Role& role : shownRoles)
            if (role.id == id)
                moved.append(role);
    _rows->setRoles(moved, [this](const Role& role) { return _providers.currentUserOutranks(role); });
    bool allSaved = true;
    RoleService& service = RoleService::instance();
    for (const auto& [roleId, position] : changes) {
        RoleChanges moved;
        moved.position = position;
        auto saving = service.changeRole(roleId, moved);
        const std::optional<Role> saved = co_await saving;
        if (!shown)
            co_return;
        // One failed save does not stop the others; the failure is remembered and reported once at
        // the end.
        allSaved = allSaved && saved.has_value();
    }
    _reordering = false;
    // Refreshed even after a failure, so that the list follows what was really saved and not the
    // order shown in advance.
    _providers.roles().refresh();
    refreshMembers();
    if (!allSaved)
        _notify(l10n::tr(QStringLiteral("action_failed")), false);
}

} // namespace belmiq
