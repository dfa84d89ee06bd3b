/*
 * Shows a server's invite link with share tiles, copy buttons, a preview and, for those who may
 * manage the server, a switch for the greeting. showInviteDialog() is the way in: it finds or
 * creates an invite code, turns it into links, fills InviteDialogInputs and waits for the dialog
 * to close. The constructor adds the sections to _column in the order they appear on screen. A
 * tile's click runs onTarget() with the tile's index, and markTarget() then marks that tile. The
 * coroutines test a QPointer after their waits before they touch members again.
 */
#include "features/home/widgets/dialogs/invite_dialog.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/services/moderation_service.h"
#include "core/services/profile_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/home/utils/invite_links.h"
#include "features/home/utils/server_menu_entries.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/dialog_outcome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kDialogWidth = 460;
const char kMessengerWeb[] = "https://wa.me/";

// One launcher for the whole process, created on first use. It starts empty, and launch() takes an
// empty one to mean the desktop's own handler.
InviteLauncher& installedLauncher() {
    static InviteLauncher launcher;
    return launcher;
}

QFont weighted(qreal size, QFont::Weight weight) {
    QFont font = appFont(size);
    font.setWeight(weight);
    return font;
}

// Plain text keeps markup in a server or user name from being interpreted. The style sheet set
// here holds only the colour; a caller that sets another one replaces it and has to name the
// colour again.
QLabel* textLabel(const QString& text, const QString& key, qreal size, const QColor& color,
                  bool selectable = false) {
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(text);
}

// One share target: a coloured circle with its icon and the label under it; a check on green
// once used.
class ShareTile : public QAbstractButton {
public:
    ShareTile(const QString& key, DialogIcon icon, const QColor& color, const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , _icon(icon)
        , _color(color) {
        // The label is kept as the button's text, which shownLabel() falls back to while the tile
        // has no done label.
        setObjectName(key);
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the tile when the pointer enters or leaves; paintEvent() reads
        // underMouse() and would otherwise show a stale state.
        setAttribute(Qt::WA_Hover);
        setMinimumSize(100, 87);
    }
    // An empty optional takes the tile back to its first look. The accessible name follows, so a
    // screen reader hears the same label that is painted.
    void setDone(const std::optional<QString>& doneLabel) {
        _done = doneLabel;
        setAccessibleName(shownLabel());
        update();
    }
    bool isDone() const { return _done.has_value(); }
    QString shownLabel() const { return _done.value_or(text()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isEnabled() && (underMouse() || hasFocus())) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::onSurfaceAlpha(0.05));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
        }
        // A circle of 44 centred across the tile: at a width of 100 it runs from 28 to 72. The
        // icon is inset by 11 on each side, which leaves it 22.
        const QRectF circle(width() / 2.0 - 22, 10, 44, 44);
        QColor fill = _done ? AppColors::success() : _color;
        if (!isEnabled())
            fill.setAlphaF(0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
        // White on the targets' own colours; the card-coloured "more" takes the text colour.
        const QColor ink = _done || fill.lightnessF() < 0.75 ? QColor(Qt::white) : AppColors::onSurface();
        paintDialogIcon(p, _done ? DialogIcon::check : _icon, circle.adjusted(11, 11, -11, -11), ink);
        p.setPen(isEnabled() ? AppColors::onSurface() : AppColors::textTertiary());
        p.setFont(appFont(12));
        // The label starts 4 below the circle, at 10 + 44 + 4 = 58, and ends at 78, inside the
        // minimum height of 87.
        p.drawText(QRectF(0, circle.bottom() + 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                   shownLabel());
    }

private:
    DialogIcon _icon;
    QColor _color;
    std::optional<QString> _done;
};

} // namespace

namespace {

// The id has two uses: it ends the tile's object name, and onTarget() compares it to choose the
// action. The label is a translation key, not the text itself.
struct ShareTarget {
    const char* id;
    const char* label;
    DialogIcon icon;
    QRgb color; // 0: the theme's own (primary for the QR code, card for "more")
    bool shown; // the done state reads "shown" rather than "sent"
};

// Declared ahead of its definition near the end of the file; the unnamed namespace blocks of one
// source file are the same namespace.
const ShareTarget* targets();

} // namespace

