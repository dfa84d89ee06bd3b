#include "features/voice/widgets/voice_channel_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/follow_palette.h"
#include "core/utils/breakpoints.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/gamified_card.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace belmiq {

QString VoiceChannelInputs::channelName() const {
    const Json& name = channel.is_object() ? channel.value("name", Json()) : Json();
    return name.is_string() ? jsonToQString(name) : QString();
}

VoicePresenceFlags voicePresenceFlags(const QList<Json>& presence) {
    VoicePresenceFlags flags;
    for (const Json& entry : presence) {
        if (!entry.is_object() || !entry.contains("user_id"))
            continue;
        const Json& id = entry["user_id"];
        const QString userId = id.is_string()   ? jsonToQString(id)
                               : id.is_number() ? QString::fromStdString(id.dump())
                                                : QString();
        if (userId.isEmpty())
            continue;
        const auto read = [&](const char* key, VoiceFlagMap& into, bool onlyBooleans) {
            const Json value = entry.value(key, Json());
            if (value.is_boolean())
                into.insert(userId, value.get<bool>());
            else if (!onlyBooleans)
                into.insert(userId, false);
        };
        read("deafened", flags.deafened, false);
        read("mic_enabled", flags.micEnabled, true);
        read("ptt_active", flags.pttActive, false);
        read("server_muted", flags.serverMuted, false);
        read("server_deafened", flags.serverDeafened, false);
    }
    return flags;
}

namespace {

constexpr QRgb kChipGreen = 0xFF10B981;
constexpr QRgb kChipOrange = 0xFFF59E0B;

QColor chipOrange() {
    return QColor(kChipOrange);
}

// A full-width band between the header and the participants; a tap runs its action, if any.
class VoiceBanner : public QWidget {
public:
    std::function<void()> onTap;
    QColor (*tint)() = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor fill = tint();
        fill.setAlphaF(0.15);
        p.fillRect(rect(), fill);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onTap && event->button() == Qt::LeftButton)
            onTap();
    }
};

// A glyph painted as a widget in a theme colour, for the header and the join screen.
class VoiceGlyphLabel : public QWidget {
public:
    VoiceGlyphLabel(ChannelIcon icon, int side, QColor (*colour)())
        : _icon(icon)
        , _colour(colour) {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintChannelIcon(p, _icon, QRectF(rect()), _colour());
    }

private:
    ChannelIcon _icon;
    QColor (*_colour)();
};

} // namespace

VoiceChannelView::VoiceChannelView(QWidget* chatToggle, QWidget* parent)
    : QWidget(parent)
    , _toggle(chatToggle)
    , _faces(new QStackedLayout(this))
    , _backdrop(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("voice_channel"));
    _backdrop->setStartValue(0.0);
    _backdrop->setEndValue(1.0);
    _backdrop->setDuration(kBackdropMs);
    _backdrop->setLoopCount(1);
    // Forward and back without end.
    connect(_backdrop, &QVariantAnimation::finished, this, [this] {
        _backdrop->setDirection(_backdrop->direction() == QAbstractAnimation::Forward
                                    ? QAbstractAnimation::Backward
                                    : QAbstractAnimation::Forward);
        _backdrop->start();
    });
    connect(_backdrop, &QVariantAnimation::valueChanged, this, [this] {
        if (!showsRoom())
            update();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        setBackdropRunning(state == Qt::ApplicationActive && isVisible());
    });
    _faces->addWidget(buildJoinFace());
    _faces->addWidget(buildRoomFace());
    apply();
}

VoiceChannelView::~VoiceChannelView() = default;

