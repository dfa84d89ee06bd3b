/*
 * Shows a hosted server's state, plan and billing, and runs two asynchronous actions: exporting
 * its data and paying again after a suspension. The constructor stores the data and calls rebuild,
 * which builds a new content widget from the fields. Both actions follow one pattern: set a busy
 * flag, rebuild, await the service, report a failure, clear the flag and rebuild. Widgets are thus
 * not updated one by one; whatever is shown follows from _hosting, _plan, _subscription and the
 * flags. After an await the card may be gone, so the actions check that before touching it again.
 */
#include "features/servers/widgets/hosted_server_card.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/services/core_client.h"
#include "core/services/hosting_service.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/servers/screens/hosted_provisioning_screen.h"
#include "features/servers/widgets/server_glyphs.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/home_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

// The HTTP status for too many requests, which failureText can answer with a message of its own.
constexpr int kTooManyRequests = 429;
const QColor kGreen(0xFF4CAF50);
const QColor kBlue(0xFF2196F3);
const QColor kOrange(0xFFFF9800);
const QColor kRed(0xFFF44336);
const QColor kAmber(0xFFFFC107);

// Writes a colour for a style sheet with its opacity as a fraction: kGreen at 0.15 becomes
// "rgba(76, 175, 80, 0.15)".
QString rgba(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

QLabel* label(const QString& objectName, const QString& text, int size, const QColor& color,
              int weight = 400) {
    auto* shown = new QLabel(text);
    shown->setObjectName(objectName);
    // Status, address and error texts come from the server. Plain text keeps Qt from treating
    // markup in them as formatting.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
            .arg(color.name(QColor::HexArgb))
            .arg(size)
            .arg(weight));
    return shown;
}

// A rounded box tinted with `color`: `fill` of it inside, `border` of it around.
QWidget* tintedBox(const QString& objectName, const QColor& color, double fill, double border) {
    auto* box = new QWidget;
    box->setObjectName(objectName);
    // Lets a plain QWidget paint the background and border from its style sheet. The rule selects
    // by object name, so labels and buttons inside the box do not inherit the border.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                           .arg(objectName, rgba(color, fill), rgba(color, border)));
    return box;
}

// The text colour is derived from the fill through onFill, so callers choose just one colour. The
// disabled look is the same fill at 45 percent opacity.
QPushButton* filledButton(const QString& objectName, const QString& text, const QColor& color) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 0 14px; min-height: 34px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { background: %4; }")
            .arg(color.name(), AppColors::onFill(color).name(), color.lighter(112).name(),
                 rgba(color, 0.45)));
    return button;
}

// The failure notice of the card and the billing page.
void showFailure(const QString& text) {
    TransientNotice notice;
    notice.text = text;
    notice.failure = true;
    showTransientNotice(notice);
}

QString shortDate(const QDateTime& time) {
    // Converted to local time first, because near midnight the calendar day can differ between
    // time zones.
    return l10n::formatDateSkeleton(time.toLocalTime(), QStringLiteral("yMMMd"));
}

struct Chip {
    QString text;
    QColor color;
};

// Maps a status to its label and colour. The static table holds translation keys, not texts, so
// each call translates afresh and a change of language takes effect at the next rebuild.
Chip chipFor(const QString& status) {
    static const struct {
        const char* status;
        const char* key;
        QColor color;
    } chips[] = {{"running", "hosted_state_running", kGreen},
                 {"provisioning", "hosted_state_setting_up", kBlue},
                 {"awaiting_payment", "hosted_state_awaiting_payment", kOrange},
                 {"suspended", "hosted_state_suspended", kOrange},
                 {"failed", "hosted_state_failed", kRed},
                 {"deleting", "hosted_state_deleting", kRed},
                 {"downgrading", "hosted_state_downgrading", kBlue}};
    for (const auto& chip : chips)
        if (status == QLatin1String(chip.status))
            return {l10n::tr(QString::fromLatin1(chip.key)), chip.color};
    // A status that is not in the table is shown as it came, in a neutral colour, rather than
    // leaving the chip empty.
    return {status, AppColors::textSecondary()};
}

