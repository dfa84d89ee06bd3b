#include "features/voice/widgets/voice_action_row.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/voice/widgets/voice_channel_inputs.h"
#include "shared/widgets/media_glyphs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QPainterPath>

namespace belmiq {

namespace {

constexpr QRgb kTransmitGreen = 0xFF10B981;

void paintShareGlyph(QPainter& p, const QRectF& box, const QColor& colour, bool stop) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, box.width() / 11);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF screen(box.left() + box.width() * 0.08, box.top() + box.height() * 0.16, box.width() * 0.84,
                        box.height() * 0.58);
    p.drawRoundedRect(screen, box.width() * 0.06, box.width() * 0.06);
    p.drawLine(QPointF(box.center().x() - box.width() * 0.18, box.bottom() - box.height() * 0.1),
               QPointF(box.center().x() + box.width() * 0.18, box.bottom() - box.height() * 0.1));
    const QPointF c = screen.center();
    const double r = screen.height() * 0.28;
    if (stop) {
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
    } else {
        p.drawLine(c + QPointF(0, r), c + QPointF(0, -r));
        p.drawLine(c + QPointF(-r * 0.8, -r * 0.2), c + QPointF(0, -r));
        p.drawLine(c + QPointF(r * 0.8, -r * 0.2), c + QPointF(0, -r));
    }
    p.restore();
}

} // namespace

void paintVoiceGlyph(QPainter& p, VoiceGlyph glyph, const QRectF& box, const QColor& colour) {
    switch (glyph) {
    case VoiceGlyph::mic:
        return paintChannelIcon(p, ChannelIcon::mic, box, colour);
    case VoiceGlyph::micOff:
        return paintChannelIcon(p, ChannelIcon::micOff, box, colour);
    case VoiceGlyph::headset:
        return paintChannelIcon(p, ChannelIcon::headset, box, colour);
    case VoiceGlyph::headsetOff:
        return paintChannelIcon(p, ChannelIcon::headsetOff, box, colour);
    case VoiceGlyph::camera:
        return paintChannelIcon(p, ChannelIcon::videoCamera, box, colour);
    case VoiceGlyph::cameraOff:
        return paintMediaGlyph(p, MediaGlyph::videoOff, box, colour);
    case VoiceGlyph::share:
        return paintShareGlyph(p, box, colour, false);
    case VoiceGlyph::stopShare:
        return paintShareGlyph(p, box, colour, true);
    case VoiceGlyph::callEnd:
        return paintChannelIcon(p, ChannelIcon::callEnd, box, colour);
    case VoiceGlyph::volumeLow:
        return paintMediaGlyph(p, MediaGlyph::volume, box, colour);
    case VoiceGlyph::volumeOff:
        return paintMediaGlyph(p, MediaGlyph::volumeOff, box, colour);
    case VoiceGlyph::cross:
        return paintMediaGlyph(p, MediaGlyph::close, box, colour);
    case VoiceGlyph::fullscreen:
        return paintMediaGlyph(p, MediaGlyph::fullscreen, box, colour);
    }
}