QWidget* VoiceChannelView::buildJoinFace() {
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("voice_join_screen"));
    auto* column = new QVBoxLayout(face);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(new VoiceGlyphLabel(ChannelIcon::speaker, 72, &AppColors::textBright), 0,
                      Qt::AlignHCenter);
    _joinName = new QLabel;
    _joinName->setObjectName(QStringLiteral("voice_join_name"));
    QFont big = _joinName->font();
    big.setBold(true);
    big.setPixelSize(28);
    _joinName->setFont(big);
    _joinName->setAlignment(Qt::AlignCenter);
    followTextColour(_joinName, &AppColors::textBright);
    column->addWidget(_joinName);
    _joinSubtitle = new QLabel;
    _joinSubtitle->setObjectName(QStringLiteral("voice_join_subtitle"));
    _joinSubtitle->setAlignment(Qt::AlignCenter);
    _joinSubtitle->setWordWrap(true);
    followTextColour(_joinSubtitle, &AppColors::voiceWashSubtitle);
    column->addWidget(_joinSubtitle);
    _joinWarning = new QWidget;
    _joinWarning->setObjectName(QStringLiteral("voice_already_connected"));
    _joinWarning->setAttribute(Qt::WA_StyledBackground);
    _joinWarning->setStyleSheet(
        QStringLiteral("#voice_already_connected { background: rgba(245,158,11,0.15); "
                       "border: 1px solid rgba(245,158,11,0.6); border-radius: 10px; }"));
    auto* warning = new QVBoxLayout(_joinWarning);
    for (const char* key : {"voice_already_connected_warning", "voice_switch_session"}) {
        auto* line = new QLabel(l10n::tr(QString::fromLatin1(key)));
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(QStringLiteral("color: #F59E0B; background: transparent; border: none;"));
        warning->addWidget(line);
    }
    _joinWarning->setFixedWidth(400);
    column->addWidget(_joinWarning, 0, Qt::AlignHCenter);
    _joinButton = new QPushButton(l10n::tr(QStringLiteral("join_voice")));
    _joinButton->setObjectName(QStringLiteral("join_voice_button"));
    _joinButton->setCursor(Qt::PointingHandCursor);
    _joinButton->setMinimumSize(180, 44);
    // The style sheet's own height, as the app style's smaller min-height would win over the widget's.
    followPalette(_joinButton, [button = _joinButton] {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px; "
                           "font-weight: bold; padding: 0 24px; min-height: 44px; }")
                .arg(AppColors::primary().name(), AppColors::onFill(AppColors::primary()).name()));
    });
    connect(_joinButton, &QPushButton::clicked, this, [this] {
        if (_in.onJoin)
            _in.onJoin();
    });
    column->addWidget(_joinButton, 0, Qt::AlignHCenter);
    column->addStretch();
    return face;
}

QWidget* VoiceChannelView::banner(const QString& key, bool loader, QColor (*tint)()) {
    auto* band = new VoiceBanner;
    band->tint = tint;
    band->setObjectName(QStringLiteral("voice_banner_") + key);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 8, 16, 8);
    if (loader) {
        auto* ring = new BusyRing(14, 2);
        ring->setFixedSize(16, 16);
        row->addWidget(ring);
    }
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("voice_banner_text"));
    row->addWidget(text, 1);
    return band;
}

QWidget* VoiceChannelView::buildRoomFace() {
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("voice_room"));
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget;
    _header->setObjectName(QStringLiteral("voice_room_header"));
    _header->setAttribute(Qt::WA_StyledBackground);
    followPalette(_header, [header = _header] {
        header->setStyleSheet(QStringLiteral("#voice_room_header { border-bottom: 1px solid %1; }")
                                  .arg(AppColors::divider().name()));
    });
    _header->setFixedHeight(52);
    auto* header = new QHBoxLayout(_header);
    header->setContentsMargins(16, 0, 12, 0);
    header->setSpacing(10);
    header->addWidget(new VoiceGlyphLabel(ChannelIcon::speaker, 20, &AppColors::textSecondary));
    _headerName = new QLabel;
    _headerName->setObjectName(QStringLiteral("voice_room_name"));
    QFont bold = _headerName->font();
    bold.setBold(true);
    _headerName->setFont(bold);
    followTextColour(_headerName, &AppColors::textBright);
    header->addWidget(_headerName, 1);
    _headerEnd = new QHBoxLayout;
    _headerEnd->setSpacing(10);
    header->addLayout(_headerEnd);
    _chip = new QWidget;
    _chip->setObjectName(QStringLiteral("voice_status_chip"));
    _chip->setAttribute(Qt::WA_StyledBackground);
    auto* chip = new QHBoxLayout(_chip);
    chip->setContentsMargins(10, 0, 10, 0);
    chip->setSpacing(6);
    _chipRing = new BusyRing(12, 2);
    _chipRing->setArcColor(Qt::white);
    _chipRing->setFixedSize(14, 14);
    chip->addWidget(_chipRing);
    _chipText = new QLabel;
    _chipText->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    chip->addWidget(_chipText);
    _chip->setFixedHeight(24);
    header->addWidget(_chip, 0, Qt::AlignVCenter);
    column->addWidget(_header);

    _connectingBanner = banner(QStringLiteral("connecting"), true, &chipOrange);
    _reconnectBanner = banner(QStringLiteral("reconnecting"), true, &chipOrange);
    _audioBlockedBanner = banner(QStringLiteral("audio_blocked"), false, &AppColors::danger);
    static_cast<VoiceBanner*>(_audioBlockedBanner)->onTap = [this] {
        if (_in.onResumeAudio)
            _in.onResumeAudio();
    };
    _audioBlockedBanner->setCursor(Qt::PointingHandCursor);
    _poorBanner = banner(QStringLiteral("poor_connection"), false, &AppColors::danger);
    for (QWidget* band : {_connectingBanner, _reconnectBanner, _audioBlockedBanner, _poorBanner})
        column->addWidget(band);
    _reconnectBanner->findChild<QLabel*>()->setText(l10n::tr(QStringLiteral("reconnecting")));
    _audioBlockedBanner->findChild<QLabel*>()->setText(l10n::tr(QStringLiteral("voice_audio_blocked_tap")));
    _poorBanner->findChild<QLabel*>()->setText(l10n::tr(QStringLiteral("connection_poor")));

    _content = new VoiceChannelContent;
    column->addWidget(_content, 1);
    _actions = new VoiceActionRow;
    auto* card = new GamifiedCard(_actions, QMargins(12, 8, 12, 8), QMargins(12, 0, 12, 12));
    card->setObjectName(QStringLiteral("voice_action_card"));
    column->addWidget(card);
    return face;
}

