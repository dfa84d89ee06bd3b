/*
 * Turns one snapshot of a voice room into the body the user sees: member rows or camera tiles, the
 * share area, drawn figures or a game. setInputs stores the snapshot, and rebuildBody derives the
 * body again from it, the chosen mode and the background flag. voiceMemberFacts reduces a
 * participant to plain facts, from which rows, tiles, share chips and the member menu work. Member
 * items are kept by identity between rebuilds of the list mode and hand clicks back as signals
 * with that identity, which is looked up in the snapshot current at that moment.
 */
#include "features/voice/widgets/voice_channel_content.h"

#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/voice_menu_user_id.h"
#include "features/voice/widgets/conquest/voice_marble_view.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"
#include "features/voice/widgets/marble_world/voice_marble_world_view.h"
#include "features/voice/widgets/share/screen_share_area.h"
#include "features/voice/widgets/speaking_hold.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_bubble_chart.h"
#include "features/voice/widgets/voice_camera_view.h"
#include "features/voice/widgets/voice_figure_inputs.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "features/voice/widgets/voice_wave_view.h"
#include "rtcweave/media_stream_native.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/cached_image.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

namespace belmiq {

namespace {

// Green stands for speech and an open microphone, orange for a mute or deafening that the server
// imposed, and red for one without the server's part in it.
constexpr QRgb kMemberGreen = 0xFF10B981;
constexpr QRgb kMemberOrange = 0xFFFF9800;
constexpr QRgb kMemberRed = 0xFFF44336;

} // namespace

// A running share above the drawn modes: the sharer's title and "watch", opening the share.
VoiceWatchStreamChip::VoiceWatchStreamChip(QString title, QWidget* parent)
    : QAbstractButton(parent) {
    setText(std::move(title));
    setCursor(Qt::PointingHandCursor);
    setToolTip(l10n::tr(QStringLiteral("watch_stream")));
}

// The sum must follow the places used in paintEvent: 12 + 14 + 6 = 32 is where the title starts,
// and the 8 after it is the title's 2 px of slack plus the 6 px gap before "watch". A change to
// one needs the same change to the other.
QSize VoiceWatchStreamChip::sizeHint() const {
    QFont bold = font();
    bold.setPixelSize(12);
    bold.setWeight(QFont::DemiBold);
    QFont small = font();
    small.setPixelSize(11);
    return {12 + 14 + 6 + QFontMetrics(bold).horizontalAdvance(text()) + 8 +
                QFontMetrics(small).horizontalAdvance(l10n::tr(QStringLiteral("watch_stream"))) + 14,
            32};
}

void VoiceWatchStreamChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = QColor::fromRgba(0xFF42A5F5);
    QColor fill = blue;
    fill.setAlphaF(underMouse() ? 0.22 : 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    paintVoiceGlyph(p, VoiceGlyph::share, QRectF(12, height() / 2.0 - 7, 14, 14), blue);
    QFont bold = p.font();
    bold.setPixelSize(12);
    bold.setWeight(QFont::DemiBold);
    p.setFont(bold);
    p.setPen(AppColors::textBright());
    // Two pixels over the measured advance keep the last letter from being cut by the text box.
    const int titleWidth = p.fontMetrics().horizontalAdvance(text()) + 2;
    p.drawText(QRectF(32, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    QFont small = p.font();
    small.setPixelSize(11);
    small.setWeight(QFont::Normal);
    p.setFont(small);
    p.setPen(blue);
    p.drawText(QRectF(32 + titleWidth + 6, 0, width() - 32 - titleWidth - 6, height()),
               Qt::AlignLeft | Qt::AlignVCenter, l10n::tr(QStringLiteral("watch_stream")));
}

namespace {

// A mode's sign: lines for the list, circles for the bubbles, bars for the waves; the games'
// own signs (the kingdom's flag, the world's globe) for theirs.
QIcon viewModeIcon(VoiceViewMode mode, int size) {
    const QColor colour = AppColors::textSecondary();
    if (mode == VoiceViewMode::marbles || mode == VoiceViewMode::marbleWorld)
        return marbleGlyphIcon(mode == VoiceViewMode::marbleWorld ? MarbleGlyph::globe : MarbleGlyph::flag, colour,
                               size);
    // The picture is made in device pixels and then told its ratio, so the drawing below can go on
    // in logical pixels and stay sharp on a dense screen.
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The signs are laid out on a grid of 20 units. At size 18 a unit is 0.9 px, so the 1.8 unit
    // pen becomes 1.62 px and the sign keeps its proportions.
    const double u = size / 20.0;
    p.setPen(QPen(colour, 1.8 * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (mode) {
    case VoiceViewMode::list:
        for (const double y : {5.0, 10.0, 15.0}) {
            // A point drawn with a round cap comes out as a dot as wide as the pen, which makes
            // the bullet.
            p.drawPoint(QPointF(3.5 * u, y * u));
            p.drawLine(QPointF(7 * u, y * u), QPointF(17 * u, y * u));
        }
        break;
    case VoiceViewMode::bubbles:
        p.drawEllipse(QPointF(7 * u, 12.5 * u), 4.5 * u, 4.5 * u);
        p.drawEllipse(QPointF(14.5 * u, 6.5 * u), 3 * u, 3 * u);
        p.drawEllipse(QPointF(15 * u, 15 * u), 2 * u, 2 * u);
        break;
    default:
        // Each pair is a bar's x and half its height around the middle line at 10: the last one,
        // 16 and 7, runs from 3 to 17.
        for (const auto& [x, half] : {std::pair{4.0, 2.5}, std::pair{8.0, 6.0}, std::pair{12.0, 4.0},
                                      std::pair{16.0, 7.0}})
            p.drawLine(QPointF(x * u, (10 - half) * u), QPointF(x * u, (10 + half) * u));
        break;
    }
    return QIcon(picture);
}

// No map at all and a map without the key both read as false, so presence that has not arrived
// looks like a flag that is not set.
bool flagOf(const std::optional<VoiceFlagMap>& map, const QString& key) {
    return map && map->value(key, false);
}

} // namespace

// The local user's facts come mostly from the app's own state, which is ahead of what the room
// reports back, and the others' from their published tracks and the presence maps. Tracks may be
// missing, so each pointer is tested before its muted flag is read.
VoiceMemberFacts voiceMemberFacts(const VoiceChannelInputs& in, const RoomParticipant& p) {
    VoiceMemberFacts f;
    f.identity = p.identity;
    f.isLocal = in.isLocal(p);
    const QString shownName = in.displayNames.value(p.identity);
    // The first name that is not empty wins: the display name, then the participant's own name,
    // then the bare identity, so a row is not left blank while names are still loading.
    f.name = !shownName.isEmpty() ? shownName : !p.name.isEmpty() ? p.name : p.identity;
    f.title = f.isLocal ? f.name + u' ' + l10n::tr(QStringLiteral("you_suffix")) : f.name;
    if (const QString url = in.avatarUrls.value(p.identity); !url.isEmpty())
        f.avatarUrl = url;
    if (in.hats)
        if (const QString hat = in.hats->value(p.identity); !hat.isEmpty())
            f.hatId = hat;
    const RoomTrackPublication* mic = p.track(RoomTrackSource::microphone);
    // The local microphone counts as in the room when it is enabled, speaking is permitted and the
    // server has not muted it. Another member's counts when a microphone track is published and
    // not muted.
    const bool micInRoom = f.isLocal ? in.micEnabled && in.canSpeak && !in.serverMuted : mic && !mic->muted;
    // A closed microphone may still be shown as on. With push-to-talk the local user is ready to
    // speak between key presses, so pttEnabled without pttMuted is enough; for others the presence
    // flag says so.
    if (micInRoom)
        f.micOn = true;
    else if (f.isLocal)
        f.micOn = in.pttEnabled && !in.pttMuted;
    else
        f.micOn = flagOf(in.presenceMicEnabled, p.identity);
    const RoomTrackPublication* camera = p.track(RoomTrackSource::camera);
    f.hasCamera = f.isLocal ? in.cameraEnabled : camera && !camera->muted;
    const RoomTrackPublication* share = p.track(RoomTrackSource::screenShare);
    f.hasShare = share && !share->muted;
    if (in.connectionQualities)
        f.quality = in.connectionQualities->value(p.identity, RoomConnectionQuality::unknown);
    f.deafened = f.isLocal ? in.deafened : flagOf(in.presenceDeafened, p.identity);
    f.serverMuted = f.isLocal ? in.serverMuted : flagOf(in.presenceServerMuted, p.identity);
    f.serverDeafened = f.isLocal ? in.serverDeafened : flagOf(in.presenceServerDeafened, p.identity);
    f.forcedSpeaking = f.isLocal ? in.pttActive : flagOf(in.presencePttActive, p.identity);
    f.rawSpeaking = rawSpeaking(p, f.isLocal, false);
    std::optional<QString> mapped;
    // The mapping is filled in only when the key is there, so that an unmapped identity reaches
    // voiceMenuUserId as no value and not as an empty user id.
    if (in.identityToUserId && in.identityToUserId->contains(p.identity))
        mapped = in.identityToUserId->value(p.identity);
    const std::optional<QString> userId = voiceMenuUserId(mapped, p.identity);
    f.hasMenu = !f.isLocal && userId.has_value();
    // Volumes are stored by user id, not by room identity. A member without an id, or without a
    // stored volume, plays at 1.0.
    f.userVolume = userId ? in.userVolumes.value(*userId, 1.0) : 1.0;
    return f;
}

VoiceMemberItem::VoiceMemberItem(Shape shape, QWidget* parent)
    : QWidget(parent)
    , _shape(shape)
    , _hold(new SpeakingHold(false, this))
    , _pulse(new QVariantAnimation(this)) {
    // A widget's own painting lies beneath its children, so a camera that fills the tile would
    // hide the outline and label. The tile therefore gets a layer above the camera that paints
    // this front part while a picture shows. A row's camera covers just the avatar circle and has
    // no such layer.
    if (shape == Shape::tile)
        _overlay = new VoiceCameraOverlay(
            [this](QPainter& p) {
                if (showsCamera())
                    paintItem(p, false, true);
            },
            this);
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over the watch line.
    setMouseTracking(true);
    _pulse->setStartValue(0.0);
    _pulse->setEndValue(1.0);
    _pulse->setDuration(800);
    _pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // Forward, then back, for as long as the member speaks.
    connect(_pulse, &QVariantAnimation::finished, this, [this] {
        // One way takes 800 ms, so a full swell and fade takes 1.6 s. Stopping the animation
        // part-way emits no finished signal, which is how updatePulse ends the loop.
        _pulse->setDirection(_pulse->direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
        _pulse->start();
    });
    connect(_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_hold, &SpeakingHold::shownChanged, this, [this] {
        // The held speaking state, and not the raw report, drives both the pulse and the repaint.
        updatePulse();
        update();
    });
}

// The pulse runs while a row's member speaks and the row is on screen: a hidden or minimised
// window wakes for no frames.
void VoiceMemberItem::updatePulse() {
    // A camera picture glows steadily instead.
    const bool wanted = _shape == Shape::row && _hold->shown() && _onScreen && !showsCamera();
    // Facts arrive often while somebody speaks. Leaving early when nothing changes keeps a running
    // pulse from jumping back to its beginning.
    if (wanted == pulsing())
        return;
    if (wanted) {
        _pulse->setDirection(QAbstractAnimation::Forward);
        _pulse->start();
    } else {
        // Back at time 0 the value is 0.0 again, so the next glow begins at its smallest instead
        // of where this one was cut off.
        _pulse->stop();
        _pulse->setCurrentTime(0);
    }
}

void VoiceMemberItem::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _onScreen = true;
    updatePulse();
}

void VoiceMemberItem::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _onScreen = false;
    updatePulse();
}

bool VoiceMemberItem::pulsing() const {
    return _pulse->state() == QAbstractAnimation::Running;
}

VoiceMemberItem::~VoiceMemberItem() {
    // A pending long press must not outlive the item it would ask a menu for.
    cancelLongPress();
}

void VoiceMemberItem::setFacts(const VoiceMemberFacts& facts, bool narrow) {
    _facts = facts;
    _narrow = narrow;
    setObjectName((_shape == Shape::row ? QStringLiteral("voice_member:") : QStringLiteral("voice_tile:")) +
                  facts.identity);
    setCursor(facts.hasMenu && narrow ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // paintItem writes this hit area only while there is a share. Without clearing it here, the
    // place of the old line would still take clicks and show its tooltip after the share has
    // ended.
    if (!facts.hasShare)
        _watchLine = {};
    // Forced speech (an active push-to-talk) and measured speech are joined before the hold, so
    // passing from one to the other is no break in what it is told. Painting reads the result back
    // through speaking().
    _hold->report(facts.forcedSpeaking || facts.rawSpeaking);
    update();
}

bool VoiceMemberItem::speaking() const {
    return _hold->shown();
}

QSize VoiceMemberItem::sizeHint() const {
    return _shape == Shape::row ? QSize(240, 61) : QSize(240, 180);
}

// Works out the status icons together with their places, from the current size and facts.
// Painting, tooltips and the quality badge all ask here, so what is drawn and what reacts to the
// pointer agree.
QList<VoiceMemberItem::Icon> VoiceMemberItem::statusIcons() const {
    QList<Icon> icons;
    const bool row = _shape == Shape::row;
    const double side = row ? 20 : 12;
    const auto micIcon = [&]() -> Icon {
        const QString tip = _facts.serverMuted ? QStringLiteral("voice_server_muted_tooltip") : QString();
        if (_facts.micOn)
            return {{}, int(VoiceGlyph::mic), QColor(kMemberGreen), tip};
        return {{}, int(VoiceGlyph::micOff), QColor(_facts.serverMuted ? kMemberOrange : kMemberRed), tip};
    };
    const Icon headset{{},
                       int(VoiceGlyph::headsetOff),
                       QColor(_facts.serverDeafened ? kMemberOrange : kMemberRed),
                       _facts.serverDeafened ? QStringLiteral("voice_server_deafened_tooltip") : QString()};
    if (row) {
        // The row's end: the microphone always, the headset while deafened.
        double x = width() - 12;
        // Boxes are laid from the right edge inwards while the list is filled from the front, so
        // it ends up in reading order. In a 240 px row of a deafened member the headset takes 208
        // to 228 and the microphone 184 to 204; otherwise the microphone takes 208 to 228.
        if (_facts.deafened) {
            icons.prepend(headset);
            icons.first().box = QRectF(x - side, (height() - 8 - side) / 2, side, side);
            x -= side + 4;
        }
        icons.prepend(micIcon());
        icons.first().box = QRectF(x - side, (height() - 8 - side) / 2, side, side);
        return icons;
    }
    // The left start is the frame's inset 4, the label's margin 8 and its padding 8. For a 180 px
    // tile the label spans 146 to 168, and a 12 px icon centred in its 22 px starts at 151.
    double x = 4 + 8 + 8;
    const double y = height() - 4 - 8 - 22 + (22 - side) / 2;
    // A tile names what is off: an open microphone gets no icon here, unlike in a row, where it
    // always has one.
    if (!_facts.micOn) {
        icons << micIcon();
        icons.last().box = QRectF(x, y, side, side);
        x += side + 4;
    }
    if (_facts.deafened) {
        icons << headset;
        icons.last().box = QRectF(x, y, side, side);
    }
    return icons;
}

QRectF VoiceMemberItem::qualityBadgeBox() const {
    // A quality with no bars to light, signalled by a negative count, gives an empty box, and
    // paintItem takes that as no badge.
    if (voice_badges::litBars(_facts.quality) < 0)
        return {};
    if (_shape == Shape::row) {
        // Repeats the row arithmetic of statusIcons: for 240 px and a deafened member the
        // microphone starts at 240 - 12 - 24 - 20 = 184, so the badge takes 166 to 180. Both
        // places must change together.
        const double micLeft = width() - 12 - (_facts.deafened ? 24 : 0) - 20;
        return QRectF(micLeft - 4 - 14, (height() - 8 - 14) / 2.0, 14, 14);
    }
    const QList<Icon> icons = statusIcons();
    // In a tile the badge stands last in the label, after the status icons and the volume badge.
    // With no icons it begins at the label's own padding.
    double x = icons.isEmpty() ? 4 + 8 + 8 : icons.last().box.right() + 4;
    if (!_facts.isLocal && voice_badges::volumeBadgeShown(_facts.userVolume))
        x += voice_badges::volumeBadgeSize(font(), _facts.userVolume, 12).width() + 4;
    return QRectF(x, height() - 4 - 8 - 22 + 5, 12, 12);
}

void VoiceMemberItem::setCameraStream(std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror) {
    // An unchanged picture ends the call here, so the signal below is connected once for each new
    // view and the running picture does not flicker.
    if (!VoiceCameraView::replace(_camera, std::move(stream), mirror, this))
        return;
    if (_camera) {
        connect(_camera, &VoiceCameraView::videoShownChanged, this, [this] {
            updatePulse();
            update();
            if (_overlay)
                _overlay->update();
        });
        layoutCamera();
    }
    // This runs when the camera was taken away too: the row's pulse may then have to start again,
    // as the avatar is back.
    updatePulse();
    update();
}

bool VoiceMemberItem::showsCamera() const {
    return _camera && _camera->showsVideo();
}

void VoiceMemberItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCamera();
}

void VoiceMemberItem::layoutCamera() {
    if (_overlay)
        _overlay->setGeometry(rect());
    if (!_camera)
        return;
    QPainterPath clip;
    // The picture lies 1 px inside the tile's frame, whose inset is 4 and whose corner radius is
    // 12, so its corners run parallel to the outline.
    if (_shape == Shape::tile)
        clip.addRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 11, 11);
    else // on whole pixels, so the picture is 40 px and not cut to 41
        clip.addEllipse(rowAvatarCircle().center().toPoint(), 20, 20);
    _camera->placeIn(clip);
    // A camera made after the overlay is stacked above it, so the overlay has to be raised again
    // whenever the picture has been laid out.
    if (_overlay)
        _overlay->raise();
}

// The frame leaves 1 px at the top and 9 px at the bottom, the lower part being the gap to the
// next row. In a 61 px row it spans 1 to 52 with its centre at 26.5, so the 45 px circle spans 4
// to 49 vertically and 9 to 54 horizontally.
QRectF VoiceMemberItem::rowAvatarCircle() const {
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -9);
    return {frame.left() + 8, frame.center().y() - 22.5, 45, 45};
}

void VoiceMemberItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintItem(p, true, !showsCamera());
}

void VoiceMemberItem::paintItem(QPainter& p, bool back, bool front) {
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = speaking();
    const QColor green(kMemberGreen);
    UserAvatarSpec avatar;
    avatar.name = _facts.name;
    avatar.avatarUrl = _facts.avatarUrl;
    UserAvatar::dress(avatar, _facts.identity, _facts.hatId);
    if (_shape == Shape::row) {
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -9);
        QColor fill = on ? QColor(kMemberGreen) : AppColors::onSurfaceAlpha(0.04);
        if (on)
            fill.setAlphaF(0.14);
        p.setPen(on ? QPen(green, 2) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(frame, 8, 8);
        const QRectF circle = rowAvatarCircle();
        const bool camera = showsCamera();
        const QColor muted = AppColors::isLight() ? QColor(0xFF8A8D93) : QColor(0xFF616161);
        // An off microphone wins over speech: the ring turns grey even while the member is shown
        // as speaking, though the row's frame and glow stay green.
        const QColor border = !_facts.micOn ? muted : on ? green : AppColors::textSecondary();
        if (on) {
            // The glow, as fading rings: pulsing (alpha 0.3 + 0.3 p, spread 1 + 2 p, blur 6 + 6 p)
            // around the avatar, steady (alpha 0.4, spread 1, blur 8) around a camera picture.
            const double pulse = _pulse->currentValue().toDouble();
            const double alpha = camera ? 0.4 : 0.3 + 0.3 * pulse;
            const double spread = camera ? 1 : 1 + 2 * pulse;
            const double blur = camera ? 8 : 6 + 6 * pulse;
            voice_badges::paintSpeakingGlow(p, circle, green, alpha, spread, blur);
        }
        p.setPen(QPen(border, on ? 2.5 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
        avatar.radius = 20;
        if (!camera)
            UserAvatar::paint(p, circle.center() - QPointF(20, 20), avatar, ImageStore::instance());
        const double textLeft = circle.right() + 12;
        // Keeps the text clear of the icons at the row's end. A 240 px row with the microphone
        // alone has text from 66 to 200; the headset takes another 24 px of it and the quality
        // badge 18 px.
        const double textRight = width() - 12 - 20 - (_facts.deafened ? 24 : 0) - 8 -
                                 (voice_badges::litBars(_facts.quality) >= 0 ? 18 : 0);
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(AppColors::textBright());
        // The title and up to two lines, camera and share, are centred as one block, so a title
        // without lines stands in the middle of the frame.
        const int lines = int(_facts.hasCamera) + int(_facts.hasShare);
        const double lineHeight = 16;
        const double block = p.fontMetrics().height() + lines * lineHeight;
        double y = frame.center().y() - block / 2;
        const QRectF titleBox(textLeft, y, textRight - textLeft, p.fontMetrics().height());
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(_facts.title, Qt::ElideRight, int(titleBox.width())));
        y += titleBox.height() + 2;
        font.setBold(false);
        p.setFont(font);
        if (_facts.hasCamera) {
            voice_badges::paintMemberLine(p, QPointF(textLeft, y), VoiceGlyph::camera,
                                          l10n::tr(QStringLiteral("camera_on")), green, false,
                                          textRight - textLeft);
            y += lineHeight;
        }
        // The rectangle of the drawn line is kept as the hit area for clicks, cursor and tooltip.
        // It is in the item's coordinates and as fresh as the last paint.
        if (_facts.hasShare)
            _watchLine = voice_badges::paintMemberLine(
                p, QPointF(textLeft, y), VoiceGlyph::share, l10n::tr(QStringLiteral("watch_stream")),
                QColor::fromRgba(0xFF42A5F5), true, textRight - textLeft);
    } else {
        const QRectF frame = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (back) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRoundedRect(frame, 12, 12);
            // While a camera shows, the black ground is all that is needed beneath it; the avatar
            // returns as soon as the picture goes.
            if (!showsCamera()) {
                avatar.radius = tileAvatarRadius(height());
                UserAvatar::paint(p, frame.center() - QPointF(avatar.radius, avatar.radius), avatar,
                                  ImageStore::instance());
            }
        }
        // With a picture showing, the tile's own paint ends here and the overlay calls again for
        // the front alone, so outline and label are drawn once, above the camera.
        if (!front)
            return;
        p.setPen(on ? QPen(green, 2.5) : QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 12, 12);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(12);
        p.setFont(font);
        const QList<Icon> icons = statusIcons();
        const bool lowVolume = !_facts.isLocal && voice_badges::volumeBadgeShown(_facts.userVolume);
        const double volumeWidth =
            lowVolume ? voice_badges::volumeBadgeSize(p.font(), _facts.userVolume, 12).width() + 4 : 0;
        // An icon takes 12 px and a gap of 4. A muted and deafened member with a quality badge and
        // normal volume needs 2 * 16 + 16 = 48 px; in a 240 px tile the title then gets at most
        // 232 - 32 - 48 = 152 px, and the label stays 8 px inside the frame on both sides.
        const double iconsWidth =
            icons.size() * 16 + volumeWidth + (voice_badges::litBars(_facts.quality) >= 0 ? 16 : 0);
        // Two pixels of slack: eliding at the exact advance may cut a name that fits.
        const double textWidth = std::min<double>(p.fontMetrics().horizontalAdvance(_facts.title) + 2,
                                                  frame.width() - 32 - iconsWidth);
        const QRectF label(frame.left() + 8, frame.bottom() - 8 - 22, iconsWidth + textWidth + 16, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(label, 6, 6);
        p.setPen(Qt::white);
        p.drawText(QRectF(label.left() + 8 + iconsWidth, label.top(), textWidth, label.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(_facts.title, Qt::ElideRight, int(textWidth)));
        // The volume badge stands between the status icons and the quality badge, the same order
        // that qualityBadgeBox reckons with.
        if (lowVolume) {
            const double left = icons.isEmpty() ? label.left() + 8 : icons.last().box.right() + 4;
            voice_badges::paintVolumeBadge(p, QPointF(left, label.top() + 5), _facts.userVolume, 12);
        }
    }
    if (!front)
        return;
    if (const QRectF quality = qualityBadgeBox(); !quality.isEmpty())
        voice_badges::paintQualityBadge(p, quality, _facts.quality);
    for (const Icon& icon : statusIcons())
        paintVoiceGlyph(p, VoiceGlyph(icon.glyph), icon.box, icon.colour);
}

bool VoiceMemberItem::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (_watchLine.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), l10n::tr(QStringLiteral("watch_stream")), this);
            return true;
        }
        // Icons without a tooltip key are passed over, so a plain mute shows no text and a mute by
        // the server explains itself.
        for (const Icon& icon : statusIcons())
            if (icon.box.contains(help->pos()) && !icon.tooltipKey.isEmpty()) {
                QToolTip::showText(help->globalPos(), l10n::tr(icon.tooltipKey), this);
                return true;
            }
        QToolTip::hideText();
        // An ignored tooltip event goes on to the parent widget, which may have a text of its own
        // for this place.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void VoiceMemberItem::mouseMoveEvent(QMouseEvent* event) {
    const bool overWatch = _watchLine.contains(event->position());
    // The hand shows where a left click acts: over the watch line, or anywhere on an item whose
    // menu opens by a click because the room is narrow.
    setCursor(overWatch || (_facts.hasMenu && _narrow) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void VoiceMemberItem::mousePressEvent(QMouseEvent* event) {
    // The watch line is tested first, so it also works on items without a menu, such as the local
    // user's own row.
    if (event->button() == Qt::LeftButton && _watchLine.contains(event->position())) {
        emit watchRequested(_facts.identity);
        return;
    }
    if (!_facts.hasMenu)
        return QWidget::mousePressEvent(event);
    // The right button asks for the menu at once in both widths. The left button needs a long
    // press in a wide room, and in a narrow one a click, which is completed in mouseReleaseEvent.
    if (event->button() == Qt::RightButton) {
        emit menuRequested(_facts.identity);
        return;
    }
    if (event->button() == Qt::LeftButton && !_narrow) {
        // Dropping an earlier timer first leaves at most one running, and its id is the one that
        // cancelLongPress can still reach.
        cancelLongPress();
        _longPress = Clock::instance().singleShot(kLongPressMs, this, [this] {
            // The timer is spent by now, so its id is forgotten before the menu is asked for; a
            // later release then has nothing to cancel.
            _longPress = 0;
            emit menuRequested(_facts.identity);
        });
    }
}

void VoiceMemberItem::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go before the time is up ends a long press, whichever button was released.
    cancelLongPress();
    if (_facts.hasMenu && _narrow && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit menuRequested(_facts.identity);
}

void VoiceMemberItem::cancelLongPress() {
    if (_longPress) {
        Clock::instance().cancel(_longPress);
        _longPress = 0;
    }
}

// Most parts are made without a parent and get one when their layout or scroll area takes them in.
// The compact picker stands in no layout here, so it is made as a child straight away.
VoiceChannelContent::VoiceChannelContent(QWidget* parent)
    : QWidget(parent)
    , _picker(new QToolButton)
    , _compactPicker(new QToolButton(this))
    , _body(new QWidget)
    , _list(new QWidget)
    , _grid(new QWidget)
    , _bubbles(new VoiceBubbleChart)
    , _waves(new VoiceWaveView)
    , _shares(new ScreenShareArea)
    , _members(new QWidget) {
    setObjectName(QStringLiteral("voice_channel_content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    _shareChips = new QWidget;
    _shareChips->setObjectName(QStringLiteral("voice_share_chips"));
    auto* chipsLayout = new QHBoxLayout(_shareChips);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(8);
    // The stretch stays last: chips are inserted before it and so gather at the left.
    chipsLayout->addStretch();
    auto* chipsScroll = new QScrollArea;
    chipsScroll->setObjectName(QStringLiteral("voice_share_chips_scroll"));
    chipsScroll->setWidget(_shareChips);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(40);
    chipsScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    top->addWidget(chipsScroll, 1);
    top->addStretch(0);
    _picker->setObjectName(QStringLiteral("voice_view_mode"));
    _picker->setPopupMode(QToolButton::InstantPopup);
    _picker->setAutoRaise(true);
    _picker->setCursor(Qt::PointingHandCursor);
    _picker->setIconSize(QSize(20, 20));
    followPalette(_picker, [this, picker = _picker] {
        // The icons are drawn in the theme's colour.
        picker->setIcon(viewModeIcon(_mode, 20));
        // The menu is set further down, so this callback has to cope without one. Later it matches
        // actions to modes by index, which holds as long as the menu contains exactly the entries
        // of kAll in their order; a separator or extra entry would shift the icons.
        if (picker->menu())
            for (qsizetype i = 0; i < picker->menu()->actions().size(); ++i)
                picker->menu()->actions()[i]->setIcon(viewModeIcon(voice_view_mode::kAll[i], 18));
        picker->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 8px; border: none; }"
                                             "QToolButton::menu-indicator { image: none; }")
                                  .arg(AppColors::textSecondary().name()));
    });
    auto* menu = new QMenu(_picker);
    menu->setObjectName(QStringLiteral("voice_view_mode_menu"));
    for (VoiceViewMode mode : voice_view_mode::kAll) {
        QAction* action = menu->addAction(viewModeIcon(mode, 18), l10n::tr(voice_view_mode::labelKey(mode)));
        // showMode finds the entry to tick by the stored name at the end of this object name.
        action->setObjectName(QStringLiteral("voice_view_mode:") + voice_view_mode::storedName(mode));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, mode] { setMode(mode); });
    }
    _picker->setMenu(menu);
    top->addWidget(_picker);
    // The same menu behind a 36 px icon, for a game's phone form to hold in its own top bar;
    // shown only there, it carries that game's sign.
    _compactPicker->setObjectName(QStringLiteral("voice_view_mode"));
    _compactPicker->setPopupMode(QToolButton::InstantPopup);
    _compactPicker->setAutoRaise(true);
    _compactPicker->setCursor(Qt::PointingHandCursor);
    _compactPicker->setFixedSize(36, 36);
    _compactPicker->setIconSize(QSize(20, 20));
    followPalette(_compactPicker, [this] { _compactPicker->setIcon(viewModeIcon(_mode, 20)); });
    _compactPicker->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border: none; }"
                                                 "QToolButton::menu-indicator { image: none; }"));
    _compactPicker->setMenu(menu);
    _compactPicker->hide();
    layout->addLayout(top);

    // showShares relies on this arrangement: it casts the body's layout to a QBoxLayout and sets
    // stretches by index, 0 for the share area and 1 for the members.
    auto* sharing = new QBoxLayout(QBoxLayout::LeftToRight, _body);
    sharing->setContentsMargins(0, 0, 0, 0);
    sharing->addWidget(_shares, 1);
    sharing->addWidget(_members, 1);
    _shares->hide();
    auto* bodyLayout = new QVBoxLayout(_members);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("voice_member_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(0);
    // Rows are inserted by index ahead of this stretch, which keeps them together at the top of a
    // tall list.
    _listLayout->addStretch();
    scroll->setWidget(_list);
    bodyLayout->addWidget(scroll);
    _grid->setObjectName(QStringLiteral("voice_tile_grid"));
    // Tiles are not held by a layout, so the grid's resize events are what lets them follow its
    // size.
    _grid->installEventFilter(this);
    bodyLayout->addWidget(_grid);
    _scroll = scroll;
    bodyLayout->addWidget(_bubbles);
    bodyLayout->addWidget(_waves);
    layout->addWidget(_body, 1);

    connect(&voice_view_mode::Requests::instance(), &voice_view_mode::Requests::changed, this,
            [this](std::optional<VoiceViewMode> mode) {
                // A request shows its mode through showMode and so stores nothing here. An empty
                // request, or one for the mode already on, is dropped.
                if (mode && *mode != _mode)
                    showMode(*mode);
            });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // An inactive application does not count as background, since its window may still be in
        // view beside another one. Passing between active and inactive leaves the flag as it is
        // and costs no rebuild.
        const bool background = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
        if (background == _background)
            return;
        _background = background;
        rebuildBody();
    });
    // This comes last because showMode touches the pickers, the menu and the body views, all of
    // which must exist by then.
    showMode(voice_view_mode::fromPrefs(Preferences::instance()));
}

