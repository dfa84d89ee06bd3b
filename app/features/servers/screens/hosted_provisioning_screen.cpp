/*
 * Follows a hosted server from its reservation until it is running and its owner has joined it. A
 * poll stores each answer and schedules the next, while a separate tick every second moves the
 * clocks on; both end in refresh. That compares a snapshot of everything that shapes the panel
 * with the one last drawn, and either changes only the clock texts or builds the panel again.
 * Polling stops once the status is settled or the reservation is gone, and a running server then
 * leads to the join. Leaving goes back a page where there is one and to the auth gate otherwise.
 */
#include "features/servers/screens/hosted_provisioning_screen.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/hosting_service.h"
#include "core/services/pending_join.h"
#include "core/services/request_path.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "features/auth/screens/auth_gate.h"
#include "features/servers/widgets/server_glyphs.h"
#include "shared/widgets/busy_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// A row of the progress list: the translation key of its label, and the phase that, once reported,
// means the step is done.
struct Step {
    const char* labelKey;
    const char* phase;
};
// The order matters, since the index of a matching phase plus one is the number of steps done. The
// last step has no phase of its own; completedSteps looks phases up only when the reported one is
// not empty, so it cannot match by accident.
constexpr Step kSteps[] = {{"hosted_step_space", "pool_selected"},
                           {"hosted_step_built", "container_ready"},
                           {"hosted_step_address", "dns_synced"},
                           {"hosted_step_starting", ""}};

// These two are not taken from AppColors, so they stay the same across themes.
const QColor kReadyGreen(0xFF43B581);
const QColor kPauseOrange(0xFFF57C00);

// One loader shared by all screens, created on first use and empty until setPriceLoader fills it.
HostedProvisioningScreen::PriceLoader& priceLoader() {
    static HostedProvisioningScreen::PriceLoader loader;
    return loader;
}

