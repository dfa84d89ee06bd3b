/*
 * Shows one server's billing state as a page that is built again from its fields whenever they
 * change. A load asks for the subscription, the hosting record and the plan catalogue in turn,
 * stores them together and lets rebuild swap the single content widget. Opening the portal starts
 * a poll loop that repeats the load, and the app's return to the foreground ends the wait with one
 * more. The awaiting flag and the poll run number decide which of these may go on, and each
 * coroutine checks that the page still exists before it touches a field after a wait.
 */
#include "features/servers/screens/billing_screen.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/core_client.h"
#include "core/services/hosting_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/failure_text.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/servers/widgets/hosted_server_card.h"
#include "features/servers/widgets/server_glyphs.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/rebuilt_content.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Keeps having no subscription apart from having a tier, so that gaining or losing one counts as a
// change too.
std::optional<QString> tierOf(const std::optional<SubscriptionInfo>& subscription) {
    return subscription ? std::optional(subscription->tier) : std::nullopt;
}

} // namespace

BillingScreen::BillingScreen(QString serverId, qint64 memberCount,
                             std::function<void()> onSubscriptionChanged, QWidget* parent)
    : QWidget(parent)
    , _serverId(std::move(serverId))
    , _currentMembers(memberCount)
    , _onSubscriptionChanged(std::move(onSubscriptionChanged)) {
    setObjectName(QStringLiteral("billing_screen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 8, 8, 0);
    bar->addStretch(1);
    _refresh = new QToolButton;
    _refresh->setObjectName(QStringLiteral("billing_refresh"));
    _refresh->setToolTip(QStringLiteral("Refresh"));
    _refresh->setAccessibleName(QStringLiteral("Refresh"));
    _refresh->setIcon(homeIcon(HomeIcon::refresh, AppColors::textSecondary(), 20));
    _refresh->setAutoRaise(true);
    _refresh->setCursor(Qt::PointingHandCursor);
    connect(_refresh, &QToolButton::clicked, this,
            [this] { spawn(load(), this, QStringLiteral("loading billing")); });
    bar->addWidget(_refresh);
    root->addLayout(bar);
    _column = new QVBoxLayout;
    root->addLayout(_column, 1);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &BillingScreen::applicationStateChanged);
    // The first build needs the refresh button and the column, so it comes after both are made.
    // Loading starts out true, which makes it the busy ring.
    rebuild();
    spawn(load(), this, QStringLiteral("loading billing"));
}

// The stack is returned without a parent, so the caller has to place it somewhere that owns it.
QWidget* BillingScreen::inPageStack(QString serverId, qint64 memberCount,
                                    std::function<void()> onSubscriptionChanged) {
    auto* pages = new Navigator;
    pages->setObjectName(QStringLiteral("billing_pages"));
    pages->push(new BillingScreen(std::move(serverId), memberCount, std::move(onSubscriptionChanged)));
    return pages;
}

// Gives the first plan with that size, or none when the catalogue is still empty or does not list
// it. The card is built either way.
std::optional<HostingPlan> BillingScreen::planFor(const QString& size) const {
    for (const HostingPlan& plan : _catalog.plans)
        if (plan.size == size)
            return plan;
    return std::nullopt;
}

// Only a failed subscription request leads to the error view; the other two requests may fail and
// the page still shows. The answers stay in locals until the last one is in, so a page closed
// meanwhile is left alone and the fields change in one go.
QCoro::Task<> BillingScreen::load() {
    StillShown shown(this);
    _loading = true;
    _error.reset();
    rebuild();
    std::optional<SubscriptionInfo> subscription;
    std::exception_ptr failure;
    try {
        auto asking = requireCoreApi()->getSubscription(_serverId);
        subscription = co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!shown)
            co_return;
        // The subscription and hosting record of an earlier load stay stored; rebuild tests the
        // error first, so they are not drawn beside it.
        _error = failureText(failure);
        _loading = false;
        rebuild();
        co_return;
    }
    std::optional<HostingStatus> hosting;
    // Starts as the catalogue already held, so that a failed request writes the same plans back
    // instead of emptying them.
    HostingCatalog catalog = _catalog;
    try {
        auto asking = HostingService::status(_serverId);
        hosting = co_await asking;
    } catch (...) {
        // A server the service does not host answers so: the page has nothing to show.
    }
    // Plans matter only beside a hosting record, so no catalogue is asked for without one.
    if (hosting) {
        try {
            auto loading = HostingService::loadCatalog();
            catalog = co_await loading;
        } catch (...) {
            // The catalogue shown stays.
        }
    }
    if (!shown)
        co_return;
    // Read before the next line overwrites the subscription. On a first load this is none, so the
    // first tier found already counts as a change.
    const std::optional<QString> tierBefore = tierOf(_subscription);
    _subscription = std::move(subscription);
    _hosting = std::move(hosting);
    _catalog = std::move(catalog);
    _loading = false;
    rebuild();
    // Called last, when the fields and the widgets agree and the load has nothing left to write.
    if (tierOf(_subscription) != tierBefore && _onSubscriptionChanged)
        _onSubscriptionChanged();
}