VoiceChannelContent::~VoiceChannelContent() = default;

// The way of the user's own choice: the mode is shown and also stored for the next start. Startup
// and requests go to showMode directly.
void VoiceChannelContent::setMode(VoiceViewMode mode) {
    showMode(mode);
    voice_view_mode::save(mode, Preferences::instance());
}

void VoiceChannelContent::showMode(VoiceViewMode mode) {
    _mode = mode;
    _body->setObjectName(QStringLiteral("voice_body_") + voice_view_mode::storedName(mode));
    _picker->setToolTip(l10n::tr(voice_view_mode::labelKey(mode)));
    _picker->setIcon(viewModeIcon(mode, 20));
    _compactPicker->setToolTip(l10n::tr(voice_view_mode::labelKey(mode)));
    _compactPicker->setIcon(viewModeIcon(mode, 20));
    // The colon is part of the match, so a stored name that happens to be the tail of a longer one
    // does not tick that entry too.
    for (QAction* action : _picker->menu()->actions())
        action->setChecked(action->objectName().endsWith(u':' + voice_view_mode::storedName(mode)));
    rebuildBody();
}

// Asks the facts and not the tracks, so the local user's camera counts from the moment it is
// enabled, before a track is published.
bool VoiceChannelContent::anyCamera() const {
    return std::any_of(_in.participants.begin(), _in.participants.end(),
                       [&](const RoomParticipant& p) { return voiceMemberFacts(_in, p).hasCamera; });
}