// The failure's text for the notice: the server's own words for a refusal, else `fallback`.
QString failureText(std::exception_ptr failure, const QString& fallback, const QString& whenThrottled) {
    // An exception_ptr cannot be inspected directly, so it is rethrown to let the catch clauses
    // sort it by type. It must not be null; both callers test it first.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refusal) {
        // Comes before the server's own words, so a throttled request gets the caller's text. An
        // empty whenThrottled turns this off, as resume does.
        if (!whenThrottled.isEmpty() && refusal.status == kTooManyRequests)
            return whenThrottled;
        return refusal.error.isEmpty() ? fallback : refusal.error;
    } catch (...) {
        return fallback;
    }
}

} // namespace

// The outer layout has to exist before rebuild, which adds the content to it. It holds nothing
// else, so replacing the content replaces all that the card shows.
HostedServerCard::HostedServerCard(HostingStatus hosting, std::optional<HostingPlan> plan, qint64 memberCount,
                                   std::optional<SubscriptionInfo> subscription,
                                   std::function<void()> onManageBilling, QWidget* parent)
    : QWidget(parent)
    , _hosting(std::move(hosting))
    , _plan(std::move(plan))
    , _memberCount(memberCount)
    , _subscription(std::move(subscription))
    , _onManageBilling(std::move(onManageBilling)) {
    setObjectName(QStringLiteral("hosted_server_card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString HostedServerCard::formatBytes(qint64 bytes) {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * 1024;
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return QString::number(double(bytes) / kKiB, 'f', 0) + QStringLiteral(" KB");
    return QString::number(double(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
}

// Joins the plan size with the date the subscription ends or renews. Parts without data are left
// out, and an empty result makes buildCard omit the line.
QString HostedServerCard::planLine() const {
    QStringList parts;
    if (!_hosting.size.isEmpty())
        parts << hostingSizeLabel(_hosting.size);
    if (_subscription) {
        // A subscription that has already ended adds no date, while one due to end shows when.
        // Reading cancelAt needs isCanceling to hold only when that date is set.
        if (_subscription->isCanceled() || _subscription->isCanceling()) {
            if (_subscription->isCanceling())
                parts << l10n::trArgs(QStringLiteral("sub_ends"),
                                      {{QStringLiteral("date"), shortDate(*_subscription->cancelAt)}});
        } else {
            parts << l10n::trArgs(QStringLiteral("sub_renews"),
                                  {{QStringLiteral("date"), shortDate(_subscription->currentPeriodEnd)}});
        }
    }
    return parts.join(QStringLiteral(" · "));
}

// Everything but "yearly", a missing subscription included, counts as monthly. The value is used
// for a new checkout and for the setup screen.
QString HostedServerCard::billingInterval() const {
    return _subscription && _subscription->interval == u"yearly" ? QStringLiteral("yearly")
                                                                 : QStringLiteral("monthly");
}

// Replaces the whole content with widgets built from the current fields. Call it after changing a
// flag or any data that the card shows.
void HostedServerCard::rebuild() {
    if (_content) {
        _content->hide();
        // Deletion is put off because rebuild can run inside the click handler of a button in the
        // old content: the export and resume coroutines call it before they first wait. Deleting
        // at once would destroy the button while it is still emitting. Hiding it avoids showing
        // both contents until then.
        _content->deleteLater();
    }
    _content = new QWidget;
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildCard());
    const QString& status = _hosting.status;
    // Only these two states have a setup that can be watched; the panel picks its text according
    // to which one it is.
    if (status == u"provisioning" || status == u"awaiting_payment")
        column->addWidget(buildProgressPanel());
    // Zero means the plan recommends no limit. With a recommendation of 50, the notice is absent
    // at 50 members and appears at 51. buildCapacityNotice reads _plan without a check and depends
    // on this test.
    if (_plan && _plan->recommendedMembers > 0 && _memberCount > _plan->recommendedMembers)
        column->addWidget(buildCapacityNotice());
    layout()->addWidget(_content);
}

// Builds the main panel from top to bottom: title and state chip, address, plan line, error,
// lifecycle banner and the two buttons. Lines whose text is empty are skipped, so they leave no
// gap.
QWidget* HostedServerCard::buildCard() {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("hosted_card_panel"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#hosted_card_panel { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppColors::deepBackground().name(), AppColors::dividerLight().name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* rocket = new QLabel;
    rocket->setPixmap(homeIcon(HomeIcon::cloud, AppColors::statusText(kAmber), 20).pixmap(20, 20));
    header->addWidget(rocket);
    header->addWidget(label(QStringLiteral("hosted_card_title"), l10n::tr(QStringLiteral("belmiq_hosted")),
                            15, AppColors::onSurface(), 600),
                      1);
    const Chip chip = chipFor(_hosting.status);
    QLabel* chipLabel = label(QStringLiteral("hosted_state_chip"), chip.text, 11, chip.color, 600);
    // The helper's wrapping and plain style are replaced here: a chip has to stay on one line and
    // needs its own tinted background and border.
    chipLabel->setWordWrap(false);
    chipLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 11px; font-weight: 600; background: %2;"
                       " border: 1px solid %3; border-radius: 10px; padding: 2px 8px; }")
            .arg(chip.color.name(), rgba(chip.color, 0.16), rgba(chip.color, 0.5)));
    header->addWidget(chipLabel);
    column->addLayout(header);

    // The full URL is preferred; the bare subdomain stands in while there is none.
    const QString address = _hosting.url.isEmpty() ? _hosting.subdomain : _hosting.url;
    if (!address.isEmpty()) {
        QLabel* shown = label(QStringLiteral("hosted_card_address"), address, 13, AppColors::onSurface70());
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(shown);
    }
    const QString plan = planLine();
    if (!plan.isEmpty())
        column->addWidget(label(QStringLiteral("hosted_card_plan"), plan, 12, AppColors::textSecondary()));
    if (!_hosting.error.isEmpty())
        column->addWidget(
            label(QStringLiteral("hosted_card_error"), _hosting.error, 12, AppColors::statusText(kRed)));
    column->addWidget(buildLifecycleBanner());

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* exportButton = new QPushButton(l10n::tr(_exporting ? QStringLiteral("hosted_preparing_export")
                                                             : QStringLiteral("hosted_download_data")));
    exportButton->setObjectName(QStringLiteral("hosted_download_data"));
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setMinimumHeight(36);
    exportButton->setIcon(homeIcon(HomeIcon::download, AppColors::onSurface(), 16));
    exportButton->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: 8px; padding: 0 14px; min-height: 34px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { color: %4; }")
            .arg(AppColors::onSurface().name(), AppColors::divider().name(),
                 AppColors::hover().name(QColor::HexArgb), AppColors::onSurface38().name(QColor::HexArgb)));
    // Export is offered for a running or suspended server. The flag also keeps the button disabled
    // while one export is under way, so a second cannot be started from the rebuilt card.
    const bool canExport = _hosting.status == u"running" || _hosting.status == u"suspended";
    exportButton->setEnabled(!_exporting && canExport);
    // The click starts the coroutine, which runs up to its first wait before control returns to
    // the button.
    connect(exportButton, &QPushButton::clicked, this,
            [this] { spawn(exportData(), this, QStringLiteral("exporting a hosted server")); });
    buttons->addWidget(exportButton, 1);
    QPushButton* manage =
        filledButton(QStringLiteral("billing_manage_subscription"),
                     l10n::tr(QStringLiteral("billing_manage_subscription")), AppColors::primary());
    connect(manage, &QPushButton::clicked, this, [this] {
        if (_onManageBilling)
            _onManageBilling();
    });
    buttons->addWidget(manage, 1);
    column->addLayout(buttons);
    return card;
}

// Picks one message by precedence: a failed or suspended server comes before the subscription's
// state, and a past due payment before a coming or completed cancellation. Only the suspended case
// creates an action button; action stays null in the others.
QWidget* HostedServerCard::buildLifecycleBanner() {
    QColor color = kGreen;
    ServerGlyph glyph = ServerGlyph::checkCircle;
    QString text;
    QPushButton* action = nullptr;
    if (_hosting.isFailed()) {
        color = kRed;
        glyph = ServerGlyph::error;
        text = l10n::tr(QStringLiteral("hosted_life_failed"));
    } else if (_hosting.isSuspended()) {
        color = kOrange;
        glyph = ServerGlyph::pauseCircle;
        // The deletion date is optional. Without it, a separate text is used that mentions no
        // date.
        text = _hosting.deleteAfter
                   ? l10n::trArgs(QStringLiteral("hosted_life_suspended"),
                                  {{QStringLiteral("date"), shortDate(*_hosting.deleteAfter)}})
                   : l10n::tr(QStringLiteral("hosted_life_suspended_nodate"));
        action = filledButton(QStringLiteral("hosted_bring_it_back"),
                              l10n::tr(QStringLiteral("hosted_bring_it_back")), kOrange);
        action->setIcon(homeIcon(HomeIcon::play, AppColors::onFill(kOrange), 16));
        // Disabled while a checkout is being opened, so that a second click cannot create another
        // one.
        action->setEnabled(!_resuming);
        connect(action, &QPushButton::clicked, this,
                [this] { spawn(resume(), this, QStringLiteral("paying again for a hosted server")); });
    } else if (_subscription && _subscription->isPastDue()) {
        color = AppColors::statusText(kRed);
        glyph = ServerGlyph::error;
        text = l10n::trArgs(QStringLiteral("hosted_life_past_due"),
                            {{QStringLiteral("days"), QStringLiteral("7")}});
    } else if (_subscription && _subscription->isCanceling()) {
        // As in planLine, the date is read on the strength of isCanceling alone.
        color = kOrange;
        glyph = ServerGlyph::clock;
        text = l10n::trArgs(QStringLiteral("hosted_life_cancelling"),
                            {{QStringLiteral("date"), shortDate(*_subscription->cancelAt)}});
    } else if (_subscription && _subscription->isCanceled()) {
        color = AppColors::textSecondary();
        glyph = ServerGlyph::block;
        text = l10n::tr(QStringLiteral("hosted_life_canceled"));
    } else {
        text = _subscription
                   ? l10n::trArgs(QStringLiteral("hosted_life_active"),
                                  {{QStringLiteral("date"), shortDate(_subscription->currentPeriodEnd)}})
                   : l10n::tr(QStringLiteral("hosted_life_running"));
    }
    QWidget* banner = tintedBox(QStringLiteral("hosted_lifecycle"), color, 0.15, 0.4);
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(12, 10, 12, 10);
    auto* row = new QHBoxLayout;
    row->addWidget(new GlyphView(glyph, color, 18), 0, Qt::AlignTop);
    row->addWidget(label(QStringLiteral("hosted_lifecycle_text"), text, 13, color), 1);
    column->addLayout(row);
    if (action) {
        // The ring is laid over the button's left end by a layout installed on the button itself.
        // It can use the colour for kOrange because the sole action button is the orange one.
        if (_resuming) {
            auto* busy = new QHBoxLayout(action);
            busy->setContentsMargins(8, 0, 0, 0);
            auto* ring = new BusyRing(14, 2);
            ring->setArcColor(AppColors::onFill(kOrange));
            busy->addWidget(ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        column->addWidget(action, 0, Qt::AlignLeft);
    }
    return banner;
}

QWidget* HostedServerCard::buildProgressPanel() {
    QWidget* panel = tintedBox(QStringLiteral("hosted_progress_panel"), AppColors::primary(), 0.12, 0.4);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->addWidget(new BusyRing(16, 2));
    row->addWidget(label(QStringLiteral("hosted_progress_text"),
                         l10n::tr(_hosting.isAwaitingPayment() ? QStringLiteral("hosted_waiting_payment")
                                                               : QStringLiteral("hosted_setup_in_progress")),
                         13, AppColors::onSurface()),
                   1);
    column->addLayout(row);
    QPushButton* watch = filledButton(QStringLiteral("hosted_watch_setup"),
                                      l10n::tr(QStringLiteral("hosted_watch_setup")), AppColors::primary());
    watch->setIcon(homeIcon(HomeIcon::eye, AppColors::onFill(AppColors::primary()), 16));
    // Reads the server data at click time. When the card sits under no navigator there is nowhere
    // to push the screen, and the click does nothing.
    connect(watch, &QPushButton::clicked, this, [this] {
        Navigator* pages = Navigator::of(this);
        if (!pages)
            return;
        const QString address = _hosting.url.isEmpty() ? _hosting.subdomain : _hosting.url;
        pages->push(new HostedProvisioningScreen(_hosting.serverId, address, billingInterval()));
    });
    column->addWidget(watch, 0, Qt::AlignLeft);
    return panel;
}

QWidget* HostedServerCard::buildCapacityNotice() {
    QWidget* notice = tintedBox(QStringLiteral("hosted_over_recommendation"), kAmber, 0.12, 0.4);
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 10, 12, 10);
    // The box keeps the raw amber as its tint, while icon and text use the variant from
    // statusText.
    const QColor text = AppColors::statusText(kAmber);
    row->addWidget(new GlyphView(ServerGlyph::people, text, 18), 0, Qt::AlignTop);
    row->addWidget(
        label(QStringLiteral("hosted_over_recommendation_text"),
              l10n::trArgs(QStringLiteral("hosted_over_recommendation"),
                           {{QStringLiteral("count"), QString::number(_memberCount)},
                            {QStringLiteral("limit"), QString::number(_plan->recommendedMembers)}}),
              13, text),
        1);
    return notice;
}

// Requests an export and opens its download link outside the application. The size and remaining
// validity go into the success notice; every exception raised in between ends in the failure
// notice.
QCoro::Task<> HostedServerCard::exportData() {
    StillShown shown(this);
    // Set and shown before the first wait, so the button is already disabled when control returns
    // to the event loop.
    _exporting = true;
    rebuild();
    std::exception_ptr failure;
    try {
        auto requesting = HostingService::requestExport(_hosting.serverId);
        const HostingExport ticket = co_await requesting;
        // The card can be closed while the request runs. From here on its members may be touched
        // only once this check has passed, and the same holds after each further wait.
        if (!shown)
            co_return;
        auto opening = openExternalLink(nullptr, ticket.downloadUrl);
        const bool opened = co_await opening;
        if (!shown)
            co_return;
        // A link that does not open raises no exception by itself. Throwing here sends it down the
        // same path as a failed request.
        if (!opened)
            throw NetworkException(QStringLiteral("the download did not open"));
        // Rounds to the nearest minute: 900 seconds give 15, and 100 seconds give 2.
        const qint64 minutes = std::llround(double(ticket.expiresIn) / 60);
        showTransientNotice(l10n::trArgs(QStringLiteral("hosted_export_ready"),
                                         {{QStringLiteral("size"), formatBytes(ticket.sizeBytes)},
                                          {QStringLiteral("minutes"), QString::number(minutes)}}));
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed again although the try block has its own checks, because an exception thrown by an
    // awaited task jumps straight past them.
    if (!shown)
        co_return;
    if (failure)
        showFailure(failureText(failure, l10n::tr(QStringLiteral("hosted_export_failed")),
                                l10n::tr(QStringLiteral("hosted_export_too_many"))));
    // Reached after success and failure alike, so the button becomes usable again in both cases.
    _exporting = false;
    rebuild();
}

// Creates a new checkout for the same server, with its size and its previous billing interval, and
// opens the payment page. Success shows no notice: the card merely returns to its idle look, and
// _hosting is left unchanged.
QCoro::Task<> HostedServerCard::resume() {
    StillShown shown(this);
    _resuming = true;
    rebuild();
    std::exception_ptr failure;
    try {
        // Inside the try block, so an exception from obtaining the client also ends in the failure
        // notice instead of leaving the button busy.
        const std::shared_ptr<ApiClient> core = requireCoreApi();
        auto asking = core->createCheckout(billingInterval(), _hosting.serverId,
                                           QStringLiteral("hosting_") + _hosting.size);
        const CheckoutResult checkout = co_await asking;
        if (!shown)
            co_return;
        auto opening = openPaymentPage(checkout.checkoutUrl);
        const bool opened = co_await opening;
        // Touches no member of the card, so the check for a closed card can wait until after the
        // catch block, where it covers both outcomes.
        if (!opened)
            throw NetworkException(QStringLiteral("the checkout did not open"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    if (failure)
        showFailure(failureText(failure, l10n::tr(QStringLiteral("hosted_checkout_failed")), QString()));
    _resuming = false;
    rebuild();
}

} // namespace belmiq