// Fetches the portal address, records the event, opens the page and then starts polling. An
// exception at any of these steps ends in the same notice as a page that could not be opened.
QCoro::Task<> BillingScreen::openPortal() {
    StillShown shown(this);
    bool opened = false;
    try {
        auto asking = requireCoreApi()->getPortalUrl(std::nullopt, _serverId);
        const QString portal = co_await asking;
        auto recording = Analytics::capture(QStringLiteral("portal_opened"));
        co_await recording;
        if (!shown)
            co_return;
        // Set before the opening is awaited, since the app may go to the background and come back
        // while that is still pending, and the return counts only with this flag set.
        _awaitingExternal = true;
        auto opening = openPaymentPage(portal);
        opened = co_await opening;
    } catch (...) {
        opened = false;
    }
    if (!shown)
        co_return;
    if (!opened) {
        // Nothing was opened outside: there is no result to wait for.
        _awaitingExternal = false;
        TransientNotice notice;
        notice.text = l10n::tr(QStringLiteral("billing_portal_failed"));
        notice.failure = true;
        showTransientNotice(notice);
        co_return;
    }
    // Raising the number retires a loop still running from an earlier opening: if that was run 1,
    // this is run 2, and loop 1 stops at its next check.
    spawn(pollAfterExternal(++_pollRun), this, QStringLiteral("following the billing portal"));
}

// Waits before each load, so 36 passes of 5000 ms make 180 s, plus the time the loads take. Each
// load is awaited, so a slow one delays the next pass instead of overlapping it.
QCoro::Task<> BillingScreen::pollAfterExternal(int run) {
    StillShown shown(this);
    for (int pass = 0; pass < kExternalPollPasses; ++pass) {
        auto waiting = Clock::instance().delay(kExternalPollMs);
        co_await waiting;
        // The wait may outlast the page, the user may have come back to the app, or a newer loop
        // may have taken over; each of these ends this one.
        if (!shown || !_awaitingExternal || run != _pollRun)
            co_return;
        auto loading = load();
        co_await loading;
        if (!shown)
            co_return;
    }
    // Only the newest run may clear the flag. An older one finishing its last pass would otherwise
    // stop the loop that replaced it.
    if (run == _pollRun)
        _awaitingExternal = false;
}

// Clearing the flag makes one return cause one reload, and the poll loop finds it cleared at its
// next pass and ends.
void BillingScreen::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive || !_awaitingExternal)
        return;
    _awaitingExternal = false;
    spawn(load(), this, QStringLiteral("loading billing"));
}

// Replaces the whole content, testing loading first, then the error, then the data. The old widget
// is hidden at once but deleted later, because a click on Retry gets here while that button, which
// sits inside the old content, is still handling the click.
void BillingScreen::rebuild() {
    _refresh->setEnabled(!_loading);
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    if (_loading) {
        _content = new BusyRing(28, 3);
        _content->setObjectName(QStringLiteral("billing_loading"));
        _column->addWidget(_content, 1, Qt::AlignCenter);
        return;
    }
    if (_error) {
        _content = buildError();
        _column->addWidget(_content, 1, Qt::AlignCenter);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("billing_body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    if (_hosting) {
        column->addWidget(
            new HostedServerCard(*_hosting, planFor(_hosting->size), _currentMembers, _subscription, [this] {
                spawn(openPortal(), this, QStringLiteral("opening the billing portal"));
            }));
    } else {
        // Without a hosting record there is nothing to pay for here: the owner is told so rather
        // than left before a blank page.
        QLabel* notHosted =
            plainLabel(l10n::tr(QStringLiteral("billing_not_hosted")), 14, AppColors::textSecondary());
        notHosted->setObjectName(QStringLiteral("billing_not_hosted"));
        notHosted->setAlignment(Qt::AlignCenter);
        column->addSpacing(32);
        column->addWidget(notHosted);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    _content = scroll;
    _column->addWidget(_content, 1);
}

// Reads the error without a check, so it may be called only while one is set, as rebuild does.
QWidget* BillingScreen::buildError() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("billing_error"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addWidget(new GlyphView(ServerGlyph::error, AppColors::statusText(QColor(0xFFF44336)), 48), 0,
                      Qt::AlignHCenter);
    auto* text = new QLabel(*_error);
    text->setObjectName(QStringLiteral("billing_error_text"));
    // The failure text is shown as it is written, with any markup in it left as characters.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("billing_retry"));
    retry->setFlat(true);
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this,
            [this] { spawn(load(), this, QStringLiteral("loading billing")); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return view;
}

} // namespace belmiq