// Affects every dialog, including those already open, as launch() reads it on each use. An empty
// launcher restores the desktop's own handler.
void InviteDialog::setLauncher(InviteLauncher launcher) {
    installedLauncher() = std::move(launcher);
}

InviteDialog::InviteDialog(InviteDialogInputs inputs, QWidget* parent)
    : QDialog(parent)
    , _in(std::move(inputs)) {
    setObjectName(QStringLiteral("invite_dialog"));
    new DialogToastHost(this);
    setWindowTitle(l10n::tr(QStringLiteral("invite_people")));
    setFixedWidth(kDialogWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dialog's own ground shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    _column = new QWidget;
    _column->setAutoFillBackground(false);
    // The build methods cast _column->layout() to QVBoxLayout, so this layout has to be set before
    // the first of them runs and has to keep this type.
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    scroll->setWidget(_column);
    outer->addWidget(scroll);
    buildHeader();
    buildTargets();
    buildLinkRows();
    buildPreview();
    if (_in.canManage)
        buildNotifyRow();
    auto* done = new QPushButton(l10n::tr(QStringLiteral("invite_done")));
    done->setObjectName(QStringLiteral("invite_done"));
    done->setProperty("variant", QStringLiteral("text"));
    done->setCursor(Qt::PointingHandCursor);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);
    _column->adjustSize();
    // Asks for the full height of the content up to 640: content of 520 shows whole, content of
    // 900 scrolls.
    scroll->setMinimumHeight(std::min(_column->sizeHint().height(), 640));
    // Only the greeting switch shows the stored settings.
    if (_in.canManage)
        spawn(loadWelcomeState(), this, QStringLiteral("loading the welcome settings"));
}

void InviteDialog::buildHeader() {
    // An unknown member count is taken as 0, so it gets the wording for someone alone on the
    // server, as does a count of 1. From 2 on the general wording is used.
    const bool solo = _in.memberCount.value_or(0) < 2;
    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = textLabel(
        l10n::tr(solo ? QStringLiteral("invite_bring_crew_title") : QStringLiteral("invite_people")),
        QStringLiteral("invite_title"), 18, AppColors::onSurface());
    title->setFont(weighted(18, QFont::Bold));
    auto* sub = textLabel(
        l10n::tr(solo ? QStringLiteral("invite_bring_crew_sub") : QStringLiteral("invite_more_sub")),
        QStringLiteral("invite_subtitle"), 13, AppColors::textSecondary());
    sub->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(sub);
    header->addLayout(texts, 1);
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("invite_close"));
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setAccessibleName(close->toolTip());
    close->setProperty("variant", QStringLiteral("text"));
    close->setIcon(dialogIcon(DialogIcon::close, AppColors::textSecondary(), 18));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(32, 32);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    static_cast<QVBoxLayout*>(_column->layout())->addLayout(header);
}

void InviteDialog::buildTargets() {
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    // The index ties everything together: it selects the entry in targets(), the tile's place in
    // _tiles and the argument of onTarget() and markTarget(). The 6 has to match the length of
    // that table.
    for (int i = 0; i < 6; ++i) {
        const ShareTarget& target = targets()[i];
        // A colour of 0 means that the theme decides: index 4, the QR entry, takes the primary
        // colour and "more" the card's. Moving entries in the table means changing the 4 as well.
        const QColor color = target.color ? QColor::fromRgba(target.color)
                             : i == 4     ? AppColors::primary()
                                          : AppColors::cardBackground();
        auto* tile = new ShareTile(QStringLiteral("invite_target_") + QLatin1String(target.id), target.icon,
                                   color, l10n::tr(QLatin1String(target.label)), _column);
        // Every target hands out the link: without one there is nothing to pass on.
        tile->setEnabled(!_in.inviteLink.isEmpty());
        connect(tile, &QAbstractButton::clicked, this,
                [this, i] { spawn(onTarget(i), this, QStringLiteral("sharing an invite")); });
        // Three tiles to a row: index 4 lands in row 1, column 1.
        grid->addWidget(tile, i / 3, i % 3);
        _tiles << tile;
    }
    static_cast<QVBoxLayout*>(_column->layout())->addLayout(grid);
}

