/*
 * Draws and runs the row of voice controls. setInputs() is the way in: it turns the channel's
 * state into a look per button, chooses which buttons show for the window's width and stores the
 * callbacks that clicks and menus run later. VoiceActionButton paints its look and tells a long
 * press from a click; long presses open the menus, which all go through runVoiceMenu(). Menus run
 * a nested event loop and the camera list is awaited, so the row may be gone when either returns,
 * and the code after them checks for that first.
 */
#include "features/voice/widgets/voice_action_row.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/device_choices.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/voice/widgets/voice_channel_inputs.h"
#include "rtcweave/media_device_native.h"
#include "shared/widgets/media_glyphs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtMath>
#include <QToolButton>
#include <QPainterPath>

namespace belmiq {

namespace {

// Opaque, written as alpha, red, green, blue.
constexpr QRgb kTransmitGreen = 0xFF10B981;

// The stroke scales with the glyph: a 22 pixel box gets a 2 pixel pen.
QPen glyphPen(const QRectF& box, const QColor& colour) {
    QPen pen(colour, box.width() / 11);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Which mark paintScreenGlyph() puts on the screen, so that share, stop and plain desktop use one
// drawing.
enum class ScreenMark { none, up, cross };

// A screen on its stand, with the share's arrow, the stop's cross or nothing on it.
void paintScreenGlyph(QPainter& p, const QRectF& box, const QColor& colour, ScreenMark mark) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(box, colour));
    p.setBrush(Qt::NoBrush);
    // Positions are fractions of the box, so the glyph fits any size. In a 22 pixel box the screen
    // is about 18.5 by 12.8 pixels, which leaves the room below it for the stand.
    const QRectF screen(box.left() + box.width() * 0.08, box.top() + box.height() * 0.16, box.width() * 0.84,
                        box.height() * 0.58);
    p.drawRoundedRect(screen, box.width() * 0.06, box.width() * 0.06);
    p.drawLine(QPointF(box.center().x() - box.width() * 0.18, box.bottom() - box.height() * 0.1),
               QPointF(box.center().x() + box.width() * 0.18, box.bottom() - box.height() * 0.1));
    const QPointF c = screen.center();
    // Half the mark's extent, taken from the screen's height because that is its shorter side:
    // about 3.6 pixels in a 22 pixel box.
    const double r = screen.height() * 0.28;
    if (mark == ScreenMark::cross) {
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
    } else if (mark == ScreenMark::up) {
        p.drawLine(c + QPointF(0, r), c + QPointF(0, -r));
        p.drawLine(c + QPointF(-r * 0.8, -r * 0.2), c + QPointF(0, -r));
        p.drawLine(c + QPointF(r * 0.8, -r * 0.2), c + QPointF(0, -r));
    }
    p.restore();
}

// Three sliders, their knobs at different places.
void paintTuneGlyph(QPainter& p, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(box, colour));
    const double knob = box.height() * 0.12;
    // Each pair holds a row's height and its knob's place along the line, both as fractions of the
    // box: in a 22 pixel box the first line lies at y 5.5 with its knob at x 15.
    for (const auto& [row, at] : {std::pair{0.25, 0.68}, std::pair{0.5, 0.32}, std::pair{0.75, 0.55}}) {
        const double y = box.top() + box.height() * row;
        const double x = box.left() + box.width() * at;
        p.drawLine(QPointF(box.left() + box.width() * 0.12, y), QPointF(box.right() - box.width() * 0.12, y));
        p.drawLine(QPointF(x, y - knob), QPointF(x, y + knob));
    }
    p.restore();
}

