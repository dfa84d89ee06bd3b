/*
 * Shows the state of encryption on this device, the actions that fit it and, when it is ready, the
 * list of the account's devices. The panel keeps little state of its own: rebuild reads the status
 * from the E2eeService and replaces the whole content. Status changes, language changes, a
 * finished device listing and the busy flag all lead there. Buttons spawn coroutines that open a
 * dialog or call the service and then rebuild, after checking that the panel still exists. Because
 * widgets are replaced so often, no pointer to a button or row may be kept across a rebuild.
 */
#include "features/e2ee/widgets/e2ee_settings_panel.h"

#include "core/config/device_identity.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/e2ee/widgets/e2ee_enroll_flow.h"
#include "features/e2ee/widgets/e2ee_parts.h"
#include "features/e2ee/widgets/e2ee_restore_flow.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// Names the set of buttons a pane offers. Several statuses can share one, as storageFault and
// unknown do with retry.
enum class PaneAction { none, optOutAndRemove, optIn, turnOn, restore, retry };

// Headline and body are translation keys, not texts. They point at string literals, so they stay
// valid for the life of the program, and buildPane translates them each time, in the language then
// in use.
struct PaneLook {
    E2eeIcon icon;
    QColor iconColor;
    const char* headline;
    const char* body;
    PaneAction action;
};

// Maps each status to icon, colour, texts and action, so buildPane needs no second table. Disabled
// and unsupported share the last return, which offers no action; a status added without a case
// would end up there too.
PaneLook paneLook(E2eeStatus status) {
    switch (status) {
    case E2eeStatus::ready:
        return {E2eeIcon::lock, e2eeColors::good(), "e2ee_on_headline", "e2ee_on_body", PaneAction::optOutAndRemove};
    case E2eeStatus::optedOut:
        return {E2eeIcon::lockOpen, e2eeColors::warning(), "e2ee_optout_headline", "e2ee_optout_body", PaneAction::optIn};
    case E2eeStatus::needsEnrollment:
        return {E2eeIcon::lockOpen, e2eeColors::muted(), "e2ee_off_headline", "e2ee_off_body", PaneAction::turnOn};
    case E2eeStatus::needsRestore:
        return {E2eeIcon::lock, e2eeColors::muted(), "e2ee_restore_headline", "e2ee_restore_body", PaneAction::restore};
    case E2eeStatus::storageFault:
        return {E2eeIcon::errorOutline, e2eeColors::warning(), "e2ee_storage_fault_headline",
                "e2ee_storage_fault_body", PaneAction::retry};
    case E2eeStatus::unknown:
        return {E2eeIcon::cloudOff, e2eeColors::muted(), "e2ee_unknown_headline", "e2ee_unknown_body", PaneAction::retry};
    case E2eeStatus::disabled:
    case E2eeStatus::unsupported:
        break;
    }
    return {E2eeIcon::lockOpen, e2eeColors::muted(), "e2ee_disabled_headline", "e2ee_off_body", PaneAction::none};
}

QFrame* card(const QString& objectName) {
    auto* frame = new QFrame;
    frame->setObjectName(objectName);
    // The #name selector confines background and border to this frame; a bare rule would also be
    // inherited by the labels inside it. The object name therefore has to be usable as a style
    // sheet id.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(objectName, AppColors::cardBackground().name(QColor::HexArgb),
                                  AppColors::divider().name(QColor::HexArgb)));
    return frame;
}

QHBoxLayout* cardTitle(E2eeIcon icon, const QColor& color, const QString& objectName, const QString& text) {
    QLabel* title = e2eeText(objectName, 16, AppColors::onSurface(), QFont::DemiBold);
    title->setText(text);
    QHBoxLayout* row = e2eeIconRow(e2eeIconLabel(icon, color, 20), title);
    row->setAlignment(Qt::AlignVCenter);
    return row;
}

// The key serves as both translation key and object name, so changing it changes how the button is
// found as well as what it says.
QPushButton* filledButton(const QString& key, E2eeIcon icon) {
    auto* button = new QPushButton(l10n::tr(key));
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(e2eeIcon(icon, Qt::white, 16));
    return button;
}

QPushButton* dangerTextButton(const QString& key) {
    QPushButton* button = e2eeKeyedTextButton(key);
    button->setStyleSheet(QStringLiteral("color: %1;").arg(e2eeColors::bad().name(QColor::HexArgb)));
    return button;
}

} // namespace