void InviteDialog::buildLinkRows() {
    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    auto* row = new QHBoxLayout;
    // Without a link the row holds only the error text. The copy button exists in the other branch
    // alone, so _copy may be used only from there.
    if (_in.inviteLink.isEmpty()) {
        auto* missing =
            textLabel(l10n::tr(QStringLiteral("invite_no_link")), QStringLiteral("invite_no_link"), 13,
                      AppColors::statusText(AppColors::dangerFill()));
        missing->setWordWrap(true);
        row->addWidget(missing, 1);
    } else {
        // When there are two links both are shown shortened, without their scheme. The buttons
        // still copy the full link from _in, not the label's text.
        const QString shown = _in.otherLink ? withoutScheme(_in.inviteLink) : _in.inviteLink;
        auto* link = textLabel(shown, QStringLiteral("invite_link"), 14, AppColors::onSurface(), true);
        link->setMinimumWidth(0);
        row->addWidget(link, 1);
        _copy = new QPushButton(l10n::tr(QStringLiteral("copy")));
        _copy->setObjectName(QStringLiteral("invite_copy"));
        _copy->setProperty("variant", QStringLiteral("text"));
        _copy->setCursor(Qt::PointingHandCursor);
        connect(_copy, &QPushButton::clicked, this, [this] {
            copyToClipboard(_in.inviteLink);
            _copy->setText(QStringLiteral("✓ ") + l10n::tr(QStringLiteral("share_copied")));
            toast(l10n::tr(QStringLiteral("link_copied")));
        });
        row->addWidget(_copy);
    }
    column->addLayout(row);
    // The lambda below may dereference otherLink without a test, because its button is made only
    // when the link is present.
    if (_in.otherLink) {
        auto* other = new QHBoxLayout;
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("invite_other_link"));
        box->setLayout(other);
        other->setContentsMargins(0, 0, 0, 0);
        other->addWidget(textLabel(l10n::tr(QStringLiteral("invite_other_link")) + QStringLiteral("  "),
                                   QStringLiteral("invite_other_link_label"), 12,
                                   AppColors::textSecondary()));
        other->addWidget(textLabel(withoutScheme(*_in.otherLink), QStringLiteral("invite_other_link_text"),
                                   12, AppColors::textSecondary(), true),
                         1);
        auto* copy = new QPushButton(l10n::tr(QStringLiteral("copy")));
        copy->setObjectName(QStringLiteral("invite_other_copy"));
        copy->setToolTip(l10n::tr(QStringLiteral("copy")));
        copy->setProperty("variant", QStringLiteral("text"));
        connect(copy, &QPushButton::clicked, this, [this] {
            copyToClipboard(*_in.otherLink);
            toast(l10n::tr(QStringLiteral("link_copied")));
        });
        other->addWidget(copy);
        column->addWidget(box);
    }
    // The code is offered only for a server that is not public, and only if there is one.
    if (!_in.isPublic && !_in.code.isEmpty()) {
        auto* codeRow = new QHBoxLayout;
        codeRow->addWidget(textLabel(l10n::tr(QStringLiteral("invite_or_use_code")) + QStringLiteral("  "),
                                     QStringLiteral("invite_code_label"), 13, AppColors::textSecondary()));
        auto* code = textLabel(_in.code, QStringLiteral("invite_code"), 14, AppColors::onSurface(), true);
        QFont font = weighted(14, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        code->setFont(font);
        codeRow->addWidget(code, 1);
        column->addLayout(codeRow);
    }
}

