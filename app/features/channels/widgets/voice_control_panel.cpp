/*
 * Draws the voice session's state as a small panel and reports the user's clicks. setVoice takes
 * the session's flags, turns them into one look per button through two plain functions, and hands
 * each look to a button that fades to its new surface and paints itself. The clicks leave as
 * signals and change nothing here, so a button shows a new state only after the next setVoice. The
 * panel paints its background and the room's name itself, under the child buttons, so the layout
 * margins and the painted row have to agree.
 */
#include "features/channels/widgets/voice_control_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace belmiq {

namespace {

constexpr QRgb kVoiceGreen = 0xFF10B981;

QColor voicePanelRed() {
    return AppColors::statusText(AppColors::dangerFill());
}

// A mark that is not a button: the camera is on.
class VoiceCameraMark : public QWidget {
public:
    explicit VoiceCameraMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("voice_camera_mark"));
        // The icon starts 8 px in from the left, so the mark brings its own gap to the deafen
        // button. The row's layout has no spacing, and the gap goes away together with the hidden
        // mark.
        setFixedSize(24, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintChannelIcon(p, ChannelIcon::videoCamera, QRectF(8, 8, 16, 16), AppColors::statusText(QColor(kVoiceGreen)));
    }
};

} // namespace

// Without push-to-talk only micEnabled decides. With it micEnabled is not read: pttMuted comes
// first, so a session with both pttMuted and pttActive set gets the red, crossed-out look and no
// dot. Otherwise the dot is green while pttActive is set and has the danger colour while it is
// not.
VoiceButtonLook microphoneButtonLook(const ChannelColumnVoice& voice) {
    if (!voice.pushToTalk)
        return voice.micEnabled ? VoiceButtonLook{ChannelIcon::mic, false, QStringLiteral("mute"), std::nullopt}
                                : VoiceButtonLook{ChannelIcon::micOff, true, QStringLiteral("unmute"), std::nullopt};
    if (voice.pttMuted)
        return {ChannelIcon::micOff, true, QStringLiteral("unmute"), std::nullopt};
    return {ChannelIcon::mic, false, QStringLiteral("push_to_talk"),
            voice.pttActive ? QColor(kVoiceGreen) : AppColors::dangerFill()};
}

VoiceButtonLook deafenButtonLook(const ChannelColumnVoice& voice) {
    return voice.deafened ? VoiceButtonLook{ChannelIcon::headsetOff, true, QStringLiteral("unmute_all_sound"), std::nullopt}
                          : VoiceButtonLook{ChannelIcon::headset, false, QStringLiteral("mute_all_sound"), std::nullopt};
}

VoiceControlButton::VoiceControlButton(bool isDisconnect, QWidget* parent)
    : QAbstractButton(parent), _isDisconnect(isDisconnect), _fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Done in the body because surfaceColour reads _isDisconnect and _look, both of which are set
    // by now. The first paint then has a valid colour without a fade.
    _shownSurface = surfaceColour();
    _fade->setDuration(kColourFadeMs);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _shownSurface = value.value<QColor>();
        update();
    });
}

QColor VoiceControlButton::surfaceColour() const {
    return _look.active || _isDisconnect ? AppColors::pick(QColor(0xFF3B2020), QColor(0xFFFDE4E4))
                                         : AppColors::cardBackground();
}

// The tooltip is translated again on each call, ahead of the early return, so it is refreshed even
// when the look is the same.
void VoiceControlButton::setLook(const VoiceButtonLook& look) {
    const QString tooltip = l10n::tr(look.tooltipKey);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // The same look with no fade running needs no animation, but the colour is still read again
    // because it depends on the light or dark theme. A call during a fade goes on below and starts
    // a new fade from the colour reached so far.
    if (look == _look && _fade->state() != QAbstractAnimation::Running) {
        _shownSurface = surfaceColour();
        return;
    }
    _look = look;
    const QColor target = surfaceColour();
    _fade->stop();
    // A hidden button takes its final colour at once, so it does not appear halfway through a
    // fade.
    if (!isVisible()) {
        _shownSurface = target;
        update();
        return;
    }
    _fade->setStartValue(_shownSurface);
    _fade->setEndValue(target);
    _fade->start();
}