VoiceActionButton::VoiceActionButton(QString label, QWidget* parent)
    : QAbstractButton(parent) {
    setText(std::move(label));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void VoiceActionButton::setLook(const VoiceControlLook& look) {
    if (look == _look && toolTip() == l10n::tr(look.tooltipKey))
        return;
    _look = look;
    setToolTip(l10n::tr(look.tooltipKey));
    setAccessibleName(toolTip());
    setEnabled(look.enabled);
    update();
}

QSize VoiceActionButton::sizeHint() const {
    if (_look.expands)
        return {48 + (_look.secondGlyph ? 31 : 0) + 14, 48};
    if (text().isEmpty())
        return {48, 48};
    return {48 + fontMetrics().horizontalAdvance(text()) + 16, 48};
}

void VoiceActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = voiceFillColour(_look.fill);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(_look.fill == VoiceFill::neutral ? QPen(AppColors::divider(), 1) : Qt::NoPen);
    p.setBrush(isDown() ? fill.darker(115) : underMouse() && isEnabled() ? fill.lighter(112) : fill);
    const double radius = text().isEmpty() ? box.height() / 2 : 12;
    p.drawRoundedRect(box, radius, radius);
    const QColor iconColour = _look.whiteIcon  ? QColor(Qt::white)
                              : _look.greyIcon ? AppColors::textSecondary()
                                               : AppColors::onFill(fill);
    const double side = 22;
    const double iconLeft = _look.expands       ? box.left() + 11
                            : text().isEmpty() ? box.center().x() - side / 2
                                               : box.left() + 14;
    paintVoiceGlyph(p, _look.glyph, QRectF(iconLeft, box.center().y() - side / 2, side, side), iconColour);
    if (_look.expands) {
        double x = iconLeft + side;
        if (_look.secondGlyph) {
            // A thin divider between the camera and the share.
            p.setPen(QPen(iconColour, 1));
            p.drawLine(QPointF(x + 4, box.center().y() - 8), QPointF(x + 4, box.center().y() + 8));
            paintVoiceGlyph(p, *_look.secondGlyph, QRectF(x + 9, box.center().y() - side / 2, side, side),
                            iconColour);
            x += 9 + side;
        }
        // The expand mark: a small chevron pointing down.
        p.setPen(QPen(iconColour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF tip(x + 7, box.center().y() + 2.5);
        p.drawPolyline(QPolygonF{tip + QPointF(-4, -4), tip, tip + QPointF(4, -4)});
    }
    if (!text().isEmpty()) {
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(iconColour);
        p.drawText(QRectF(iconLeft + side + 8, box.top(), box.right() - iconLeft - side - 8, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    if (_look.transmitting) {
        const QRectF dot(box.right() - 12, box.bottom() - 12, 12, 12);
        p.setPen(QPen(*_look.transmitting ? AppColors::primary() : voiceFillColour(VoiceFill::neutral), 2));
        p.setBrush(*_look.transmitting ? QColor(kTransmitGreen) : AppColors::danger());
        p.drawEllipse(dot);
    }
}

VoiceActionRow::VoiceActionRow(QWidget* parent)
    : QWidget(parent)
    , _mic(new VoiceActionButton)
    , _deafen(new VoiceActionButton)
    , _camera(new VoiceActionButton)
    , _share(new VoiceActionButton)
    , _video(new VoiceActionButton)
    , _leave(new VoiceActionButton(l10n::tr(QStringLiteral("disconnect"))))
    , _leaveRound(new VoiceActionButton) {
    setObjectName(QStringLiteral("voice_action_row"));
    _mic->setObjectName(QStringLiteral("voice_room_mic"));
    _deafen->setObjectName(QStringLiteral("voice_room_deafen"));
    _camera->setObjectName(QStringLiteral("voice_room_camera"));
    _share->setObjectName(QStringLiteral("voice_room_share"));
    _video->setObjectName(QStringLiteral("voice_room_video"));
    _leave->setObjectName(QStringLiteral("voice_room_leave"));
    _leaveRound->setObjectName(QStringLiteral("voice_room_leave"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addStretch();
    for (VoiceActionButton* button : {_mic, _deafen, _camera, _share, _video, _leave, _leaveRound})
        layout->addWidget(button);
    layout->addStretch();
    const auto run = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    connect(_mic, &QAbstractButton::clicked, this, [this, run] { run(_onMic); });
    connect(_deafen, &QAbstractButton::clicked, this, [this, run] { run(_onDeafen); });
    connect(_camera, &QAbstractButton::clicked, this, [this, run] { run(_onCamera); });
    connect(_share, &QAbstractButton::clicked, this, [this, run] { run(_onShare); });
    connect(_leave, &QAbstractButton::clicked, this, [this, run] { run(_onLeave); });
    connect(_video, &QAbstractButton::clicked, this, &VoiceActionRow::showVideoMenu);
    // While the user shares, a small options button on the share button's bottom end corner.
    _shareMenu = new QToolButton(_share);
    _shareMenu->setObjectName(QStringLiteral("screen_share_menu"));
    _shareMenu->setToolTip(l10n::tr(QStringLiteral("screen_share_options")));
    _shareMenu->setText(QStringLiteral("▾"));
    _shareMenu->setCursor(Qt::PointingHandCursor);
    _shareMenu->setFixedSize(18, 18);
    _shareMenu->move(48 - 18, 48 - 18);
    followPalette(_shareMenu, [menu = _shareMenu] {
        menu->setStyleSheet(
            QStringLiteral("QToolButton { border-radius: 9px; border: none; background: %1; color: %2; }")
                .arg(AppColors::cardBackground().name(), AppColors::onSurface().name()));
    });
    _shareMenu->hide();
    connect(_shareMenu, &QToolButton::clicked, this, &VoiceActionRow::showShareMenu);
    connect(_leaveRound, &QAbstractButton::clicked, this, [this, run] { run(_onLeave); });
}

void VoiceActionRow::setInputs(const VoiceChannelInputs& in, bool narrow) {
    VoiceControlFacts facts;
    facts.micEnabled = in.micEnabled;
    facts.deafened = in.deafened;
    facts.cameraEnabled = in.cameraEnabled;
    facts.screenSharing = in.screenSharing;
    facts.pttEnabled = in.pttEnabled;
    facts.pttActive = in.pttActive;
    facts.pttMuted = in.pttMuted;
    facts.serverMuted = in.serverMuted;
    facts.serverDeafened = in.serverDeafened;
    facts.canSpeak = in.canSpeak;
    facts.canUseCamera = in.canUseCamera;
    facts.canStream = in.canStream;
    _mic->setLook(microphoneLook(facts));
    _deafen->setLook(deafenLook(facts));
    _camera->setLook(cameraLook(facts));
    _share->setLook(screenShareLook(facts));
    _video->setLook(videoMenuLook(facts));
    VoiceControlLook leave;
    leave.fill = VoiceFill::danger;
    leave.glyph = VoiceGlyph::callEnd;
    leave.tooltipKey = QStringLiteral("disconnect");
    _leave->setLook(leave);
    _leaveRound->setLook(leave);
    // A narrow window folds both video buttons into one with a menu where both are allowed, and
    // else keeps one of them: streaming alone, else the camera. A session without camera or
    // screen sharing hands in no action for them, and they stay away.
    const bool combined = narrow && in.canUseCamera && in.canStream && in.onToggleCamera && in.onToggleScreenShare;
    _video->setVisible(combined);
    _camera->setVisible(!combined && in.onToggleCamera && (!narrow || !in.canStream || in.canUseCamera));
    _share->setVisible(!combined && in.onToggleScreenShare && (!narrow || (in.canStream && !in.canUseCamera)));
    _cameraOn = in.cameraEnabled;
    _sharing = in.screenSharing;
    _leave->setVisible(!narrow);
    _leaveRound->setVisible(narrow);
    _onMic = in.onToggleMic;
    _onDeafen = in.onToggleDeafen;
    _onCamera = in.onToggleCamera;
    _onShare = in.onToggleScreenShare;
    _onShareSource = in.onChangeScreenShareSource;
    _onShareQuality = in.onChangeScreenShareQuality;
    _shareMenu->setVisible(in.screenSharing && in.onChangeScreenShareQuality);
    _onLeave = in.onLeave;
}

namespace {

QIcon glyphIcon(VoiceGlyph glyph) {
    QPixmap picture(QSize(18, 18) * qApp->devicePixelRatio());
    picture.setDevicePixelRatio(qApp->devicePixelRatio());
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    paintVoiceGlyph(p, glyph, QRectF(0, 0, 18, 18), AppColors::onSurface());
    return QIcon(picture);
}

// One choice of a control's menu: its text key, what it runs, and its icon and check mark if any.
struct VoiceMenuItem {
    const char* key;
    std::function<void()> action;
    std::optional<VoiceGlyph> glyph = std::nullopt;
    std::optional<bool> checked = std::nullopt;
};

// The items in a menu under `anchor`; the chosen one runs, a dismissed menu runs nothing.
void runVoiceMenu(QWidget* anchor, const QString& name, const QList<VoiceMenuItem>& items) {
    QMenu menu(anchor);
    menu.setObjectName(name);
    for (const VoiceMenuItem& item : items) {
        QAction* action = menu.addAction(item.glyph ? glyphIcon(*item.glyph) : QIcon(),
                                         l10n::tr(QString::fromLatin1(item.key)));
        action->setCheckable(item.checked.has_value());
        action->setChecked(item.checked.value_or(false));
    }
    const QList<QAction*> actions = menu.actions();
    const qsizetype chosen = actions.indexOf(menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height()))));
    if (chosen >= 0 && items[chosen].action)
        items[chosen].action();
}

} // namespace

// The narrow window's video choices: the camera and the share, checked while on, and while
// sharing another source and the quality.
void VoiceActionRow::showVideoMenu() {
    QList<VoiceMenuItem> items{
        {"voice_camera_settings", _onCamera, _cameraOn ? VoiceGlyph::camera : VoiceGlyph::cameraOff, _cameraOn},
        {"voice_share_screen", _onShare, _sharing ? VoiceGlyph::stopShare : VoiceGlyph::share, _sharing}};
    if (_sharing && _onShareSource)
        items.append({"screen_share_change_source", _onShareSource});
    if (_sharing && _onShareQuality)
        items.append({"screen_share_quality", _onShareQuality});
    runVoiceMenu(_video, QStringLiteral("voice_video_menu"), items);
}

// Another source, the quality, or the end of the share.
void VoiceActionRow::showShareMenu() {
    QList<VoiceMenuItem> items;
    for (const VoiceMenuItem& item : {VoiceMenuItem{"screen_share_change_source", _onShareSource},
                                      VoiceMenuItem{"screen_share_quality", _onShareQuality},
                                      VoiceMenuItem{"screen_share_stop", _onShare}})
        if (item.action)
            items.append(item);
    runVoiceMenu(_shareMenu, QStringLiteral("screen_share_menu_items"), items);
}

} // namespace belmiq