bool VoiceChannelView::showsRoom() const {
    return _in.isConnected || _in.isConnecting || _in.isReconnecting;
}

void VoiceChannelView::setInputs(VoiceChannelInputs inputs) {
    _in = std::move(inputs);
    apply();
}

void VoiceChannelView::apply() {
    const bool narrow = isNarrowScreen(this);
    const bool room = showsRoom();
    _faces->setCurrentIndex(room ? 1 : 0);
    placeToggle();
    setBackdropRunning(!room && isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (!room) {
        _joinName->setText(_in.channelName());
        _joinName->setVisible(!narrow);
        _joinSubtitle->setText(voicePresenceSubtitle(_in.presence));
        _joinWarning->setVisible(voiceUserInPresence(_in.presence, _in.currentUserId));
        update();
        return;
    }
    const bool header = !narrow && _in.showHeader;
    _header->setVisible(header);
    _headerName->setText(_in.channelName());
    const bool busy = _in.isReconnecting || _in.isConnecting;
    _chipText->setText(_in.isReconnecting ? l10n::tr(QStringLiteral("reconnecting"))
                       : _in.isConnecting ? voiceConnectingLabel(_in.connectAttempt, _in.maxConnectAttempts)
                                          : l10n::tr(QStringLiteral("connected")));
    _chipRing->setVisible(busy);
    _chip->setStyleSheet(QStringLiteral("#voice_status_chip { background: %1; border-radius: 12px; }")
                             .arg(QColor(busy ? kChipOrange : kChipGreen).name()));

    _connectingBanner->setVisible(_in.isConnecting && !_in.isReconnecting && !header);
    _connectingBanner->findChild<QLabel*>()->setText(
        voiceConnectingLabel(_in.connectAttempt, _in.maxConnectAttempts));
    _reconnectBanner->setVisible(_in.isReconnecting);
    _audioBlockedBanner->setVisible(_in.audioPlaybackBlocked && !_in.isReconnecting);
    bool poor = false;
    if (_in.connectionQualities)
        for (const RoomParticipant& p : _in.participants)
            if (_in.isLocal(p)) {
                const RoomConnectionQuality q =
                    _in.connectionQualities->value(p.identity, RoomConnectionQuality::unknown);
                poor = q == RoomConnectionQuality::poor || q == RoomConnectionQuality::lost;
            }
    _poorBanner->setVisible(!_in.isReconnecting && poor);
    _content->setInputs(_in, narrow);
    _actions->setInputs(_in, narrow);
}

void VoiceChannelView::placeToggle() {
    if (!_toggle)
        return;
    if (showsRoom()) {
        if (_toggle->parentWidget() != _header) {
            _toggle->setParent(_header);
            _headerEnd->addWidget(_toggle);
        }
        _toggle->show();
        return;
    }
    // Over the join screen's top end corner.
    if (_toggle->parentWidget() != this) {
        _headerEnd->removeWidget(_toggle);
        _toggle->setParent(this);
    }
    _toggle->adjustSize();
    _toggle->move(layoutDirection() == Qt::RightToLeft ? 16 : width() - _toggle->width() - 16, 12);
    _toggle->show();
    _toggle->raise();
}

QString VoiceChannelView::statusChipText() const {
    return _header->isVisibleTo(this) && showsRoom() ? _chipText->text() : QString();
}

QStringList VoiceChannelView::bannersShown() const {
    QStringList shown;
    for (QWidget* band : {_connectingBanner, _reconnectBanner, _audioBlockedBanner, _poorBanner})
        if (showsRoom() && band->isVisibleTo(this))
            shown << band->objectName().mid(QStringLiteral("voice_banner_").size());
    return shown;
}

bool VoiceChannelView::backdropRunning() const {
    return _backdrop->state() == QAbstractAnimation::Running;
}

void VoiceChannelView::setBackdropRunning(bool run) {
    if (run && _backdrop->state() != QAbstractAnimation::Running)
        _backdrop->start();
    else if (!run && _backdrop->state() == QAbstractAnimation::Running)
        _backdrop->stop();
}

void VoiceChannelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (showsRoom()) {
        p.fillRect(rect(), AppColors::background());
        return;
    }
    QLinearGradient wash = AppDecorations::voiceWash(_backdrop->currentValue().toDouble());
    wash.setCoordinateMode(QGradient::ObjectMode);
    p.fillRect(rect(), wash);
}

void VoiceChannelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    apply();
}

void VoiceChannelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setBackdropRunning(!showsRoom() && QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void VoiceChannelView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    setBackdropRunning(false);
}

} // namespace belmiq