// Rounds down to the largest unit that fits, testing days before hours: 45 days give 45 / 30 = 1,
// "1mo ago"; 90000 seconds are 25 hours but already 1 day, "1d ago"; 7200 seconds give "2h ago".
// Under an hour it is "just now", as is a time in the future, where the difference is negative.
// Months are counted as 30 days and there is no unit for years, so 400 days read "13mo ago".
QString deviceAgeText(const QDateTime& lastSeen, const QDateTime& now) {
    const qint64 seconds = lastSeen.secsTo(now);
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600;
    if (days >= 30)
        return QString::number(days / 30) + QStringLiteral("mo ago");
    if (days >= 1)
        return QString::number(days) + QStringLiteral("d ago");
    if (hours < 1)
        return QStringLiteral("just now");
    return QString::number(hours) + QStringLiteral("h ago");
}

// A null clock means the process-wide one; passing another makes the ages in the device list
// predictable. The service and the clock are only referred to and have to outlive the panel.
E2eeSettingsPanel::E2eeSettingsPanel(E2eeService& service, Clock* clock, QWidget* parent)
    : QWidget(parent), _service(service), _clock(clock ? clock : &Clock::instance()),
      _column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("e2ee_settings_panel"));
    _column->setContentsMargins(0, 4, 0, 0);
    _thisDevice = installDeviceId();
    connect(&_service, &E2eeService::statusChanged, this, &E2eeSettingsPanel::rebuild);
    // A list asked before this device registered would deny the device that the pane says
    // holds the key.
    connect(&_service, &E2eeService::deviceRegistered, this, [this] {
        if (!listsThisDevice())
            spawn(loadDevices(), this, QStringLiteral("listing the encryption devices"));
    });
    // The listing starts whatever the status is, so the answer may already be there when the
    // status turns ready and the devices card first appears.
    spawn(loadDevices(), this, QStringLiteral("listing the encryption devices"));
    l10n::followLanguage(this, [this] { rebuild(); });
}

// Fetches the device list and stores the answer, good or bad, in _devices. Several listings may
// overlap, since a registration can start one while the first is still waiting.
QCoro::Task<> E2eeSettingsPanel::loadDevices() {
    const QPointer<E2eeSettingsPanel> self(this);
    // Numbers the request so that only the latest one counts. If listing 1 is waiting when a
    // registration starts listing 2, the counter stands at 2, and the answer to 1 is dropped even
    // if it arrives last.
    const int load = ++_deviceLoads;
    KeysResult<QList<DeviceRecord>> answer;
    try {
        QCoro::Task<KeysResult<QList<DeviceRecord>>> listing = _service.keys().listDevices();
        answer = co_await std::move(listing);
    } catch (const std::exception& error) {
        // An exception is turned into an ordinary failed answer, so the card shows its failure
        // line instead of a spinner that never ends.
        answer.kind = KeysResultKind::unavailable;
        answer.message = QStringLiteral("device list unavailable: ") + QString::fromUtf8(error.what());
    }
    if (!self || load != _deviceLoads)
        co_return; // a later listing is under way
    // A failed answer replaces an earlier good one too. listsThisDevice is then false, so the next
    // registration asks again.
    _devices = answer;
    rebuild();
}

// A list that has not arrived or has failed counts as not naming this device, which makes the
// deviceRegistered handler load it again. Records without an id are passed over, so an empty id on
// both sides is no match.
bool E2eeSettingsPanel::listsThisDevice() const {
    if (!_devices || !_devices->value)
        return false;
    return std::any_of(_devices->value->begin(), _devices->value->end(), [this](const DeviceRecord& device) {
        return !device.deviceId.isEmpty() && device.deviceId == _thisDevice;
    });
}

// Replaces the pane and the devices card with new ones made from the present status, _busy and
// _devices. Changing one of these has no visible effect until this runs.
void E2eeSettingsPanel::rebuild() {
    _shown = _service.status();
    // The rebuild may have been started by a click on a button inside the old content, so that
    // content is taken out now and deleted only once the event loop is back.
    discardLater(_content);
    _content = new QWidget;
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildPane(_shown));
    // The card is tied to the ready status; in the others the list is kept in _devices but not
    // shown.
    if (_shown == E2eeStatus::ready)
        layout->addWidget(buildDevicesCard());
    layout->addStretch();
    _column->addWidget(_content);
    // A widget added to a parent that is already on screen starts hidden, so it is shown here
    // explicitly.
    _content->show();
}