void InviteDialog::buildPreview() {
    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    auto* toggle = new QPushButton(QStringLiteral("▸ ") + l10n::tr(QStringLiteral("invite_friend_sees")));
    toggle->setObjectName(QStringLiteral("invite_preview_toggle"));
    toggle->setProperty("variant", QStringLiteral("text"));
    toggle->setCursor(Qt::PointingHandCursor);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    _previewCard = new QWidget;
    _previewCard->setObjectName(QStringLiteral("invite_preview_card"));
    _previewCard->setAttribute(Qt::WA_StyledBackground);
    // The selector limits the rule to the card. A bare declaration would pass to the labels
    // inside, and each would get its own ground and rounded corners.
    _previewCard->setStyleSheet(
        QStringLiteral("#invite_preview_card { background: %1; border-radius: 12px; }")
            .arg(AppColors::cardBackground().name(QColor::HexArgb)));
    auto* card = new QHBoxLayout(_previewCard);
    card->setContentsMargins(12, 10, 12, 10);
    // The first letter in upper case: "gamers" gives "G". An empty name gives "B", so the icon is
    // not blank.
    const QString initial = _in.serverName.isEmpty() ? QStringLiteral("B") : _in.serverName.left(1).toUpper();
    auto* icon = textLabel(initial, QStringLiteral("invite_preview_icon"), 18,
                           AppColors::onFill(AppColors::primary()));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(44, 44);
    // Replaces the style sheet from textLabel(), which is why the text colour appears here again.
    icon->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px;")
            .arg(AppColors::primary().name(), AppColors::onFill(AppColors::primary()).name()));
    card->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(
        textLabel(_in.serverName, QStringLiteral("invite_preview_name"), 14, AppColors::onSurface()));
    // Without an inviter's name, which happens when the profile could not be loaded, a channel
    // name takes the line's place.
    const QString invited = _in.inviterName.isEmpty()
                                ? QStringLiteral("#general")
                                : l10n::trArgs(QStringLiteral("invite_friend_invited_you"),
                                               {{QStringLiteral("name"), _in.inviterName}});
    texts->addWidget(
        textLabel(invited, QStringLiteral("invite_preview_inviter"), 12, AppColors::textSecondary()));
    card->addLayout(texts, 1);
    auto* join = textLabel(l10n::tr(QStringLiteral("invite_join_cta")), QStringLiteral("invite_preview_join"),
                           13, AppColors::onFill(AppColors::primary()));
    join->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 12px; padding: 4px 14px;")
            .arg(AppColors::primary().name(), AppColors::onFill(AppColors::primary()).name()));
    card->addWidget(join);
    // Starts hidden to match the "▸" on the toggle; the handler derives the next state and arrow
    // from the card's visibility.
    _previewCard->hide();
    column->addWidget(_previewCard);
    connect(toggle, &QPushButton::clicked, this, [this, toggle] {
        const bool open = !_previewCard->isVisible();
        _previewCard->setVisible(open);
        toggle->setText((open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) +
                        l10n::tr(QStringLiteral("invite_friend_sees")));
        // Fits the scrolled content to its new height once the card has appeared or gone.
        _column->adjustSize();
    });
}

void InviteDialog::buildNotifyRow() {
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(textLabel(l10n::tr(QStringLiteral("invite_notify_on_join_title")),
                               QStringLiteral("invite_notify_title"), 14, AppColors::onSurface()));
    auto* sub = textLabel(l10n::tr(QStringLiteral("invite_notify_on_join_sub")),
                          QStringLiteral("invite_notify_sub"), 12, AppColors::textSecondary());
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    _notify = new QCheckBox;
    _notify->setObjectName(QStringLiteral("invite_notify_switch"));
    _notify->setCursor(Qt::PointingHandCursor);
    // clicked comes from the user only. With toggled, the setChecked() calls in loadWelcomeState()
    // and toggleNotify() would each start another save.
    connect(_notify, &QCheckBox::clicked, this,
            [this] { spawn(toggleNotify(), this, QStringLiteral("saving the welcome settings")); });
    row->addWidget(_notify);
    static_cast<QVBoxLayout*>(_column->layout())->addLayout(row);
}