// Centred, wrapping and plain, so text from the service is not read as markup. The colour is
// written into the style sheet once: a label that outlives a panel, like the title in the bar,
// needs followTextColour as well.
QLabel* text(const QString& objectName, const QString& value, int size, const QColor& color,
             bool bold = false) {
    auto* label = new QLabel(value);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = appFont(size);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// Minutes are not carried over into hours: 3725 s gives 62:05. Anything below zero gives 0:00, as
// when the service's time is ahead of the local clock.
QString mmss(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Needs phaseAt to be set; both callers test it first.
QString phaseElapsed(const HostingStatus& status) {
    return mmss(status.phaseAt->secsTo(Clock::instance().now()));
}

// Negative once the hold has run out, and left so, because callers tell an expired hold by that
// sign. Zero still counts as held. None means the service gave no end time.
std::optional<qint64> holdSecondsLeft(const HostingStatus& status) {
    if (!status.reservedUntil)
        return std::nullopt;
    return Clock::instance().now().secsTo(*status.reservedUntil);
}

// Countdown digits; this Qt has no font-feature switch for tabular figures, so the theme font
// is used as it is.
QFont tabular(int size, bool demiBold = false) {
    QFont font = appFont(size);
    if (demiBold)
        font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// Shows hours only when there are any: 3725 s gives 1:02:05, 125 s gives 02:05, and a negative
// rest gives 00:00.
QString formatHoldRemaining(std::chrono::seconds remaining) {
    const qint64 total = std::max<qint64>(0, remaining.count());
    const qint64 hours = total / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours == 0 ? minutesSeconds : QString::number(hours) + QLatin1Char(':') + minutesSeconds;
}

// Uses the translation for the size, found through the empty fallback it gets when there is none.
// An untranslated "large" is shown as "Large".
QString hostingSizeLabel(const QString& size) {
    if (size.isEmpty())
        return QString();
    const QString translated = l10n::trOr(QStringLiteral("hosted_size_") + size, QString());
    if (!translated.isEmpty())
        return translated;
    return size.left(1).toUpper() + size.mid(1);
}

// Removes a leading scheme in any letter case and all trailing slashes, but keeps a port and a
// path: "box:8080/a/" becomes "box:8080/a".
QString hostOf(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*://"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    QString host = address;
    const QRegularExpressionMatch match = scheme.match(host);
    if (match.hasMatch())
        host.remove(match.capturedStart(), match.capturedLength());
    host.remove(trailing);
    return host;
}

// The number of finished steps, which is also the index of the current one. Phase
// "container_ready" has index 1 and gives 2, so the third step is current. Starting up gives 3 and
// leaves the last step current; running and reachable gives 4, with no step current. An unknown or
// empty phase gives none, as progress can't be placed.
std::optional<int> completedSteps(const HostingStatus& status) {
    if (status.isStartingUp())
        return 3;
    if (status.isRunning() && status.reachable)
        return 4;
    if (status.isProvisioning() && !status.phase.isEmpty()) {
        for (int i = 0; i < int(std::size(kSteps)); ++i)
            if (status.phase == QLatin1String(kSteps[i].phase))
                return i + 1;
    }
    return std::nullopt;
}

ProvisioningSteps::ProvisioningSteps(const HostingStatus& status, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("provisioning_steps"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const std::optional<int> count = completedSteps(status);
    // Without known progress the widget takes no space and has no rows, so callers can add it
    // without asking first.
    if (!count) {
        setFixedSize(0, 0);
        return;
    }
    for (int i = 0; i < int(std::size(kSteps)); ++i) {
        // With a count of 2, rows 0 and 1 are done, row 2 is current and row 3 is pending. With 4,
        // all are done and no row is current.
        const bool done = i < *count;
        const bool current = i == *count;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QWidget* marker = nullptr;
        if (done) {
            marker = new GlyphView(ServerGlyph::checkCircle, kReadyGreen, 15);
        } else if (current) {
            marker = new BusyRing(12, 2);
        } else {
            marker = new QWidget;
            marker->setStyleSheet(QStringLiteral("border: 1.5px solid %1; border-radius: 6px;")
                                      .arg(AppColors::onSurface24().name(QColor::HexArgb)));
            marker->setFixedSize(12, 12);
        }
        // The markers are 15 or 12 px wide; a box of one size around them keeps the labels in
        // line.
        auto* box = new QWidget;
        box->setFixedSize(16, 16);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(marker, 0, Qt::AlignCenter);
        row->addWidget(box);
        // The state is part of the name, so the third row is "provisioning_step_3_current" first
        // and "provisioning_step_3_done" later.
        const QString stepName =
            QStringLiteral("provisioning_step_%1_").arg(i + 1) + (done      ? QStringLiteral("done")
                                                                  : current ? QStringLiteral("current")
                                                                            : QStringLiteral("pending"));
        auto* label = text(stepName, l10n::tr(QString::fromLatin1(kSteps[i].labelKey)), 13,
                           done      ? AppColors::onSurface70()
                           : current ? AppColors::onSurface()
                                     : AppColors::onSurface38());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(label, 1);
        if (current && status.phaseAt) {
            // showClocks finds this label by its object name to move the time on without building
            // the list again.
            auto* time = text(QStringLiteral("provisioning_step_elapsed"), phaseElapsed(status), 12,
                              AppColors::onSurface38());
            time->setFont(tabular(12));
            row->addWidget(time);
        }
        column->addLayout(row);
    }
}

// Counts for screens opened afterwards, since each one asks for prices once, in its constructor.
void HostedProvisioningScreen::setPriceLoader(PriceLoader loader) {
    priceLoader() = std::move(loader);
}

// Prices are optional: without a loader the payment panel uses its wording without an amount. When
// they arrive, the amount in the snapshot changes and refresh builds that panel again.
QCoro::Task<> HostedProvisioningScreen::loadPrices() {
    if (!priceLoader())
        co_return;
    QPointer<HostedProvisioningScreen> self(this);
    auto loading = priceLoader()();
    PriceLookup prices = co_await loading;
    if (!self)
        co_return;
    _prices = std::move(prices);
    refresh();
}

HostedProvisioningScreen::HostedProvisioningScreen(QString serverId, QString address, QString interval,
                                                   QWidget* parent)
    : QWidget(parent)
    , _serverId(std::move(serverId))
    , _address(std::move(address))
    , _interval(std::move(interval))
    , _openedAtMs(Clock::instance().monotonicMs()) {
    setObjectName(QStringLiteral("hosted_provisioning_screen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("hosted_provisioning_bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* barLayout = new QHBoxLayout(bar);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("hosted_provisioning_close"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] { leave(std::nullopt); });
    barLayout->addWidget(close);
    QLabel* title =
        text(QStringLiteral("hosted_provisioning_title"),
             l10n::tr(QStringLiteral("hosted_provisioning_title")), 16, AppColors::onSurface(), true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    followTextColour(title, &AppColors::onSurface);
    barLayout->addWidget(title, 1);
    layout->addWidget(bar);
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("hosted_provisioning_body"));
    _body->setMaximumWidth(420);
    // This layout stays for the life of the screen; refresh empties it, and the panel builders
    // cast it back to QVBoxLayout.
    new QVBoxLayout(_body);
    _body->layout()->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(_body, 1, Qt::AlignHCenter | Qt::AlignTop);

    spawn(Analytics::capture(QStringLiteral("hosted_provisioning_opened"),
                             {{"server_id", _serverId.toStdString()}}),
          nullptr, QStringLiteral("recording the provisioning screen"));
    spawn(loadPrices(), this, QStringLiteral("loading the prices"));
    // The panel takes its colours when it is built, so a theme switch builds it again.
    followPalette(this, [this, bar, close] {
        setStyleSheet(QStringLiteral("#hosted_provisioning_screen { background: %1; }")
                          .arg(AppColors::background().name()));
        bar->setStyleSheet(
            QStringLiteral("#hosted_provisioning_bar { background: %1; border-bottom: 1px solid %2; }")
                .arg(AppColors::panelBackground().name(), AppColors::divider().name()));
        close->setIcon(serverGlyphIcon(ServerGlyph::close, AppColors::textSecondary(), 20));
        // The snapshot is the same after a theme switch, so without this reset refresh would keep
        // the panel in the old colours.
        _shownFace.reset();
        refresh();
    });
    // Without a session there is nothing to poll, so neither timer is started. The move to the
    // auth gate waits a frame because the screen is not yet on a page stack while it is being
    // constructed.
    if (!TokenManager::instance().hasAccessToken()) {
        afterNextFrame(this, [this] {
            if (Navigator* pages = Navigator::root() ? Navigator::root() : Navigator::of(this))
                pages->replaceAll(new AuthGate);
        });
        return;
    }
    // Has to be set before the first poll, which returns at once when polling is off.
    _polling = true;
    spawn(pollOnce(), this, QStringLiteral("polling a hosted server"));
    // Some changes come with time alone, without a new answer: the clocks, the slow note and the
    // end of the hold. The tick goes on after polling has stopped.
    _tickTimer = Clock::instance().periodic(1000, this, [this] { refresh(); });
}

HostedProvisioningScreen::~HostedProvisioningScreen() {
    Clock::instance().cancel(_pollTimer);
    Clock::instance().cancel(_tickTimer);
}

// The next poll is asked for only after the last one answered, so a slow answer can never land
// after a newer one and undo it.
void HostedProvisioningScreen::schedulePoll() {
    if (!_polling)
        return;
    _pollTimer = Clock::instance().singleShot(kPollMs, this, [this] {
        // The timer has fired, so its id no longer stands for a pending one.
        _pollTimer = 0;
        spawn(pollOnce(), this, QStringLiteral("polling a hosted server"));
    });
}

// Asks once and decides what follows. A 404 ends the polling with a message, any other failure is
// counted and tried again, and an answer is stored and either settles the matter or schedules the
// next poll.
QCoro::Task<> HostedProvisioningScreen::pollOnce() {
    if (_pollInFlight || !_polling)
        co_return;
    StillShown shown(this);
    _pollInFlight = true;
    std::optional<HostingStatus> answer;
    bool gone = false;
    try {
        auto asking = HostingService::status(_serverId);
        answer = co_await asking;
    } catch (const ApiException& refusal) {
        // Only this refusal means the reservation no longer exists. Others leave the answer empty
        // and are handled as a failed attempt.
        gone = refusal.status == 404;
    } catch (...) {
    }
    if (!shown)
        co_return;
    _pollInFlight = false;
    if (gone) {
        _polling = false;
        _message = l10n::tr(QStringLiteral("hosted_reservation_gone"));
        refresh();
        co_return;
    }
    if (!answer) {
        // Counts failures in a row, as any answer sets it back to 0. The last known status stays
        // on screen, and from the third failure on the waiting panels add a note about the
        // connection.
        ++_failures;
        refresh();
        schedulePoll();
        co_return;
    }
    _status = *answer;
    _failures = 0;
    // Drawn before the join, so the ready panel appears at once, with its button disabled until
    // the membership is there.
    refresh();
    if (_status->settled()) {
        _polling = false;
        if (_status->isRunning())
            co_await joinOwnServer();
        co_return;
    }
    schedulePoll();
}

// Adds the owner to the server through the core API. The joining and joined flags keep a second
// call from posting again, and both are part of the snapshot, so each refresh here updates the
// open button.
QCoro::Task<> HostedProvisioningScreen::joinOwnServer() {
    if (_joined || _joining)
        co_return;
    StillShown shown(this);
    _joining = true;
    refresh();
    bool joined = false;
    bool failed = false;
    try {
        std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi();
        // A missing client is turned into an exception so that it ends in the same message as a
        // failed request.
        if (!core)
            throw NetworkException(QStringLiteral("no core client"));
        auto posting = core->post(QStringLiteral("/me/servers/") + pathSegment(_serverId));
        co_await posting;
        joined = true;
    } catch (const ApiException& refusal) {
        // A conflict means the membership already exists, which is as good as having just made it.
        joined = refusal.status == 409;
        failed = !joined;
    } catch (...) {
        failed = true;
    }
    if (!shown)
        co_return;
    _joining = false;
    _joined = joined;
    // refresh tests the message before the status, so this text takes the place of the ready panel
    // and its open button.
    if (failed)
        _message = l10n::tr(QStringLiteral("hosted_join_failed"));
    refresh();
}

// On top of a stack with a page beneath, the screen emits its result and is popped. Otherwise
// there is nothing to go back to, so the whole stack is replaced by the auth gate. An empty exit
// is a plain close.
void HostedProvisioningScreen::leave(std::optional<HostedProvisioningExit> exit) {
    Navigator* pages = Navigator::of(this);
    if (pages && pages->canPop() && pages->top() == this) {
        // Emitted before the pop, while the screen is still on the stack, because the pop may end
        // its life.
        emit left(exit);
        pages->pop();
        return;
    }
    // Replacing the pages drops whoever was waiting for the result, so the server id is stored
    // apart from them. The exit for a new reservation has no id and stores nothing.
    if (exit && !exit->serverId.isEmpty())
        PendingHostedServer::set(exit->serverId);
    emit left(exit);
    if (Navigator* root = Navigator::root() ? Navigator::root() : pages)
        root->replaceAll(new AuthGate);
}

// Prefers the service's start time, so reopening the screen does not restart the measure. Until
// that is known it uses the time since the screen opened, on the monotonic clock, which a change
// of the system time does not move.
bool HostedProvisioningScreen::isSlow() const {
    if (_status && _status->startedAt)
        return _status->startedAt->msecsTo(Clock::instance().now()) > kSlowMs;
    return Clock::instance().monotonicMs() - _openedAtMs > kSlowMs;
}

// The address in the latest status wins over the one the screen was opened with, which serves
// until an answer brings one.
QString HostedProvisioningScreen::address() const {
    return hostOf(_status && !_status->url.isEmpty() ? _status->url : _address);
}

// Fills a body that refresh has just emptied, and hands the extra widget and the button over to
// it. A spinner takes precedence over the glyph, and a glyph of -1 stands for none. The extra
// widget, a blank note and the button are left out when absent.
void HostedProvisioningScreen::showPanel(int glyph, const QColor& color, bool spinner, const QString& title,
                                         const QString& body, QWidget* extra, const QString& note,
                                         QPushButton* action) {
    auto* column = static_cast<QVBoxLayout*>(_body->layout());
    column->setSpacing(12);
    if (spinner)
        column->addWidget(new BusyRing(32, 3), 0, Qt::AlignHCenter);
    else if (glyph >= 0)
        column->addWidget(new GlyphView(ServerGlyph(glyph), color, 48), 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("hosted_panel_title"), title, 16, AppColors::onSurface(), true));
    QLabel* bodyText = text(QStringLiteral("hosted_panel_text"), body, 13, AppColors::onSurface70());
    // The text can be the server's address, so it can be selected for copying.
    bodyText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(bodyText);
    if (extra)
        column->addWidget(extra, 0, Qt::AlignLeft);
    if (!note.trimmed().isEmpty())
        column->addWidget(text(QStringLiteral("hosted_panel_note"), note, 12, AppColors::onSurface38()));
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
}

// Has two faces: an expired hold offers to reserve again, a running one shows the price, the
// address and the countdown. It reads the status without a check, so one must be present.
void HostedProvisioningScreen::showAwaitingPayment() {
    auto* column = static_cast<QVBoxLayout*>(_body->layout());
    column->setSpacing(12);
    const std::optional<qint64> remaining = holdSecondsLeft(*_status);
    if (remaining && *remaining < 0) {
        auto* again = new QPushButton(l10n::tr(QStringLiteral("hosted_reserve_again")));
        again->setObjectName(QStringLiteral("hosted_reserve_again"));
        again->setCursor(Qt::PointingHandCursor);
        again->setMinimumHeight(40);
        again->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                           " padding: 0 18px; font-weight: 700; }")
                .arg(AppColors::primary().name()));
        connect(again, &QPushButton::clicked, this, [this] {
            // Leaves without a server id, since the old reservation is not to be opened.
            leave(HostedProvisioningExit{QString(), true});
        });
        showPanel(
            int(ServerGlyph::clock), AppColors::textSecondary(), false,
            l10n::trArgs(QStringLiteral("hosted_hold_expired_title"), {{QStringLiteral("name"), address()}}),
            l10n::tr(QStringLiteral("hosted_hold_expired_body")), nullptr, QString(), again);
        return;
    }
    // From its declaration on, the local hides the method of the same name, so the method is
    // reached through this.
    const QString amount = this->amount();
    column->addWidget(new BusyRing(40, 3), 0, Qt::AlignHCenter);
    QLabel* title =
        text(QStringLiteral("hosted_panel_title"), l10n::tr(QStringLiteral("hosted_waiting_payment")), 20,
             AppColors::onSurface(), true);
    column->addWidget(title);
    column->addWidget(text(QStringLiteral("hosted_panel_text"),
                           amount.isEmpty()
                               ? l10n::tr(QStringLiteral("hosted_finish_payment_body_noprice"))
                               : l10n::trArgs(QStringLiteral("hosted_finish_payment_body"),
                                              {{QStringLiteral("amount"), amount},
                                               {QStringLiteral("plan"), hostingSizeLabel(_status->size)}}),
                           13, AppColors::textSecondary()));
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("hosted_hold_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#hosted_hold_card { background: %1; border-radius: 12px; }")
                            .arg(AppColors::cardBackground().name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    // Adds a caption and its value to the card as one column. The value label takes the given
    // name, which is how showClocks finds the countdown, and the caption takes the same name with
    // "_label" added.
    const auto field = [&](const QString& name, const QString& label, const QString& value,
                           bool tabularDigits) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        QLabel* caption = text(name + QStringLiteral("_label"), label, 11, AppColors::textTertiary());
        caption->setAlignment(Qt::AlignLeft);
        box->addWidget(caption);
        QLabel* shown = text(name, value, 13, AppColors::onSurface(), true);
        shown->setWordWrap(false);
        shown->setAlignment(Qt::AlignLeft);
        if (tabularDigits)
            shown->setFont(tabular(13, true));
        box->addWidget(shown);
        row->addLayout(box, 1);
    };
    field(QStringLiteral("hosted_hold_address"), l10n::tr(QStringLiteral("hosted_your_address")), address(),
          false);
    // Without an end time there is nothing to count down, and the card holds the address alone.
    if (remaining) {
        auto* divider = new QWidget;
        divider->setFixedWidth(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::dividerLight().name()));
        row->addWidget(divider);
        field(QStringLiteral("hosted_hold_remaining"), l10n::tr(QStringLiteral("hosted_held_for_you")),
              formatHoldRemaining(std::chrono::seconds(*remaining)), true);
    }
    column->addWidget(card);
    column->addWidget(text(QStringLiteral("hosted_panel_note"),
                           l10n::tr(QStringLiteral("hosted_close_safe_payment")), 12,
                           AppColors::textTertiary()));
    // The same threshold as in face, so that the panel is built again exactly when this line has
    // to appear or go.
    if (_failures >= 3)
        column->addWidget(text(QStringLiteral("hosted_poll_offline"),
                               l10n::tr(QStringLiteral("hosted_poll_offline")), 12,
                               AppColors::textTertiary()));
}

// Empty until the status names a size, the screen was given an interval and the prices are loaded.
// Size "small" is looked up as "hosting_small".
QString HostedProvisioningScreen::amount() const {
    if (!_status || _status->size.isEmpty() || _interval.isEmpty() || !_prices)
        return QString();
    return _prices(QStringLiteral("hosting_") + _status->size, _interval);
}

// Collects all that decides which panel is shown and what it says, apart from running clocks.
// Anything new that a panel reads belongs here too, or a change to it would not be drawn until
// something else changed. The hold enters only as expired or not; its seconds would force a new
// panel at every tick.
HostedProvisioningScreen::Face HostedProvisioningScreen::face() const {
    const std::optional<qint64> holdLeft = _status ? holdSecondsLeft(*_status) : std::nullopt;
    return {_message, _status, _joining, _joined, isSlow(), _failures >= 3, holdLeft && *holdLeft < 0,
            amount()};
}

// The shown clock labels: those of a panel built again linger, hidden, until they are deleted.
void HostedProvisioningScreen::showClocks() {
    const auto setShown = [this](const QString& name, const QString& value) {
        for (QLabel* label : _body->findChildren<QLabel*>(name))
            if (label->isVisibleTo(_body))
                label->setText(value);
    };
    // A name that the current panel does not use matches no label, so there is no need to ask
    // which panel is up.
    if (_status && _status->phaseAt)
        setShown(QStringLiteral("provisioning_step_elapsed"), phaseElapsed(*_status));
    if (const std::optional<qint64> holdLeft = _status ? holdSecondsLeft(*_status) : std::nullopt)
        setShown(QStringLiteral("hosted_hold_remaining"),
                 formatHoldRemaining(std::chrono::seconds(*holdLeft)));
}

// Runs after each poll, each tick and each change of state, so it must cost little when nothing
// changed: an equal snapshot only updates the clocks. Otherwise the body is emptied and one panel
// is chosen, with the message first, then the missing status, then the states in the order below.
void HostedProvisioningScreen::refresh() {
    Face shown = face();
    if (shown == _shownFace) {
        showClocks();
        return;
    }
    _shownFace = std::move(shown);
    QLayout* column = _body->layout();
    // takeAt hands over the layout item but not the widget in it, so both are disposed of here.
    // The widget is hidden first, or it would stay visible beside the new panel until its
    // deletion.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto closeButton = [this] {
        auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
        close->setObjectName(QStringLiteral("hosted_panel_close"));
        close->setFlat(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; }")
                                 .arg(AppColors::primary().name()));
        connect(close, &QPushButton::clicked, this, [this] { leave(std::nullopt); });
        return close;
    };
    const int error = int(ServerGlyph::error);
    // Tested before the status, which may still say running after a failed join or hold an old
    // answer after the reservation was lost.
    if (_message) {
        showPanel(error, AppColors::dangerSoft(), false, *_message,
                  l10n::tr(QStringLiteral("hosted_support_hint")), nullptr, QString(), closeButton());
        return;
    }
    // No answer has come yet, so the address given at opening is all there is to show.
    if (!_status) {
        showPanel(-1, QColor(), true, l10n::tr(QStringLiteral("hosted_checking_status")), address(), nullptr,
                  QString(), nullptr);
        return;
    }
    const HostingStatus& status = *_status;
    // A server that runs but is still starting up falls through to the last branch, where the
    // steps show the fourth one in progress.
    if (status.isRunning() && !status.isStartingUp()) {
        auto* open = new QPushButton(l10n::tr(QStringLiteral("hosted_open_server")));
        open->setObjectName(QStringLiteral("hosted_open_server"));
        open->setCursor(Qt::PointingHandCursor);
        open->setMinimumHeight(40);
        open->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                           " padding: 0 18px; font-weight: 700; }"
                           "QPushButton:disabled { background: %2; color: %3; }")
                .arg(AppColors::primary().name(), AppColors::onSurface12().name(QColor::HexArgb),
                     AppColors::onSurface38().name(QColor::HexArgb)));
        // Opening waits for the owner's membership, or the server would not be on the list yet.
        open->setEnabled(_joined && !_joining);
        connect(open, &QPushButton::clicked, this, [this] {
            leave(HostedProvisioningExit{_serverId, false});
        });
        showPanel(int(ServerGlyph::checkCircle), kReadyGreen, false, l10n::tr(QStringLiteral("hosted_ready")),
                  status.url.isEmpty() ? address() : status.url, nullptr, QString(), open);
    } else if (status.isFailed()) {
        const QString help = l10n::tr(QStringLiteral("hosted_failed_help"));
        // The service's own reason comes first when it gave one, with the general help after a
        // blank line.
        showPanel(error, AppColors::dangerSoft(), false, l10n::tr(QStringLiteral("hosted_failed")),
                  status.error.isEmpty() ? help : status.error + QStringLiteral("\n\n") + help, nullptr,
                  QString(), closeButton());
    } else if (status.isSuspended() && status.resuming) {
        showPanel(-1, QColor(), true, l10n::tr(QStringLiteral("hosted_restoring")),
                  l10n::tr(QStringLiteral("hosted_restoring_help")), nullptr,
                  isSlow() ? l10n::tr(QStringLiteral("hosted_taking_longer")) : QString(), closeButton());
    } else if (status.isSuspended()) {
        showPanel(int(ServerGlyph::pauseCircle), kPauseOrange, false,
                  l10n::tr(QStringLiteral("hosted_suspended")),
                  l10n::tr(QStringLiteral("hosted_suspended_help")), nullptr, QString(), closeButton());
    } else if (status.isAwaitingPayment()) {
        showAwaitingPayment();
    } else {
        // The notes go from the most pressing to the general: connection trouble, then slowness,
        // then the hint that the screen may be closed. The last is added in any case, so this
        // panel has a note even when all is well.
        QStringList notes;
        if (_failures >= 3)
            notes << l10n::tr(QStringLiteral("hosted_poll_offline"));
        if (isSlow())
            notes << l10n::tr(QStringLiteral("hosted_taking_longer"));
        notes << l10n::tr(QStringLiteral("hosted_close_safe"));
        showPanel(-1, QColor(), true, l10n::tr(QStringLiteral("hosted_building")), address(),
                  new ProvisioningSteps(status), notes.join(QStringLiteral("\n\n")), nullptr);
    }
}

} // namespace belmiq