// Builds the status card from top to bottom: title, body, notices, buttons. paneLook decides the
// fixed parts; the notices also depend on what the service reports.
QWidget* E2eeSettingsPanel::buildPane(E2eeStatus status) {
    const PaneLook look = paneLook(status);
    QFrame* pane = card(QStringLiteral("e2ee_pane"));
    // Puts the status name on the widget as a property, so the state can be read from outside
    // without comparing translated texts.
    pane->setProperty("status", e2eeStatusName(status));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addLayout(cardTitle(look.icon, look.iconColor, QStringLiteral("e2ee_pane_headline"),
                                l10n::tr(QString::fromLatin1(look.headline))));
    QLabel* body = e2eeText(QStringLiteral("e2ee_pane_body"), 13, e2eeColors::secondary());
    body->setText(l10n::tr(QString::fromLatin1(look.body)));
    layout->addWidget(body);

    // Notices are gathered first so that the extra gap above them is added only when there is at
    // least one.
    QList<QWidget*> extra;
    const std::optional<QString> fingerprint = _service.fingerprint();
    if (status == E2eeStatus::ready) {
        // With the vault in memory mode, this warning comes before the general hint on verifying.
        if (_service.vaultMode() == VaultMode::memory)
            extra << e2eeNoticeRow(QStringLiteral("e2ee_on_memory_only"), E2eeIcon::info, e2eeColors::warning(),
                                   l10n::tr(QStringLiteral("e2ee_on_memory_only")));
        extra << e2eeNoticeRow(QStringLiteral("e2ee_verify_where"), E2eeIcon::info, e2eeColors::muted(),
                               l10n::tr(QStringLiteral("e2ee_verify_where")));
    } else if (status == E2eeStatus::optedOut) {
        extra << e2eeNoticeRow(QStringLiteral("e2ee_optout_existing"), E2eeIcon::info, e2eeColors::muted(),
                               l10n::tr(QStringLiteral("e2ee_optout_existing")));
    } else if (status == E2eeStatus::needsRestore && fingerprint) {
        extra << e2eeNoticeRow(
            QStringLiteral("e2ee_restore_known_key"), E2eeIcon::info, e2eeColors::muted(),
            l10n::trArgs(QStringLiteral("e2ee_restore_known_key"), {{QStringLiteral("fingerprint"), *fingerprint}}));
    }
    if (!extra.isEmpty()) {
        layout->addSpacing(4);
        for (QWidget* notice : std::as_const(extra))
            layout->addWidget(notice);
    }

    // The row has no parent yet. It is either handed to the pane's layout at the end, which then
    // owns it, or deleted when there is no action to show.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    switch (look.action) {
    case PaneAction::none:
        break;
    case PaneAction::optOutAndRemove: {
        QPushButton* stop = e2eeKeyedTextButton(QStringLiteral("e2ee_opt_out"));
        // Buttons are made anew on each rebuild, so the busy state has to be read here; disabling
        // an existing button would be lost with the next rebuild.
        stop->setEnabled(!_busy);
        connect(stop, &QPushButton::clicked, this, [this] { spawn(optOut(), this, QStringLiteral("opting out")); });
        QPushButton* remove = dangerTextButton(QStringLiteral("e2ee_remove_device"));
        connect(remove, &QPushButton::clicked, this,
                [this] { spawn(removeKey(), this, QStringLiteral("removing the key from this device")); });
        actions->addWidget(stop);
        actions->addWidget(remove);
        break;
    }
    case PaneAction::optIn: {
        QPushButton* again = filledButton(QStringLiteral("e2ee_opt_in"), E2eeIcon::lock);
        again->setEnabled(!_busy);
        connect(again, &QPushButton::clicked, this,
                [this] { spawn(setOptedOut(false), this, QStringLiteral("opting in")); });
        actions->addWidget(again);
        break;
    }
    case PaneAction::turnOn: {
        QPushButton* on = filledButton(QStringLiteral("e2ee_turn_on"), E2eeIcon::lock);
        connect(on, &QPushButton::clicked, this,
                [this] { spawn(turnOn(), this, QStringLiteral("turning encryption on")); });
        actions->addWidget(on);
        break;
    }
    case PaneAction::restore: {
        QPushButton* open = filledButton(QStringLiteral("e2ee_restore_open"), E2eeIcon::key);
        connect(open, &QPushButton::clicked, this,
                [this] { spawn(openRestore(), this, QStringLiteral("restoring the identity")); });
        actions->addWidget(open);
        break;
    }
    case PaneAction::retry: {
        QPushButton* again = e2eeKeyedTextButton(QStringLiteral("e2ee_retry"));
        again->setEnabled(!_busy);
        connect(again, &QPushButton::clicked, this,
                [this] { spawn(retry(), this, QStringLiteral("checking the encryption status")); });
        actions->addWidget(again);
        break;
    }
    }
    if (look.action == PaneAction::none) {
        delete actions;
    } else {
        // The stretch takes up the spare width, which keeps the buttons at their own size on the
        // leading side.
        actions->addStretch();
        layout->addSpacing(8);
        layout->addLayout(actions);
    }
    return pane;
}