// A camera body holding two arrows that chase each other round.
void paintCameraSwitchGlyph(QPainter& p, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(glyphPen(box, colour));
    p.setBrush(Qt::NoBrush);
    const double w = box.width();
    const QRectF body(box.left() + w * 0.08, box.top() + box.height() * 0.28, w * 0.84, box.height() * 0.58);
    p.drawRoundedRect(body, w * 0.08, w * 0.08);
    p.drawLine(QPointF(box.center().x() - w * 0.14, body.top()), QPointF(box.center().x() - w * 0.08, box.top() + box.height() * 0.17));
    p.drawLine(QPointF(box.center().x() - w * 0.08, box.top() + box.height() * 0.17),
               QPointF(box.center().x() + w * 0.08, box.top() + box.height() * 0.17));
    p.drawLine(QPointF(box.center().x() + w * 0.08, box.top() + box.height() * 0.17), QPointF(box.center().x() + w * 0.14, body.top()));
    const double r = body.height() * 0.27;
    const QRectF ring(body.center() - QPointF(r, r), QSizeF(2 * r, 2 * r));
    // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
    p.drawArc(ring, 20 * 16, 140 * 16);
    // The arcs run from 20 to 160 and from 200 to 340 degrees, which leaves a gap of 40 degrees on
    // either side for the arrowheads.
    p.drawArc(ring, 200 * 16, 140 * 16);
    const double head = r * 0.55;
    // The arrowheads sit where the arcs end: this one at 160 degrees, at the upper left, and the
    // other at 340 degrees, at the lower right. If the arcs' angles change, the 20 degrees in both
    // points must change with them.
    const QPointF left(ring.left() + r * (1 - std::cos(qDegreesToRadians(20.0))), body.center().y() - r * std::sin(qDegreesToRadians(20.0)));
    const QPointF right(ring.right() - r * (1 - std::cos(qDegreesToRadians(20.0))), body.center().y() + r * std::sin(qDegreesToRadians(20.0)));
    p.drawLine(left, left + QPointF(-head * 0.6, -head * 0.8));
    p.drawLine(left, left + QPointF(head * 0.8, -head * 0.3));
    p.drawLine(right, right + QPointF(head * 0.6, head * 0.8));
    p.drawLine(right, right + QPointF(-head * 0.8, head * 0.3));
    p.restore();
}

} // namespace

// Routes a glyph to the shared channel icons, the shared media glyphs or the drawings above. There
// is no default case, so a value without its own case draws nothing.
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
        return paintScreenGlyph(p, box, colour, ScreenMark::up);
    case VoiceGlyph::stopShare:
        return paintScreenGlyph(p, box, colour, ScreenMark::cross);
    case VoiceGlyph::desktop:
        return paintScreenGlyph(p, box, colour, ScreenMark::none);
    case VoiceGlyph::tune:
        return paintTuneGlyph(p, box, colour);
    case VoiceGlyph::cameraSwitch:
        return paintCameraSwitchGlyph(p, box, colour);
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
    // The text also decides the shape: with none the button is round or, when expanded, a pill;
    // with one it is a wider rounded box.
    setText(std::move(label));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Called with each update of the row, so an unchanged look returns early. The tooltip is compared
// as translated text, which lets a change of language through even when the look is equal.
void VoiceActionButton::setLook(const VoiceControlLook& look) {
    if (look == _look && toolTip() == l10n::tr(look.tooltipKey))
        return;
    // The video button widens for its second glyph: the row must hear of the new size.
    const bool resized = look.expands != _look.expands || look.secondGlyph != _look.secondGlyph;
    // Replaced after the size comparison above, which still needs the old look.
    _look = look;
    if (resized)
        updateGeometry();
    setToolTip(l10n::tr(look.tooltipKey));
    setAccessibleName(toolTip());
    setEnabled(look.enabled);
    update();
}

// Turning it off also stops a hold that is already counting, so a button whose menu no longer
// applies does not open it.
void VoiceActionButton::setHoldable(bool holdable) {
    _holdable = holdable;
    if (!holdable)
        cancelHold();
}

void VoiceActionButton::cancelHold() {
    // Zero stands for no running timer, and the id is cleared as it is cancelled, so calling this
    // repeatedly does no harm.
    if (_hold)
        Clock::instance().cancel(std::exchange(_hold, 0));
}

void VoiceActionButton::mousePressEvent(QMouseEvent* event) {
    // The base class goes first because it sets the down state that the hold's condition reads.
    QAbstractButton::mousePressEvent(event);
    _held = false;
    cancelHold();
    if (_holdable && event->button() == Qt::LeftButton && isDown())
        _hold = Clock::instance().singleShot(kLongPressMs, this, [this] {
            // The timer has fired, so its id is dropped before anything can try to cancel it.
            _hold = 0;
            _held = true;
            // Not down any more, so the release that follows is no click.
            setDown(false);
            // Comes last because a handler may open a menu and not return until it closes; the
            // button's state has to be complete by then.
            emit longPressed();
        });
}