QList<VoiceMemberItem*> VoiceChannelContent::items() const {
    QList<VoiceMemberItem*> shown;
    // isVisibleTo tells which shape is in use even while the room itself is not on screen. In the
    // drawn modes and the games both tables are empty, and so is the result.
    const QHash<QString, VoiceMemberItem*>& from = _grid->isVisibleTo(this) ? _tiles : _rows;
    for (const RoomParticipant& p : _in.participants)
        if (VoiceMemberItem* item = from.value(p.identity))
            shown << item;
    return shown;
}

void VoiceChannelContent::setInputs(const VoiceChannelInputs& inputs, bool narrow) {
    _in = inputs;
    _narrow = narrow;
    rebuildBody();
    // An open menu is not built again with new inputs; from here just its volume follows, found by
    // the identity it was opened for.
    if (_menu) {
        for (const RoomParticipant& p : _in.participants)
            if (p.identity == _menuIdentity)
                _menu->setMemberVolume(voiceMemberFacts(_in, p).userVolume);
    }
}

VoiceFigureInputs VoiceChannelContent::figureInputs() {
    VoiceFigureInputs f;
    f.participants = _in.participants;
    f.localIdentity = _in.localIdentity;
    f.pttActive = _in.pttActive;
    f.presencePttActive = _in.presencePttActive;
    f.avatarUrls = _in.avatarUrls;
    f.hats = _in.hats;
    f.displayNames = _in.displayNames;
    f.narrow = _narrow;
    for (const RoomParticipant& p : _in.participants) {
        // The room's own word on the microphone, as the drawn views mark it.
        const RoomTrackPublication* mic = p.track(RoomTrackSource::microphone);
        // Push-to-talk and presence have no say here, unlike in voiceMemberFacts. A local user
        // with push-to-talk enabled and the microphone closed is left out of micOn, while a list
        // row would show the microphone as on.
        const bool micOn =
            _in.isLocal(p) ? _in.micEnabled && _in.canSpeak && !_in.serverMuted : mic && !mic->muted;
        if (micOn)
            f.micOn.insert(p.identity);
        if (const RoomTrackPublication* share = p.track(RoomTrackSource::screenShare); share && !share->muted)
            f.sharingIds.insert(p.identity);
        const VoiceMemberFacts facts = voiceMemberFacts(_in, p);
        if (facts.hasMenu)
            f.withMenu.insert(p.identity);
        if (facts.hasCamera)
            f.cameras.insert(p.identity);
    }
    // No live pictures for a hidden window.
    if (!_background)
        f.cameraStream = _in.cameraStream;
    f.onWatch = _in.onOpenStream;
    // The views keep this callback, so it holds a guarded pointer: a menu request that arrives
    // after the room's widget has gone does nothing.
    QPointer<VoiceChannelContent> self(this);
    f.onMenu = [self](const RoomParticipant& p) {
        if (self)
            self->openMemberMenu(p.identity);
    };
    return f;
}