// Shows one of four things: a spinner before the first answer, a failure line, a line for an empty
// list, or a row per device. The order of the tests matters, as each one makes sure that what the
// next one dereferences is there.
QWidget* E2eeSettingsPanel::buildDevicesCard() {
    QFrame* devices = card(QStringLiteral("e2ee_devices"));
    auto* layout = new QVBoxLayout(devices);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addLayout(cardTitle(E2eeIcon::devices, e2eeColors::muted(), QStringLiteral("e2ee_devices_title"),
                                l10n::tr(QStringLiteral("e2ee_devices_title"))));
    QLabel* body = e2eeText(QStringLiteral("e2ee_devices_body"), 13, e2eeColors::secondary());
    body->setText(l10n::tr(QStringLiteral("e2ee_devices_body")));
    layout->addWidget(body);
    layout->addSpacing(8);
    // Empty means that no listing has finished yet. A later reload keeps showing the previous
    // answer until the new one is in.
    if (!_devices) {
        layout->addWidget(new BusyRing(20), 0, Qt::AlignLeft);
    } else if (_devices->kind != KeysResultKind::ok || !_devices->value) {
        QLabel* failed = e2eeText(QStringLiteral("e2ee_devices_failed"), 12, e2eeColors::faint());
        failed->setText(l10n::tr(QStringLiteral("e2ee_devices_failed")));
        layout->addWidget(failed);
    } else if (_devices->value->isEmpty()) {
        QLabel* empty = e2eeText(QStringLiteral("e2ee_devices_empty"), 12, e2eeColors::faint());
        empty->setText(l10n::tr(QStringLiteral("e2ee_devices_empty")));
        layout->addWidget(empty);
    } else {
        for (const DeviceRecord& device : std::as_const(*_devices->value))
            layout->addWidget(deviceRow(device));
    }
    return devices;
}

// Makes one line of the list: icon, name, a tag on this device, and the time it was last seen
// below.
QWidget* E2eeSettingsPanel::deviceRow(const DeviceRecord& device) {
    // The same test as in listsThisDevice; the two have to agree, or a device could count as
    // listed without being marked.
    const bool here = !device.deviceId.isEmpty() && device.deviceId == _thisDevice;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("e2ee_device_row"));
    row->setProperty("thisDevice", here);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(10);
    layout->addWidget(here ? e2eeIconLabel(E2eeIcon::phone, e2eeColors::good(), 16)
                           : e2eeIconLabel(E2eeIcon::device, e2eeColors::faint(), 16),
                      0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    // Takes the label, then the platform, then a general translated title. An empty string is
    // treated like a missing one, so the row does not end up without a name.
    const QString name = device.label && !device.label->isEmpty() ? *device.label
                         : device.platform && !device.platform->isEmpty()
                             ? *device.platform
                             : l10n::tr(QStringLiteral("e2ee_devices_title"));
    QLabel* nameLabel = e2eeText(QStringLiteral("e2ee_device_name"), 14, AppColors::onSurface());
    // Undoes the wrapping that e2eeText switches on, so the name stays on one line beside the tag.
    nameLabel->setWordWrap(false);
    nameLabel->setText(name);
    nameLine->addWidget(nameLabel);
    if (here) {
        QLabel* tag = e2eeText(QStringLiteral("e2ee_devices_this"), 11, e2eeColors::good());
        tag->setText(l10n::tr(QStringLiteral("e2ee_devices_this")));
        nameLine->addWidget(tag);
    }
    nameLine->addStretch();
    texts->addLayout(nameLine);
    // A missing time and one that does not parse as ISO 8601 both give an invalid QDateTime and so
    // the "unknown" text. Without the isValid test, secsTo would return 0 for them and the row
    // would claim "just now".
    const QDateTime seen = device.lastSeenAt ? QDateTime::fromString(*device.lastSeenAt, Qt::ISODateWithMs) : QDateTime();
    QLabel* when = e2eeText(QStringLiteral("e2ee_device_seen"), 11, e2eeColors::faint());
    when->setText(seen.isValid() ? l10n::trArgs(QStringLiteral("e2ee_devices_seen"),
                                                {{QStringLiteral("when"), deviceAgeText(seen, _clock->now())}})
                                 : l10n::tr(QStringLiteral("e2ee_devices_seen_unknown")));
    texts->addWidget(when);
    layout->addLayout(texts, 1);
    return row;
}