void VoiceActionButton::mouseMoveEvent(QMouseEvent* event) {
    // After a long press the base class would press the button again as soon as the pointer moved
    // over it, and undo the release made by the hold.
    if (!_held)
        QAbstractButton::mouseMoveEvent(event);
}

void VoiceActionButton::mouseReleaseEvent(QMouseEvent* event) {
    cancelHold();
    // Swallows the one release that ends a long press and clears the flag with it, so the next
    // press starts as an ordinary click.
    if (std::exchange(_held, false) && event->button() == Qt::LeftButton)
        return;
    QAbstractButton::mouseReleaseEvent(event);
}

void VoiceActionButton::hideEvent(QHideEvent* event) {
    // A button hidden in mid-press must not open its menu afterwards.
    cancelHold();
    QAbstractButton::hideEvent(event);
}

QSize VoiceActionButton::sizeHint() const {
    // Has to match the offsets in paintEvent(): the second glyph takes a gap of 9 plus its 22
    // pixels, and the chevron 14. That makes 93 pixels with a second glyph and 62 without.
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
    // Pressed wins over hovered, and a disabled button does not light up under the pointer.
    p.setBrush(isDown() ? fill.darker(115) : underMouse() && isEnabled() ? fill.lighter(112) : fill);
    // A button 48 pixels high has a box of 44, so without text the radius is 22: a circle when it
    // is square, a pill when expanded.
    const double radius = text().isEmpty() ? box.height() / 2 : 12;
    p.drawRoundedRect(box, radius, radius);
    const QColor iconColour = _look.whiteIcon  ? QColor(Qt::white)
                              : _look.greyIcon ? AppColors::textSecondary()
                                               : AppColors::onFill(fill);
    const double side = 22;
    // In a 48 pixel square the centred icon starts at x 13, the same place as in an expanded
    // button (2 + 11), so the camera does not shift when the button changes form.
    const double iconLeft = _look.expands       ? box.left() + 11
                            : text().isEmpty() ? box.center().x() - side / 2
                                               : box.left() + 14;
    paintVoiceGlyph(p, _look.glyph, QRectF(iconLeft, box.center().y() - side / 2, side, side), iconColour);
    if (_look.expands) {
        // x follows the right edge of what is drawn so far: 35 after the first glyph, 66 after a
        // second one, and the chevron's tip lies 7 further on.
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
    // An empty value draws no dot; a set one draws green with a primary ring for true, and the
    // danger colour with a neutral ring for false. Testing the optional alone therefore says
    // nothing about transmitting.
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
    // Shares its name with the wide button on purpose of lookup by role; setInputs() shows one of
    // the two at a time.
    _leaveRound->setObjectName(QStringLiteral("voice_room_leave"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addStretch();
    // The layout takes the buttons in as children of the row, which then owns them.
    for (VoiceActionButton* button : {_mic, _deafen, _camera, _share, _video, _leave, _leaveRound})
        layout->addWidget(button);
    layout->addStretch();
    const auto run = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    // The handlers read the callback at the moment of the click, so setInputs() can replace it
    // without connecting again. An empty callback makes the click do nothing.
    connect(_mic, &QAbstractButton::clicked, this, [this, run] { run(_onMic); });
    connect(_deafen, &QAbstractButton::clicked, this, [this, run] { run(_onDeafen); });
    connect(_camera, &QAbstractButton::clicked, this, [this, run] { run(_onCamera); });
    connect(_share, &QAbstractButton::clicked, this, [this, run] { run(_onShare); });
    connect(_leave, &QAbstractButton::clicked, this, [this, run] { run(_onLeave); });
    connect(_video, &QAbstractButton::clicked, this, &VoiceActionRow::showVideoMenu);
    connect(_camera, &VoiceActionButton::longPressed, this, [this] { showCameraPicker(_camera); });
    connect(_video, &VoiceActionButton::longPressed, this, [this] { showCameraPicker(_video); });
    connect(_share, &VoiceActionButton::longPressed, this, &VoiceActionRow::showShareMenu);
    // While the user shares, a small options button on the share button's bottom end corner.
    _shareMenu = new QToolButton(_share);
    _shareMenu->setObjectName(QStringLiteral("screen_share_menu"));
    _shareMenu->setToolTip(l10n::tr(QStringLiteral("screen_share_options")));
    _shareMenu->setText(QStringLiteral("▾"));
    _shareMenu->setCursor(Qt::PointingHandCursor);
    _shareMenu->setFixedSize(18, 18);
    // Places the 18 pixel button at (30, 30), flush with the corner of a 48 pixel share button. As
    // a child of that button it disappears along with it.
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

// Must run before the row is of use: until then the buttons have no look and no callbacks. It
// replaces the whole state, so an action left out of the new inputs is cleared rather than kept.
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
    // In a narrow window with streaming allowed and the camera not, this hides the camera and the
    // next line shows the share. With neither allowed the camera stays. A wide window shows both
    // whenever their actions are given, whatever the permissions.
    _camera->setVisible(!combined && in.onToggleCamera && (!narrow || !in.canStream || in.canUseCamera));
    _share->setVisible(!combined && in.onToggleScreenShare && (!narrow || (in.canStream && !in.canUseCamera)));
    // Kept because the video menu is built later, when it is opened, and not from these inputs.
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
    _onSelectCamera = in.onSelectCamera;
    // Held down, the camera and video buttons offer the cameras while the camera is on, the
    // share button the running share's menu.
    _camera->setHoldable(in.canUseCamera && in.cameraEnabled && in.onSelectCamera);
    // Needs no permission check of its own: the button shows only when combined, which already
    // requires the camera to be allowed.
    _video->setHoldable(in.cameraEnabled && in.onSelectCamera);
    _share->setHoldable(in.canStream && in.screenSharing);
    _shareMenu->setVisible(in.screenSharing && in.onChangeScreenShareQuality);
    _onLeave = in.onLeave;
}

namespace {

QIcon glyphIcon(VoiceGlyph glyph) {
    // Allocated in physical pixels, 36 by 36 at a ratio of 2. The ratio is set before the painter
    // starts, so the drawing below can keep to 18 logical pixels.
    QPixmap picture(QSize(18, 18) * qApp->devicePixelRatio());
    picture.setDevicePixelRatio(qApp->devicePixelRatio());
    // A new pixmap's content is undefined, so it has to be cleared first.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    paintVoiceGlyph(p, glyph, QRectF(0, 0, 18, 18), AppColors::onSurface());
    return QIcon(picture);
}

// One choice of a control's menu: its text key, what it runs, and its icon and check mark if any.
struct VoiceMenuItem {
    // Looked up as a translation key when label is empty, and otherwise unused.
    const char* key;
    std::function<void()> action;
    std::optional<VoiceGlyph> glyph = std::nullopt;
    // Empty makes a plain entry; a value makes it checkable, with false showing it unchecked.
    std::optional<bool> checked = std::nullopt;
    QString label = {}; // shown instead of the key's text (a device's name)
};

// The items in a menu under `anchor`; the chosen one runs, a dismissed menu runs nothing.
// The room can be rebuilt or closed while the menu is open: the menu then goes with its anchor
// and nothing runs.
void runVoiceMenu(QWidget* anchor, const QString& name, const QList<VoiceMenuItem>& items) {
    // A child of the anchor, so it can be deleted while exec() is still waiting; the guarded
    // pointer shows whether that happened.
    QPointer<QMenu> menu = new QMenu(anchor);
    menu->setObjectName(name);
    for (const VoiceMenuItem& item : items) {
        const QString label = item.label.isEmpty() ? l10n::tr(QString::fromLatin1(item.key)) : item.label;
        QAction* action = menu->addAction(item.glyph ? glyphIcon(*item.glyph) : QIcon(), label);
        action->setCheckable(item.checked.has_value());
        action->setChecked(item.checked.value_or(false));
    }
    // One action was added per item, so an action's index here is also the index of its item.
    const QList<QAction*> actions = menu->actions();
    QAction* picked = menu->exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    if (!menu)
        return;
    // A dismissed menu gives a null action, which is not in the list, so the index is -1. It is
    // looked up before the menu and its actions are deleted.
    const qsizetype chosen = actions.indexOf(picked);
    delete menu;
    // Runs after the menu is gone, as the action may open another one or rebuild the row.
    if (chosen >= 0 && items[chosen].action)
        items[chosen].action();
}

} // namespace

// The narrow window's video choices: the camera and the share, checked while on; while sharing
// another source and the quality; while the camera is on, another camera.
void VoiceActionRow::showVideoMenu() {
    // The items hold copies of the callbacks, so a setInputs() while the menu is open does not
    // change what its entries run.
    QList<VoiceMenuItem> items{
        {"voice_camera_settings", _onCamera, _cameraOn ? VoiceGlyph::camera : VoiceGlyph::cameraOff, _cameraOn},
        {"voice_share_screen", _onShare, _sharing ? VoiceGlyph::stopShare : VoiceGlyph::share, _sharing}};
    if (_sharing && _onShareSource)
        items.append({"screen_share_change_source", _onShareSource, VoiceGlyph::desktop});
    if (_sharing && _onShareQuality)
        items.append({"screen_share_quality", _onShareQuality, VoiceGlyph::tune});
    // Capturing the row is enough here: if it is destroyed, the menu goes with its anchor and
    // runVoiceMenu() returns without running the entry.
    if (_cameraOn && _onSelectCamera)
        items.append({"voice_switch_camera", [this] { showCameraPicker(_video); }, VoiceGlyph::cameraSwitch});
    runVoiceMenu(_video, QStringLiteral("voice_video_menu"), items);
}

// Another source, the quality, or the end of the share.
void VoiceActionRow::showShareMenu() {
    QList<VoiceMenuItem> items;
    // Entries without an action are dropped. Stopping uses the same toggle as a click on the share
    // button, which ends the share because this menu is offered while one runs.
    for (const VoiceMenuItem& item : {VoiceMenuItem{"screen_share_change_source", _onShareSource},
                                      VoiceMenuItem{"screen_share_quality", _onShareQuality},
                                      VoiceMenuItem{"screen_share_stop", _onShare, VoiceGlyph::stopShare}})
        if (item.action)
            items.append(item);
    // The small options button is hidden when no quality action is given; a long press still opens
    // the menu, then placed under the share button itself.
    runVoiceMenu(_shareMenu->isVisible() ? static_cast<QWidget*>(_shareMenu) : _share,
                 QStringLiteral("screen_share_menu_items"), items);
}

namespace {

QCoro::Task<QList<rtcweave::MediaDeviceInfo>> listedDevices() {
    try {
        // Awaited inside the try block, so a failure during the listing is caught here and not
        // passed on to the picker.
        co_return co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VOICE] camera picker: ") + errorText(error));
    }
    // Reached after an error: the empty list makes the picker open nothing.
    co_return {};
}

} // namespace

void VoiceActionRow::showCameraPicker(QWidget* anchor) {
    // The lambda takes its pointers as parameters and captures nothing: parameters are copied into
    // the coroutine's frame, while captures would live in the temporary lambda and be gone after
    // the first wait.
    spawn(
        [](QPointer<VoiceActionRow> self, QPointer<QWidget> anchor) -> QCoro::Task<> {
            const QList<rtcweave::MediaDeviceInfo> devices = co_await listedDevices();
            // While the devices were being listed, the row may have been destroyed or its button
            // hidden by a change of width.
            if (!self || !anchor || !anchor->isVisible())
                co_return;
            const QList<VoiceDeviceChoice> choices = voiceDeviceChoices(
                devices, QStringLiteral("videoinput"), l10n::tr(QStringLiteral("voice_default_device")));
            // The default alone means no camera was listed.
            if (choices.size() <= 1)
                co_return;
            QList<VoiceMenuItem> items;
            for (const VoiceDeviceChoice& choice : choices)
                items.append({"", [self, id = choice.deviceId] {
                                  // Looks the callback up when a camera is chosen, so it is the
                                  // one from the latest setInputs() and may by then be empty.
                                  if (self && self->_onSelectCamera)
                                      self->_onSelectCamera(id);
                              },
                              std::nullopt, std::nullopt, choice.label});
            runVoiceMenu(anchor, QStringLiteral("voice_camera_picker"), items);
        }(this, anchor),
        this, QStringLiteral("the camera picker"));
}

} // namespace belmiq