void VoiceControlButton::focusInEvent(QFocusEvent* event) {
    // Focus for another reason, such as the window becoming active again, clears the flag, and the
    // ring is then not drawn although the button has focus.
    _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void VoiceControlButton::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void VoiceControlButton::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

void VoiceControlButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the fixed 40x32 size the box is 37x29.
    const QRectF box = QRectF(rect()).adjusted(0, 0, -3, -3); // room for the dot to stick out
    QColor surface = _shownSurface;
    // Pressed wins over hovered. The shade is worked out at paint time from _shownSurface and
    // never stored, so it also follows a running fade.
    if (isDown())
        surface = surface.darker(115);
    else if (underMouse())
        surface = AppColors::isLight() ? surface.darker(105) : surface.lighter(125);
    p.setPen(Qt::NoPen);
    p.setBrush(surface);
    p.drawRoundedRect(box, 8, 8);
    if (hasFocus() && _keyboardFocus) {
        p.setPen(QPen(AppColors::primary(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
    const bool red = _look.active || _isDisconnect;
    const QColor iconColour = red ? voicePanelRed() : AppColors::textBright();
    paintChannelIcon(p, _look.icon, QRectF(box.center().x() - 9, box.center().y() - 9, 18, 18), iconColour);
    if (_look.indicator) {
        // With the 37x29 box the dot covers 31 to 40 across and 23 to 32 down, 3 px past the box
        // on both sides and just up to the widget's edge. Its outline has the surface colour,
        // which sets it apart from the icon.
        const QRectF dot(box.right() - 6, box.bottom() - 6, 9, 9);
        p.setPen(QPen(surface, 1.5));
        p.setBrush(*_look.indicator);
        p.drawEllipse(dot);
    }
}

VoiceControlPanel::VoiceControlPanel(QWidget* parent)
    : QWidget(parent), _mic(new VoiceControlButton(false, this)), _deafen(new VoiceControlButton(false, this)),
      _camera(new VoiceCameraMark(this)), _disconnect(new VoiceControlButton(true, this)) {
    setObjectName(QStringLiteral("voice_control_panel"));
    _mic->setObjectName(QStringLiteral("voice_mic_button"));
    _deafen->setObjectName(QStringLiteral("voice_deafen_button"));
    _disconnect->setObjectName(QStringLiteral("voice_disconnect_button"));
    _disconnect->setLook({ChannelIcon::callEnd, false, QStringLiteral("disconnect"), std::nullopt});
    connect(_mic, &QAbstractButton::clicked, this, &VoiceControlPanel::toggleMic);
    connect(_deafen, &QAbstractButton::clicked, this, &VoiceControlPanel::toggleDeafen);
    connect(_disconnect, &QAbstractButton::clicked, this, &VoiceControlPanel::leaveVoice);

    auto* column = new QVBoxLayout(this);
    // The painted name row spans 14 to 36 from the top (4 + 10, then 22 high) and the buttons
    // begin at 42. A change to either number has to be matched in paintEvent.
    column->setContentsMargins(12, 12 + 30, 12, 12); // the name row is painted above the buttons
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(_mic);
    buttons->addSpacing(8);
    buttons->addWidget(_deafen);
    buttons->addWidget(_camera);
    buttons->addStretch(1);
    buttons->addWidget(_disconnect);
    column->addLayout(buttons);
    for (VoiceControlButton* button : {_mic, _deafen, _disconnect})
        button->setFixedSize(button->sizeHint());
    _camera->hide();
}

void VoiceControlPanel::setVoice(const ChannelColumnVoice& voice) {
    QString name;
    // The name is read only after the object, key and type checks have passed in this order. A
    // missing channel, a name that is not text and an empty name all end as "Unknown".
    if (voice.connectedVoiceChannel && voice.connectedVoiceChannel->is_object() &&
        voice.connectedVoiceChannel->contains("name") && (*voice.connectedVoiceChannel)["name"].is_string())
        name = jsonToQString((*voice.connectedVoiceChannel)["name"]);
    _channelName = name.isEmpty() ? QStringLiteral("Unknown") : name;
    _mic->setLook(microphoneButtonLook(voice));
    _deafen->setLook(deafenButtonLook(voice));
    _camera->setVisible(voice.cameraEnabled);
    setAccessibleName(_channelName);
    update();
}

void VoiceControlPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The top 4 px stay unpainted. Only the two upper corners are rounded, by 12 px, and the lower
    // ones meet the edge square.
    const QRectF box = QRectF(rect()).adjusted(0, 4, 0, 0);
    QPainterPath shape;
    shape.moveTo(box.bottomLeft());
    shape.lineTo(box.left(), box.top() + 12);
    shape.quadTo(box.topLeft(), QPointF(box.left() + 12, box.top()));
    shape.lineTo(box.right() - 12, box.top());
    shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + 12));
    shape.lineTo(box.bottomRight());
    shape.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(shape, AppDecorations::surfaceGradient());
    p.setPen(QPen(AppColors::divider(), 1));
    // The line covers only the straight part between the two curves. The half pixel puts a 1 px
    // pen in the middle of a pixel row, so it stays sharp.
    p.drawLine(QPointF(box.left() + 12, box.top() + 0.5), QPointF(box.right() - 12, box.top() + 0.5));

    const QColor green = AppColors::statusText(QColor(kVoiceGreen));
    const QRectF nameRow(12, box.top() + 10, width() - 24, 22);
    paintChannelIcon(p, ChannelIcon::speaker, QRectF(nameRow.left(), nameRow.center().y() - 9, 18, 18), green);
    QFont font = appFont(14);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(green);
    const QRectF text = nameRow.adjusted(26, 0, 0, 0);
    // For a panel 240 px wide the row is 216 and the text gets 190 after the 26 px for the icon; a
    // longer name ends in an ellipsis.
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(_channelName, Qt::ElideRight, int(text.width())));
}

} // namespace belmiq
