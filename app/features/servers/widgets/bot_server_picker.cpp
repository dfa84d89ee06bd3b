/*
 * Asks which server should get a bot while the install checks are still running. The constructor
 * draws all servers as undecided, then spawns one runCheck() per server, and each finished check
 * stores its answer in `_checks` and redraws the list. rebuildRows() orders and ranks the servers
 * by those answers and makes just the allowed ones clickable. A click stores the server in
 * `_chosen` and accepts, which ask() turns into its result.
 */
#include "features/servers/widgets/bot_server_picker.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// A server without a name is shown by its id, so no row is blank.
QString botServerTitle(const Server& server) {
    return server.name.isEmpty() ? server.id : server.name;
}

// One server: a button when allowed, a dimmed line with a spinner or the refusal otherwise.
QWidget* botServerRow(const Server& server, int rank) {
    // Ranks as used here: 2 is allowed, 1 still being checked, 0 refused. Only rank 2 yields a
    // QPushButton, and rebuildRows() relies on that type to decide what can be clicked.
    if (rank == 2) {
        auto* button = new QPushButton(botServerTitle(server));
        button->setProperty("variant", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("text-align: left; color: %1; padding: 8px 10px;")
                                  .arg(AppColors::onSurface70().name(QColor::HexArgb)));
        return button;
    }
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(botLabel(botServerTitle(server), 14, &AppColors::onSurface30));
    if (rank == 0)
        texts->addWidget(
            botLabel(l10n::tr(QStringLiteral("bot_install_needs_manage")), 11, &AppColors::onSurface38));
    line->addLayout(texts, 1);
    if (rank == 1) {
        auto* spinner = new BusyRing(14);
        line->addWidget(spinner);
    }
    return row;
}

} // namespace

BotServerPicker::BotServerPicker(QList<Server> servers, InstallCheck check, QWidget* parent)
    : QDialog(parent)
    , _servers(std::move(servers))
    , _check(std::move(check)) {
    setObjectName(QStringLiteral("bot_server_picker"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("add_bot_to_server")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(botDialogTitle(l10n::tr(QStringLiteral("add_bot_to_server"))));
    auto* list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(2);
    QScrollArea* scroll = plainScrollArea(list);
    scroll->setFixedWidth(320);
    scroll->setMaximumHeight(300);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox;
    addBotCancelButton(*buttons, *this, QStringLiteral("bot_server_picker_cancel"));
    column->addWidget(buttons);
    // Comes before the checks so the list is visible while they run. A check that finishes without
    // suspending calls rebuildRows() from within the loop below, so `_rows` has to exist by now.
    rebuildRows();
    for (const Server& server : _servers)
        spawn(runCheck(server), this, QStringLiteral("checking where bots may be installed"));
}

// Takes the server by value because the coroutine can outlive the loop that started it.
QCoro::Task<> BotServerPicker::runCheck(Server server) {
    StillShown shown(this);
    bool allowed = false;
    try {
        // The call sits inside the try as well as the await, so a check that throws before
        // returning its task is caught too.
        QCoro::Task<bool> checking = _check(server);
        allowed = co_await std::move(checking);
    } catch (...) {
        // A check that fails counts as a refusal.
        allowed = false;
    }
    // The dialog may have closed during the await, so no member may be touched before this test.
    if (!shown)
        co_return;
    // Answers are keyed by id, so servers sharing an id would share one answer.
    _checks.insert(server.id, allowed);
    rebuildRows();
}

void BotServerPicker::rebuildRows() {
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // An answer can change a server's position as well as its look, so the whole list is rebuilt
    // instead of one row.
    for (const Server& server : orderBotServers(_servers, _checks)) {
        const int rank = botServerRank(server, _checks);
        QWidget* row = botServerRow(server, rank);
        row->setObjectName(QStringLiteral("bot_server_") + server.id);
        // Spinner and refusal rows are plain widgets, so the cast gives null and they get no click
        // handler.
        if (auto* button = qobject_cast<QPushButton*>(row))
            connect(button, &QPushButton::clicked, this, [this, server] {
                _chosen = server;
                accept();
            });
        _rows->addWidget(row);
    }
    _rows->addStretch(1);
    // Fits the list widget inside the scroll area to its new rows, whose heights differ by rank.
    _rows->parentWidget()->adjustSize();
}

QCoro::Task<std::optional<Server>> BotServerPicker::ask(QWidget* parent, QList<Server> servers,
                                                        InstallCheck check) {
    // The outer optional is empty when the dialog was dismissed, the inner one is chosen(). The
    // code below merges them into one.
    QCoro::Task<std::optional<std::optional<Server>>> asking = askAccepted<std::optional<Server>>(
        new BotServerPicker(std::move(servers), std::move(check), parent),
        [](BotServerPicker& picker) { return picker.chosen(); }, OutsideClick::closes);
    const std::optional<std::optional<Server>> chosen = co_await std::move(asking);
    if (!chosen)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace belmiq