void VoiceChannelContent::rebuildShareChips() {
    // Each sharer gets a chip, in participant order, except in the list, whose share area shows them.
    QList<RoomParticipant> sharers;
    if (_mode != VoiceViewMode::list)
        for (const RoomParticipant& p : _in.participants)
            if (voiceMemberFacts(_in, p).hasShare)
                sharers << p;
    auto* chipsLayout = static_cast<QHBoxLayout*>(_shareChips->layout());
    // The chips are thrown away and made again on each rebuild; just the direct children are
    // taken, which leaves the layout and its stretch in place.
    for (QWidget* chip : _shareChips->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete chip;
    int index = 0;
    for (const RoomParticipant& p : std::as_const(sharers)) {
        auto* chip = new VoiceWatchStreamChip(voiceMemberFacts(_in, p).title);
        chip->setObjectName(QStringLiteral("voice_watch_chip:") + p.identity);
        // The participant is captured by value, since the list it comes from ends with this call
        // while the chip lives on.
        connect(chip, &VoiceWatchStreamChip::clicked, this, [this, p] {
            if (_in.onOpenStream)
                _in.onOpenStream(p);
        });
        chipsLayout->insertWidget(index++, chip);
    }
    // The chips sit in the scroll area's viewport, so the parent's parent is the scroll area
    // itself. Hiding that, and not merely its content, gives back its fixed 40 px.
    _shareChips->parentWidget()->parentWidget()->setVisible(!sharers.isEmpty());
}

// Brings the body in line with the snapshot, the mode and the background flag, and may be run
// again at any change of these. Views that do not belong to the mode are hidden or emptied first;
// the list mode then goes on to reuse, create and order its member items.
void VoiceChannelContent::rebuildBody() {
    rebuildShareChips();
    const bool figures = _mode == VoiceViewMode::bubbles || _mode == VoiceViewMode::waves;
    const bool game = _mode == VoiceViewMode::marbles || _mode == VoiceViewMode::marbleWorld;
    _bubbles->setVisible(_mode == VoiceViewMode::bubbles);
    _waves->setVisible(_mode == VoiceViewMode::waves);
    // Called in every mode, not just for the games, because leaving a game's mode is also settled
    // there.
    showGame();
    if (_mode == VoiceViewMode::bubbles)
        _bubbles->setInputs(figureInputs());
    else if (_mode == VoiceViewMode::waves)
        _waves->setInputs(figureInputs());
    // The drawn modes and the games use no member items, so all are deleted and the share area is
    // handed an empty list. Coming back to the list builds them anew.
    if (figures || game) {
        showShares(false);
        _grid->setVisible(false);
        _scroll->setVisible(false);
        for (QHash<QString, VoiceMemberItem*>* items : {&_rows, &_tiles}) {
            qDeleteAll(*items);
            items->clear();
        }
        return;
    }
    // Shares decide the shape. With a share the members become rows beside it, even if cameras are
    // on; tiles need a camera and no share.
    const bool sharing = showShares(true);
    const bool tiles = !sharing && anyCamera();
    QSet<QString> present;
    for (const RoomParticipant& p : _in.participants)
        present.insert(p.identity);
    for (QHash<QString, VoiceMemberItem*>* items : {&_rows, &_tiles})
        for (auto it = items->begin(); it != items->end();) {
            // Items of people who have left go before the rest are updated. erase returns the next
            // position, so the iterator moves on by itself in just the other branch.
            if (!present.contains(it.key())) {
                delete it.value();
                it = items->erase(it);
            } else {
                ++it;
            }
        }
    QHash<QString, VoiceMemberItem*>& items = tiles ? _tiles : _rows;
    int index = 0;
    for (const RoomParticipant& p : _in.participants) {
        // The reference points into the table: a new identity gets a null entry, and assigning the
        // item below stores it there at once.
        VoiceMemberItem*& item = items[p.identity];
        if (!item) {
            item = new VoiceMemberItem(tiles ? VoiceMemberItem::Shape::tile : VoiceMemberItem::Shape::row,
                                       tiles ? _grid : _list);
            connect(item, &VoiceMemberItem::menuRequested, this, &VoiceChannelContent::openMemberMenu);
            connect(item, &VoiceMemberItem::watchRequested, this, [this](const QString& identity) {
                // The participant is looked up when the click comes, because the item outlives
                // many snapshots and one captured here would grow old.
                for (const RoomParticipant& p : _in.participants)
                    if (p.identity == identity && _in.onOpenStream)
                        return _in.onOpenStream(p);
            });
        }
        const VoiceMemberFacts facts = voiceMemberFacts(_in, p);
        item->setFacts(facts, _narrow);
        // Live pictures fill the tiles, and the rows' thumbnails beside a share; never in the background.
        const bool live = facts.hasCamera && (tiles || sharing) && !_background && _in.cameraStream;
        // A null stream takes the picture away and brings the avatar back, which is also how
        // cameras go dark in the background. The local user's own picture is mirrored.
        item->setCameraStream(live ? _in.cameraStream(p) : nullptr, facts.isLocal);
        if (!tiles) {
            // Taking a row out and putting it back at its index makes the list follow the
            // participants' order when someone joins or moves. Tiles get their places from
            // layoutTiles instead.
            _listLayout->removeWidget(item);
            _listLayout->insertWidget(index, item);
        }
        // A child added to a parent that is already showing starts hidden, so new items have to be
        // shown explicitly.
        item->show();
        ++index;
    }
    // Only one of the two shapes lives at a time.
    for (VoiceMemberItem* item : std::as_const(tiles ? _rows : _tiles))
        delete item;
    (tiles ? _rows : _tiles).clear();
    _grid->setVisible(tiles);
    _scroll->setVisible(!tiles);
    layoutTiles();
}

// The grid gets its size only once shown, after the tiles were made.
bool VoiceChannelContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _grid && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void VoiceChannelContent::layoutTiles() {
    // Leaving here without tiles also keeps the divisions below from being reached for an empty
    // room.
    if (_tiles.isEmpty())
        return;
    const int n = int(_in.participants.size());
    const int columns = voiceTileColumns(n);
    // Rounds up, so a last row that is not full still counts: 5 members over 3 columns take (5 +
    // 2) / 3 = 2 rows.
    const int rows = (n + columns - 1) / columns;
    const double w = double(_grid->width()) / columns;
    const double h = double(_grid->height()) / rows;
    int index = 0;
    for (const RoomParticipant& p : _in.participants) {
        if (VoiceMemberItem* tile = _tiles.value(p.identity)) {
            const int c = index % columns;
            const int r = index / columns;
            // Both edges are cut from the fractional width, so neighbours meet without gaps and
            // the rounding is spread out: 250 px over 4 columns gives edges 0, 62, 125, 187 and
            // 250. The - 1 is there because a QRect's bottom right corner is its last pixel.
            tile->setGeometry(
                QRect(QPoint(int(c * w), int(r * h)), QPoint(int((c + 1) * w) - 1, int((r + 1) * h) - 1)));
        }
        ++index;
    }
}

// The world game starts its own connection to the core server, and the kingdom game plays in
// the room's session, so neither is made before the user picks it.
void VoiceChannelContent::showGame() {
    QLayout* bodyLayout = _members->layout();
    // The kingdom view is made once and kept; leaving its mode merely hides it, unlike the world
    // view below.
    if (_mode == VoiceViewMode::marbles && !_kingdom) {
        _kingdom = new VoiceMarbleView();
        bodyLayout->addWidget(_kingdom);
    }
    // The room is handed over again on each rebuild in this mode, so the game follows joins, names
    // and shares. A hidden kingdom view gets no updates.
    if (_kingdom && _mode == VoiceViewMode::marbles) {
        const VoiceFigureInputs f = figureInputs();
        VoiceMarbleRoom room;
        room.participants = f.participants;
        room.localIdentity = f.localIdentity;
        room.avatarUrls = f.avatarUrls;
        room.hats = f.hats.value_or(QHash<QString, QString>());
        room.displayNames = f.displayNames;
        room.watchable = f.sharingIds;
        room.onWatch = f.onWatch;
        room.onMenu = f.onMenu;
        room.localSpeakingForced = f.pttActive;
        room.speakingForced = f.presencePttActive.value_or(VoiceFlagMap());
        _kingdom->setRoom(std::move(room));
    }
    if (_mode == VoiceViewMode::marbleWorld && !_world) {
        _world = new VoiceMarbleWorldView();
        bodyLayout->addWidget(_world);
    } else if (_mode != VoiceViewMode::marbleWorld && _world) {
        // Out of sight the world game would still watch the round, hear its pushes and reload
        // its map for the rest of the call: it ends with its mode (the picker it may hold stays).
        _world->setTrailing(nullptr);
        // The member is emptied before the widget is destroyed, so code that runs meanwhile finds
        // no world view.
        delete std::exchange(_world, nullptr);
    }
    if (_kingdom)
        _kingdom->setVisible(_mode == VoiceViewMode::marbles);
    // The picker is placed once the views for this mode exist and the old world view has gone, as
    // it may be handed to one of them.
    placeViewPicker();
    if (!_world)
        return;
    // The world game knows its players by user id, the room by identity.
    const VoiceFigureInputs f = figureInputs();
    MarbleWorldRoom room;
    QHash<QString, RoomParticipant> byUserId;
    for (const RoomParticipant& p : _in.participants) {
        // A participant without a mapping plays under the room identity, so nobody is left out.
        const QString userId = _in.identityToUserId ? _in.identityToUserId->value(p.identity, p.identity) : p.identity;
        room.participants.push_back({userId, _in.isLocal(p)});
        if (f.sharingIds.contains(p.identity))
            room.sharing.insert(userId);
        // If one user id belongs to several participants, the last of them in participant order is
        // the one that watch and menu requests reach.
        byUserId.insert(userId, p);
    }
    // Turns an action on a room participant into one on a player. The returned function holds its
    // own copy of the table, since the local one ends with this call; an empty action or an
    // unknown player is passed over.
    const auto forPlayer = [&byUserId](std::function<void(const RoomParticipant&)> action) {
        return [byUserId, action = std::move(action)](const MarbleWorldParticipant& who) {
            const auto it = byUserId.constFind(who.identity);
            if (action && it != byUserId.cend())
                action(*it);
        };
    };
    room.onWatch = forPlayer(f.onWatch);
    room.onMenu = forPlayer(f.onMenu);
    _world->setRoom(std::move(room));
}

// A phone-sized game takes the whole body and holds the compact picker in its own top bar; a
// share brings the room's top bar back.
void VoiceChannelContent::placeViewPicker() {
    const bool sharing =
        std::any_of(_in.participants.begin(), _in.participants.end(),
                    [&](const RoomParticipant& p) { return voiceMemberFacts(_in, p).hasShare; });
    // Measured from this widget and not from the body, whose height changes with the top bar that
    // is being decided on; using the body could make the choice flip to and fro. A 400 by 700
    // widget without contents margins gives 376 by 684 after the layout's margins of 12 and 8.
    const QSizeF body = contentsRect().marginsRemoved(layout()->contentsMargins()).size();
    const bool phoneKingdom = _mode == VoiceViewMode::marbles && VoiceMarbleView::phoneLayout(body);
    const bool phoneWorld = _mode == VoiceViewMode::marbleWorld && VoiceMarbleWorldView::phoneLayout(body);
    const bool phoneGame = !sharing && (phoneKingdom || phoneWorld);
    // The two pickers take turns: when a phone-sized game gets the compact one, the other is
    // hidden. A game that should not hold it is passed null, so that it lets go.
    _picker->setVisible(!phoneGame);
    if (_kingdom)
        _kingdom->setControls(phoneGame && phoneKingdom ? _compactPicker : nullptr);
    if (_world)
        _world->setTrailing(phoneGame && phoneWorld ? _compactPicker : nullptr);
}

void VoiceChannelContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize alone can cross the border to the phone form, without new inputs that would lead
    // here.
    placeViewPicker();
}