QString InviteDialog::message() const {
    return l10n::tr(QStringLiteral("invite_default_message")) + QLatin1Char(' ') + _in.inviteLink;
}

QCoro::Task<> InviteDialog::loadWelcomeState() {
    QPointer<InviteDialog> self(this);
    const std::optional<Json> settings = co_await ServerService::instance().getServerSettings();
    // Without usable settings the switch keeps its initial state. The object test has to come
    // before value(), which throws on any other JSON type.
    if (!self || !settings || !settings->is_object())
        co_return;
    // Read as Json rather than as bool: a stored null or string would make a typed read throw,
    // while here it simply counts as off.
    const Json enabled = settings->value("welcome_enabled", Json());
    _welcomeEnabled = enabled.is_boolean() && enabled.get<bool>();
    const Json channel = settings->value("welcome_channel_id", Json());
    if (channel.is_string())
        _savedWelcomeChannelId = jsonToQString(channel).trimmed();
    if (_notify)
        _notify->setChecked(_welcomeEnabled);
}

// Tries three sources in turn: the channel given by the caller, the one saved in the settings, and
// last the server's topmost suitable text channel. The channel list is requested only if the first
// two give nothing. An empty result means that there is no place to greet in.
QCoro::Task<std::optional<QString>> InviteDialog::resolveWelcomeChannelId() {
    if (_in.welcomeChannelId && !_in.welcomeChannelId->trimmed().isEmpty())
        co_return _in.welcomeChannelId->trimmed();
    if (_savedWelcomeChannelId && !_savedWelcomeChannelId->isEmpty())
        co_return _savedWelcomeChannelId;
    if (_in.serverId.isEmpty())
        co_return std::nullopt;
    const QList<Channel> channels = co_await ChannelService::instance().loadChannels();
    // Takes the text channel with the lowest position among those without a parent; unknown access
    // counts as access. With positions 3, 1, 1 the second wins, as a tie keeps the earlier one.
    // The pointer refers to the local list, so the id is copied out on return.
    const Channel* best = nullptr;
    for (const Channel& channel : channels)
        if (channel.isText() && !channel.parentChannelId && channel.hasAccess.value_or(true) &&
            (!best || channel.position < best->position))
            best = &channel;
    co_return best ? std::optional(best->id) : std::nullopt;
}

// Shows the new state at once and takes it back if the change fails. The target state comes from
// _welcomeEnabled, not from the box, which the click has already flipped.
QCoro::Task<> InviteDialog::toggleNotify() {
    QPointer<InviteDialog> self(this);
    const bool enable = !_welcomeEnabled;
    _welcomeEnabled = enable;
    _notify->setChecked(enable);
    std::optional<QString> channel;
    if (enable) {
        channel = co_await resolveWelcomeChannelId();
        if (!self)
            co_return;
        // Nothing has been sent yet at this point, so resetting the flag and the box is enough to
        // undo the switch.
        if (!channel || channel->isEmpty()) {
            _welcomeEnabled = false;
            _notify->setChecked(false);
            toast(l10n::tr(QStringLiteral("welcome_no_channel")));
            co_return;
        }
    }
    // When switching off, no channel was looked up, so welcomeChannelId stays empty in the
    // request.
    ServerSettingsChanges changes;
    changes.welcomeEnabled = enable;
    changes.welcomeChannelId = channel;
    const bool saved = co_await ServerService::instance().updateServerSettings(changes);
    if (!self)
        co_return;
    // The old state is the opposite of the requested one, hence !enable for both the flag and the
    // box.
    if (!saved) {
        _welcomeEnabled = !enable;
        _notify->setChecked(!enable);
        toast(l10n::tr(QStringLiteral("welcome_save_error")));
    } else if (enable) {
        // Remembered only after a successful save, so that resolveWelcomeChannelId() can reuse it
        // the next time without loading the channels.
        _savedWelcomeChannelId = channel;
    }
}

