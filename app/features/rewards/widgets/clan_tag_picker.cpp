/*
 * Lets a user pick which community's clan tag to wear and whether the clan banner flies. The
 * widget keeps its own worn id, banner flag, busy flag and failure state, and shows them by
 * replacing its whole body on each rebuild. A tap starts a coroutine that stores the new state,
 * rebuilds, awaits the service, then confirms or restores the state and rebuilds again. Both kinds
 * of save share the busy flag, so one runs at a time. Changes to the shared server list also
 * rebuild the body, except during a save.
 */
#include "features/rewards/widgets/clan_tag_picker.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/clan_banner_service.h"
#include "core/services/profile_service.h"
#include "core/utils/spawn.h"
#include "features/servers/providers/server_providers.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/rebuilt_content.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// One choice of the picker: a rounded pill, filled and checked when selected.
class ClanOption : public QWidget {
public:
    // An empty onTap makes an inert pill with an arrow cursor, which is how the options look while
    // a save runs.
    ClanOption(bool selected, std::function<void()> onTap)
        : _selected(selected)
        , _onTap(std::move(onTap)) {
        setAttribute(Qt::WA_Hover);
        setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 6, 12, 6);
        line->setSpacing(6);
        if (selected) {
            // This blank widget only reserves 15 by 15 pixels in the layout; paintEvent draws the
            // check mark over its geometry.
            auto* check = new QWidget;
            check->setFixedSize(15, 15);
            line->addWidget(check);
            _check = check;
        }
    }
    // The cast holds because the constructor installs a QHBoxLayout; another layout type there
    // would break it.
    QHBoxLayout* line() { return static_cast<QHBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = _selected ? AppColors::primary() : AppColors::inputFill();
        if (_selected)
            fill.setAlphaF(0.18f);
        painter.setPen(_selected ? QPen(AppColors::primaryLight(), 1) : Qt::NoPen);
        painter.setBrush(fill);
        // The half-pixel inset centres the 1-pixel outline on whole pixels, so the widget's edge
        // does not cut it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (_check)
            paintPeopleIcon(painter, PeopleIcon::check, QRectF(_check->geometry()),
                            AppColors::primaryLight());
    }
    // Acts on release inside the pill, so a user can press, drag out and let go without choosing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    bool _selected;
    std::function<void()> _onTap;
    QWidget* _check = nullptr;
};

} // namespace