// Works through a full rebuild, as the buttons take their enabled state from _busy while they are
// built. The button whose click led here is replaced as well, which discardLater allows for.
void E2eeSettingsPanel::setBusy(bool busy) {
    _busy = busy;
    rebuild();
}

// Opens the enrolment dialog and rebuilds only if it ends with true; closing it otherwise leaves
// the pane as it was.
QCoro::Task<> E2eeSettingsPanel::turnOn() {
    const QPointer<E2eeSettingsPanel> self(this);
    QCoro::Task<std::optional<bool>> enrolling = showE2eeEnrollFlow(this, _service);
    const std::optional<bool> done = co_await std::move(enrolling);
    if (self && done.value_or(false))
        rebuild();
}

// Passes the fingerprint the service still knows, so the dialog can show which key the phrase
// should bring back.
QCoro::Task<> E2eeSettingsPanel::openRestore() {
    const QPointer<E2eeSettingsPanel> self(this);
    QCoro::Task<std::optional<bool>> restoring =
        showE2eeRestoreFlow(this, _service.fingerprint(), _service);
    const std::optional<bool> done = co_await std::move(restoring);
    if (self && done.value_or(false))
        rebuild();
}

// Asks the service to work out the status again. A statusChanged during the wait may rebuild the
// pane, but _busy is still set then, so a new retry button comes out disabled too.
QCoro::Task<> E2eeSettingsPanel::retry() {
    const QPointer<E2eeSettingsPanel> self(this);
    setBusy(true);
    QCoro::Task<> checking = _service.evaluate();
    co_await std::move(checking);
    if (self)
        setBusy(false);
}

// Asks first and changes nothing unless the user confirms. The panel may be gone by the time the
// question is answered, so self is tested before the change is started.
QCoro::Task<> E2eeSettingsPanel::optOut() {
    const QPointer<E2eeSettingsPanel> self(this);
    QCoro::Task<bool> asking = ConfirmDialog::ask(
        this, ConfirmQuestion{QStringLiteral("e2ee_optout"), l10n::tr(QStringLiteral("e2ee_optout_title")),
                              l10n::tr(QStringLiteral("e2ee_optout_confirm_body")), l10n::tr(QStringLiteral("cancel")),
                              l10n::tr(QStringLiteral("e2ee_opt_out")), false});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<> changing = setOptedOut(true);
    co_await std::move(changing);
}

// Serves both directions: opting in calls it straight from the button, opting out only after the
// confirmation in optOut.
QCoro::Task<> E2eeSettingsPanel::setOptedOut(bool optedOut) {
    const QPointer<E2eeSettingsPanel> self(this);
    setBusy(true);
    QCoro::Task<bool> changing = _service.setOptedOut(optedOut);
    const bool accepted = co_await std::move(changing);
    if (!self)
        co_return;
    // Comes before the notice so that the buttons work again whether or not the change was
    // accepted. The rebuild reads the status from the service, so a refused change is not shown as
    // done.
    setBusy(false);
    if (!accepted)
        showTransientNotice(l10n::tr(QStringLiteral("e2ee_err_unavailable")));
}

// Confirms, lets the service forget the key on this device, then rebuilds so that the pane shows
// the status that results.
QCoro::Task<> E2eeSettingsPanel::removeKey() {
    const QPointer<E2eeSettingsPanel> self(this);
    QCoro::Task<bool> asking = ConfirmDialog::ask(
        this, ConfirmQuestion{QStringLiteral("e2ee_remove"), l10n::tr(QStringLiteral("e2ee_remove_title")),
                              l10n::tr(QStringLiteral("e2ee_remove_body")), l10n::tr(QStringLiteral("cancel")),
                              l10n::tr(QStringLiteral("e2ee_remove_confirm")), true});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<> forgetting = _service.forgetOnThisDevice();
    co_await std::move(forgetting);
    if (self)
        rebuild();
}

} // namespace belmiq