// Fills the share area and divides the body between shares and members; returns whether there is a
// share to show. Outside the list mode it walks an empty list, which clears the area and gives the
// members the whole body.
bool VoiceChannelContent::showShares(bool listMode) {
    QList<ScreenShareTileInput> shares;
    for (const RoomParticipant& p : listMode ? _in.participants : QList<RoomParticipant>{}) {
        const RoomTrackPublication* share = p.track(RoomTrackSource::screenShare);
        if (!share)
            continue;
        const VoiceMemberFacts facts = voiceMemberFacts(_in, p);
        ScreenShareTileInput tile{p.identity, facts.name, share->sid, nullptr};
        // Stream and report come from optional factories, asked by identity and track sid, so two
        // shares of different members stay apart. Without a factory the tile keeps its empty
        // default.
        if (_in.shareStream)
            tile.stream = _in.shareStream(p.identity, share->sid);
        if (_in.shareShownReport)
            tile.reportShown = _in.shareShownReport(p.identity, share->sid);
        shares << tile;
    }
    _shares->onOpen = _in.onOpenShare;
    _shares->onVolume = _in.onShareVolume;
    _shares->setShares(shares);
    const bool any = !shares.isEmpty();
    _shares->setVisible(any);
    // Shares take the room; the members stand in a 260 px sidebar, or below them when narrow.
    auto* layout = static_cast<QBoxLayout*>(_body->layout());
    layout->setDirection(_narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout->setStretch(0, _narrow ? 3 : 1);
    // In a narrow room shares and members split the height 3 to 2. In a wide one the members get
    // stretch 0, so the share area takes what the fixed sidebar leaves.
    layout->setStretch(1, any ? (_narrow ? 2 : 0) : 1);
    if (any && !_narrow) {
        _members->setFixedWidth(260);
    } else {
        // setFixedWidth sets both the minimum and the maximum, so both have to be undone once the
        // sidebar is no longer wanted.
        _members->setMinimumWidth(0);
        _members->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    return any;
}

VoiceMemberMenu* VoiceChannelContent::openMenu() const {
    return _menu;
}

void VoiceChannelContent::openMemberMenu(const QString& identity) {
    // The request carries an identity, and its member may have left since; then no menu opens.
    const auto it = std::find_if(_in.participants.begin(), _in.participants.end(),
                                 [&](const RoomParticipant& p) { return p.identity == identity; });
    if (it == _in.participants.end())
        return;
    // A copy, because the menu's callbacks use the participant after a later setInputs may have
    // replaced the list.
    const RoomParticipant participant = *it;
    const VoiceMemberFacts facts = voiceMemberFacts(_in, participant);
    std::optional<QString> mapped;
    if (_in.identityToUserId && _in.identityToUserId->contains(identity))
        mapped = _in.identityToUserId->value(identity);
    const std::optional<QString> userId = voiceMenuUserId(mapped, identity);
    // Guards this way in by itself, since requests also come from the drawn views and the games
    // and not just from items whose facts allow a menu.
    if (facts.isLocal || !userId)
        return;
    const QString id = *userId;
    VoiceMemberMenuInputs menu;
    menu.memberName = facts.name;
    menu.memberVolume = facts.userVolume;
    menu.canDisconnect = _in.canDisconnectMembers;
    menu.canMute = _in.canMuteMembers;
    menu.canDeafen = _in.canDeafenMembers;
    menu.isServerMuted = flagOf(_in.presenceServerMuted, id);
    menu.isServerDeafened = flagOf(_in.presenceServerDeafened, id);
    const VoiceChannelInputs& in = _in;
    // Each callback takes a copy of its handler, so an open menu goes on working when the snapshot
    // is replaced. A handler that was not supplied is tested for when called, and the choice then
    // has no effect.
    menu.onServerMute = [f = in.onServerMuteMember, id](bool on) {
        if (f)
            f(id, on);
    };
    menu.onServerDeafen = [f = in.onServerDeafenMember, id](bool on) {
        if (f)
            f(id, on);
    };
    menu.onDisconnect = [f = in.onDisconnectMember, id] {
        if (f)
            f(id);
    };
    menu.onVolumeChanged = [f = in.onUserVolumeChanged, id, participant](double volume) {
        if (f)
            f(id, volume, participant);
    };
    // Set just for a member with a running share and when there is something to open it; otherwise
    // it stays empty.
    if (facts.hasShare && in.onOpenStream)
        menu.onWatch = [f = in.onOpenStream, participant] { f(participant); };
    // The earlier menu closes before the new one opens, and the identity is noted so that
    // setInputs can keep the new menu's volume up to date.
    if (_menu)
        _menu->close();
    _menuIdentity = identity;
    _menu = VoiceMemberMenu::open(this, std::move(menu));
}

} // namespace belmiq