ClanTagPicker::ClanTagPicker(std::optional<QString> wornServerId, bool bannerHidden, QWidget* parent)
    : QWidget(parent)
    , _wornId(std::move(wornServerId))
    , _bannerShown(!bannerHidden) {
    setObjectName(QStringLiteral("clan_tag_picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    Provider<QList<Server>>& servers = ServerProviders::instance().servers();
    // A list change during a save is skipped without being lost: the save ends in its own rebuild,
    // which reads the list afresh.
    connect(&servers, &ProviderBase::changed, this, [this] {
        if (!_busy)
            rebuild();
    });
    // The communities' tags may have changed since the list was read.
    if (servers.hasValue())
        servers.refresh();
    else
        servers.ensure();
    rebuild();
}

// An empty result means either that no tag can be worn or that the list has not loaded; fillBody
// asks the provider which it is. Each server returned has a clanTag, and option() relies on that
// when it dereferences it.
QList<Server> ClanTagPicker::candidates() const {
    QList<Server> wearable;
    const std::optional<QList<Server>>& servers = ServerProviders::instance().servers().value();
    if (!servers)
        return wearable;
    for (const Server& server : *servers)
        if (server.clanTag && isValidClanTag(*server.clanTag))
            wearable << server;
    return wearable;
}

// _wornId is kept even when no candidate matches, so the worn tag can appear once the list loads.
// Without a match fillBody leaves out the banner switch and, if it shows options, selects "none".
std::optional<QString> ClanTagPicker::shownWornId() const {
    if (!_wornId)
        return std::nullopt;
    for (const Server& server : candidates())
        if (server.id == *_wornId)
            return _wornId;
    return std::nullopt;
}

QCoro::Task<> ClanTagPicker::choose(std::optional<QString> serverId) {
    if (_busy)
        co_return;
    StillShown shown(this);
    // Stays empty when "none" is chosen or the id is not among the candidates.
    std::optional<QString> baseUrl;
    for (const Server& server : candidates())
        if (serverId && server.id == *serverId)
            baseUrl = server.apiUrl;
    const std::optional<QString> previous = _wornId;
    _wornId = serverId;
    // Must be set before the rebuild, so that the new pills get no tap handler and the switch is
    // disabled during the wait.
    _busy = true;
    _failed = false;
    _failureKey.reset();
    rebuild();
    const ClanWearOutcome outcome = co_await ProfileService::instance().wearClanWithReason(serverId, baseUrl);
    // The picker may be gone after the await, so no member may be touched before this check.
    if (!shown)
        co_return;
    _busy = false;
    if (!outcome.me) {
        _wornId = previous;
        _failed = true;
        _failureKey = outcome.errorKey;
    } else {
        // The returned profile decides, so the selection follows the id it holds even if that
        // differs from the one asked for.
        _wornId = outcome.me->clanServerId;
    }
    rebuild();
}

QCoro::Task<> ClanTagPicker::setBannerShown(bool shownNow) {
    if (_busy)
        co_return;
    StillShown shown(this);
    _bannerShown = shownNow;
    _busy = true;
    _failed = false;
    _failureKey.reset();
    rebuild();
    const bool saved = co_await ClanBannerService::setShown(shownNow);
    if (!shown)
        co_return;
    _busy = false;
    if (!saved) {
        // Negating the request restores the old value, because the switch's handler only passes a
        // value that differs from _bannerShown. No failure key is set on this path, so the general
        // message is shown.
        _bannerShown = !shownNow;
        _failed = true;
    }
    rebuild();
}

void ClanTagPicker::rebuild() {
    fillBody();
    _body->show(); // with all its parts, so they show at once
}

void ClanTagPicker::fillBody() {
    _body = replaceContentLater(_body, *layout());
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(
        plainLabel(l10n::tr(QStringLiteral("clan_tag")), 12, AppColors::onSurface(), QFont::DemiBold));
    column->addWidget(
        plainLabel(l10n::tr(QStringLiteral("clan_tag_wear_desc")), 12, AppColors::textSecondary()));
    const QList<Server> wearable = candidates();
    const std::optional<QString> worn = shownWornId();
    if (wearable.isEmpty() && !ServerProviders::instance().servers().hasValue()) {
        auto* loading = new BusyRing(16, 2);
        loading->setObjectName(QStringLiteral("clan_picker_loading"));
        column->addWidget(loading, 0, Qt::AlignLeft);
    } else if (wearable.isEmpty()) {
        QLabel* empty =
            plainLabel(l10n::tr(QStringLiteral("clan_tag_none_available")), 12, AppColors::textSecondary());
        empty->setObjectName(QStringLiteral("clan_picker_empty"));
        column->addWidget(empty);
    } else {
        auto* options = new QWidget;
        auto* wrap = new WrapLayout(8, 0, options);
        wrap->addWidget(option(QStringLiteral("clan_option_none"), std::nullopt, !worn));
        for (const Server& server : wearable)
            wrap->addWidget(option(QStringLiteral("clan_option_") + server.id, server, worn == server.id));
        column->addWidget(options);
    }
    if (worn) {
        auto* fly = new SwitchRow(l10n::tr(QStringLiteral("clan_banner_fly")),
                                  l10n::tr(QStringLiteral("clan_banner_fly_desc")));
        fly->setObjectName(QStringLiteral("clan_banner_shown"));
        // Set before the signal is connected, so that a rebuild does not start a save by itself.
        fly->toggle()->setChecked(_bannerShown);
        fly->setRowEnabled(!_busy);
        connect(fly->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
            if (on != _bannerShown)
                spawn(setBannerShown(on), this, QStringLiteral("showing the clan banner"));
        });
        column->addWidget(fly);
    }
    if (_failed) {
        QLabel* failure = plainLabel(l10n::tr(_failureKey.value_or(QStringLiteral("action_failed"))), 12,
                                     AppColors::pick(QColor(0xF44336), QColor(0xB42318)));
        failure->setObjectName(QStringLiteral("clan_picker_failed"));
        column->addWidget(failure);
    }
}

QWidget* ClanTagPicker::option(const QString& name, const std::optional<Server>& server, bool selected) {
    // The handler takes its own copy of the id, since the server reference need not outlive this
    // call.
    std::function<void()> tap;
    if (!_busy)
        tap = [this, id = server ? std::optional<QString>(server->id) : std::nullopt] {
            spawn(choose(id), this, QStringLiteral("wearing a clan tag"));
        };
    auto* choice = new ClanOption(selected, std::move(tap));
    choice->setObjectName(name);
    if (!server) {
        choice->line()->addWidget(
            plainLabel(l10n::tr(QStringLiteral("clan_tag_none")), 13, AppColors::onSurface()));
        return choice;
    }
    choice->line()->addWidget(new ClanTagChip(ClanTag{*server->clanTag, server->id, server->name}, 11));
    QLabel* title = plainLabel(QString(), 13, AppColors::onSurface());
    title->setWordWrap(false);
    // The name is measured in the label's own font, hence the text is set after the label is made.
    // A name wider than 160 pixels ends in an ellipsis on one line.
    title->setText(QFontMetrics(title->font()).elidedText(server->name, Qt::ElideRight, 160));
    choice->line()->addWidget(title);
    return choice;
}

} // namespace belmiq