// Opens the address through the installed launcher or, without one, the desktop. The result starts
// as false, so a refusal and an exception end in the same fallback, which puts the link on the
// clipboard. The address is taken by value because the coroutine may outlive the caller's.
QCoro::Task<bool> InviteDialog::launch(QUrl url) {
    QPointer<InviteDialog> self(this);
    bool opened = false;
    try {
        const InviteLauncher& launcher = installedLauncher();
        if (launcher) {
            auto opening = launcher(url);
            opened = co_await opening;
        } else {
            opened = QDesktopServices::openUrl(url);
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[invite] could not open a share target: ") + errorText(error));
    }
    // The fallback needs _in, so it is skipped once the dialog is gone; the caller still gets its
    // result.
    if (!opened && self) {
        copyToClipboard(_in.inviteLink);
        toast(l10n::tr(QStringLiteral("link_copied")));
    }
    co_return opened;
}

QCoro::Task<> InviteDialog::onTarget(int index) {
    QPointer<InviteDialog> self(this);
    // The table is static, so this reference stays valid across the wait below.
    const ShareTarget& target = targets()[index];
    const QString id = QLatin1String(target.id);
    const QString label = l10n::tr(QLatin1String(target.label));
    // The message sits inside a query, where a space or "&" of its own would break it: "a b&c"
    // becomes "a%20b%26c".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(message()));
    const QString sharedTo =
        l10n::trArgs(QStringLiteral("invite_shared_to"), {{QStringLiteral("target"), label}});
    // Only the branch that opens an address can turn this to false. Copying and showing the QR
    // code count as done right away.
    bool done = true;
    if (id == QLatin1String("whatsapp") || id == QLatin1String("messages") || id == QLatin1String("email")) {
        QString address;
        if (id == QLatin1String("whatsapp"))
            address = QLatin1String(kMessengerWeb) + QStringLiteral("?text=") + encoded;
        else if (id == QLatin1String("messages"))
            address = QStringLiteral("sms:?body=") + encoded;
        else
            address = QStringLiteral("mailto:?subject=") +
                      QString::fromLatin1(
                          QUrl::toPercentEncoding(l10n::tr(QStringLiteral("invite_bring_crew_title")))) +
                      QStringLiteral("&body=") + encoded;
        done = co_await launch(QUrl(address, QUrl::TolerantMode));
        // launch() may have waited for long; with the dialog gone there is neither a toast to show
        // nor a tile to mark.
        if (!self)
            co_return;
        // A target that did not open was not shared to: the link went to the clipboard instead.
        if (done)
            toast(sharedTo);
    } else if (id == QLatin1String("discord")) {
        // Copies the bare link and asks the user to paste it; no address is opened for this
        // target.
        copyToClipboard(_in.inviteLink);
        toast(l10n::tr(QStringLiteral("invite_paste_in_discord")));
    } else if (id == QLatin1String("qr")) {
        showQr();
        toast(l10n::tr(QStringLiteral("invite_qr_ready")));
    } else {
        // The desktop has no share sheet: the whole message goes to the clipboard.
        copyToClipboard(message());
        toast(l10n::tr(QStringLiteral("copied")));
    }
    // A target that failed to open leaves the earlier mark where it was.
    if (self && done)
        markTarget(index);
}

// Only the latest target carries the check; the other tiles go back to their own label. The cast
// holds because buildTargets() puts nothing but ShareTile objects into _tiles.
void InviteDialog::markTarget(int index) {
    _lastTarget = index;
    for (int i = 0; i < _tiles.size(); ++i) {
        auto* tile = static_cast<ShareTile*>(_tiles[i]);
        tile->setDone(i == index ? std::optional(l10n::tr(targets()[i].shown ? QStringLiteral("share_shown")
                                                                             : QStringLiteral("share_sent")))
                                 : std::nullopt);
    }
}

void InviteDialog::showQr() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("invite_qr_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // White ground and dark text whatever the theme: scanners need a dark code on a light ground,
    // which a dark theme would not give.
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(new QrCodeView(_in.inviteLink, 220, dialog), 0, Qt::AlignHCenter);
    auto* link = textLabel(_in.inviteLink, QStringLiteral("invite_qr_link"), 12, QColor(0xFF1E1F22), true);
    link->setAlignment(Qt::AlignCenter);
    link->setWordWrap(true);
    link->setMaximumWidth(260);
    column->addWidget(link);
    placeOverWindow(*dialog);
    // open() returns at once, so onTarget() goes on to its toast and mark while the code is on
    // screen. The dialog deletes itself on close.
    dialog->open();
}

void InviteDialog::toast(const QString& text) {
    // A coroutine can finish after the dialog was closed but before it is deleted; its notice is
    // then dropped.
    if (isVisible())
        showTransientNotice(text);
}

namespace {

// The order is the order of the tiles and must agree with buildTargets(), which loops over six
// entries and knows the QR entry by its index. Only that entry has shown set, so its done label
// differs from the others'.
const ShareTarget* targets() {
    static const ShareTarget all[] = {
        {"whatsapp", "share_whatsapp", DialogIcon::chat, 0xFF25D366, false},
        {"discord", "share_discord", DialogIcon::chat, 0xFF5865F2, false},
        {"messages", "share_messages", DialogIcon::sms, 0xFF0A84FF, false},
        {"email", "share_email", DialogIcon::mail, 0xFF7C818C, false},
        {"qr", "share_qr", DialogIcon::qr, 0, true},
        {"more", "share_more", DialogIcon::share, 0, false},
    };
    return all;
}

} // namespace

// The server is taken by value because the coroutine goes on after its caller has returned. The
// parent is held by a QPointer, as it may be closed during any of the requests.
QCoro::Task<> showInviteDialog(QWidget* parent, Server server, qint64 permissions,
                               std::optional<QString> welcomeChannelId) {
    QPointer<QWidget> asking(parent);
    const QList<Invite> invites = co_await ModerationService::instance().listInvites();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString code;
    // Looks for an invite of the current user that can be used again before a new one is made, so
    // opening the dialog repeatedly need not add an invite each time.
    if (const std::optional<Invite> reusable =
            pickReusableInvite(invites, TokenManager::instance().currentUserId(), now))
        code = reusable->code;
    if (code.isEmpty()) {
        const std::optional<Json> created =
            co_await ServerService::instance().createInvite(std::nullopt, newInviteExpiry(now));
        // A failed request or an answer without the expected shape leaves the code empty, which
        // ends in the notice below instead of a dialog.
        if (created && created->is_object())
            code = jsonToQString(created->value("code", Json()));
    }
    if (!asking)
        co_return;
    if (code.isEmpty()) {
        showTransientNotice(l10n::tr(QStringLiteral("invite_create_failed")));
        co_return;
    }
    const bool selfHosted = AppModeController::isRivovur();
    const InviteLinks links =
        inviteLinksFor(server, code, selfHosted, ApiConfig::instance().currentCommunityBaseUrl());
    // The profile only adds the inviter's name to the preview. If it cannot be loaded the name
    // stays empty and the dialog opens all the same.
    const std::optional<User> profile = co_await ProfileService::instance().getMyProfile();
    if (!asking)
        co_return;
    InviteDialogInputs inputs;
    inputs.inviteLink = links.inviteLink;
    inputs.otherLink = links.otherLink;
    inputs.code = code;
    inputs.isPublic = links.isPublic;
    inputs.serverName = server.name;
    inputs.iconUrl = server.iconUrl;
    // A display name that is missing or empty gives way to the username.
    if (profile)
        inputs.inviterName = profile->displayName && !profile->displayName->isEmpty() ? *profile->displayName
                                                                                      : profile->username;
    inputs.welcomeChannelId = welcomeChannelId;
    // Either permission bit is enough. The result decides whether the dialog builds the greeting
    // switch and loads the settings behind it.
    inputs.canManage = (permissions & (server_bits::administrator | server_bits::manageServer)) != 0;
    inputs.serverId = server.id;
    inputs.memberCount = server.memberCount;
    auto* dialog = new InviteDialog(std::move(inputs), asking);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself when closed, so the pointer must not be used after this wait.
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
