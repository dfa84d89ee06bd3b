#include "features/voice/widgets/voice_channel_content.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/voice/voice_menu_user_id.h"
#include "features/voice/widgets/share/screen_share_area.h"
#include "features/voice/widgets/speaking_hold.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/cached_image.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace belmiq {

namespace {

constexpr QRgb kMemberGreen = 0xFF10B981;
constexpr QRgb kMemberOrange = 0xFFFF9800;
constexpr QRgb kMemberRed = 0xFFF44336;

bool flagOf(const std::optional<VoiceFlagMap>& map, const QString& key) {
    return map && map->value(key, false);
}

} // namespace

VoiceMemberFacts voiceMemberFacts(const VoiceChannelInputs& in, const RoomParticipant& p) {
    VoiceMemberFacts f;
    f.identity = p.identity;
    f.isLocal = in.isLocal(p);
    const QString shownName = in.displayNames.value(p.identity);
    f.name = !shownName.isEmpty() ? shownName : !p.name.isEmpty() ? p.name : p.identity;
    f.title = f.isLocal ? f.name + u' ' + l10n::tr(QStringLiteral("you_suffix")) : f.name;
    if (const QString url = in.avatarUrls.value(p.identity); !url.isEmpty())
        f.avatarUrl = url;
    if (in.hats)
        if (const QString hat = in.hats->value(p.identity); !hat.isEmpty())
            f.hatId = hat;
    const RoomTrackPublication* mic = p.track(RoomTrackSource::microphone);
    const bool micInRoom = f.isLocal ? in.micEnabled && in.canSpeak && !in.serverMuted : mic && !mic->muted;
    if (micInRoom)
        f.micOn = true;
    else if (f.isLocal)
        f.micOn = in.pttEnabled && !in.pttMuted;
    else
        f.micOn = flagOf(in.presenceMicEnabled, p.identity);
    const RoomTrackPublication* camera = p.track(RoomTrackSource::camera);
    f.hasCamera = f.isLocal ? in.cameraEnabled : camera && !camera->muted;
    f.deafened = f.isLocal ? in.deafened : flagOf(in.presenceDeafened, p.identity);
    f.serverMuted = f.isLocal ? in.serverMuted : flagOf(in.presenceServerMuted, p.identity);
    f.serverDeafened = f.isLocal ? in.serverDeafened : flagOf(in.presenceServerDeafened, p.identity);
    f.forcedSpeaking = f.isLocal ? in.pttActive : flagOf(in.presencePttActive, p.identity);
    f.rawSpeaking = rawSpeaking(p, f.isLocal, false);
    std::optional<QString> mapped;
    if (in.identityToUserId && in.identityToUserId->contains(p.identity))
        mapped = in.identityToUserId->value(p.identity);
    const std::optional<QString> userId = voiceMenuUserId(mapped, p.identity);
    f.hasMenu = !f.isLocal && userId.has_value();
    f.userVolume = userId ? in.userVolumes.value(*userId, 1.0) : 1.0;
    return f;
}

VoiceMemberItem::VoiceMemberItem(Shape shape, QWidget* parent)
    : QWidget(parent)
    , _shape(shape)
    , _hold(new SpeakingHold(false, this))
    , _pulse(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    _pulse->setStartValue(0.0);
    _pulse->setEndValue(1.0);
    _pulse->setDuration(800);
    _pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // Forward, then back, for as long as the member speaks.
    connect(_pulse, &QVariantAnimation::finished, this, [this] {
        _pulse->setDirection(_pulse->direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
        _pulse->start();
    });
    connect(_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_hold, &SpeakingHold::shownChanged, this, [this](bool on) {
        if (on && _shape == Shape::row) {
            _pulse->setDirection(QAbstractAnimation::Forward);
            _pulse->start();
        } else {
            _pulse->stop();
            _pulse->setCurrentTime(0);
        }
        update();
    });
}

bool VoiceMemberItem::pulsing() const {
    return _pulse->state() == QAbstractAnimation::Running;
}

VoiceMemberItem::~VoiceMemberItem() {
    cancelLongPress();
}

void VoiceMemberItem::setFacts(const VoiceMemberFacts& facts, bool narrow) {
    _facts = facts;
    _narrow = narrow;
    setObjectName((_shape == Shape::row ? QStringLiteral("voice_member:") : QStringLiteral("voice_tile:")) +
                  facts.identity);
    setCursor(facts.hasMenu && narrow ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _hold->report(facts.forcedSpeaking || facts.rawSpeaking);
    update();
}

bool VoiceMemberItem::speaking() const {
    return _hold->shown();
}

QSize VoiceMemberItem::sizeHint() const {
    return _shape == Shape::row ? QSize(240, 61) : QSize(240, 180);
}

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
        if (_facts.deafened) {
            icons.prepend(headset);
            icons.first().box = QRectF(x - side, (height() - 8 - side) / 2, side, side);
            x -= side + 4;
        }
        icons.prepend(micIcon());
        icons.first().box = QRectF(x - side, (height() - 8 - side) / 2, side, side);
        return icons;
    }
    double x = 4 + 8 + 8;
    const double y = height() - 4 - 8 - 22 + (22 - side) / 2;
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

void VoiceMemberItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = speaking();
    const QColor green(kMemberGreen);
    UserAvatarSpec avatar;
    avatar.name = _facts.name;
    avatar.avatarUrl = _facts.avatarUrl;
    avatar.hatId = _facts.hatId;
    avatar.hatTint = hatTintOf(_facts.identity);
    if (_shape == Shape::row) {
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -9);
        QColor fill = on ? QColor(kMemberGreen) : AppColors::onSurfaceAlpha(0.04);
        if (on)
            fill.setAlphaF(0.14);
        p.setPen(on ? QPen(green, 2) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(frame, 8, 8);
        const QRectF circle(frame.left() + 8, frame.center().y() - 22.5, 45, 45);
        const QColor muted = AppColors::isLight() ? QColor(0xFF8A8D93) : QColor(0xFF616161);
        const QColor border = !_facts.micOn ? muted : on ? green : AppColors::textSecondary();
        if (on) {
            // The glow: alpha 0.3 + 0.3 p, spread 1 + 2 p, blur 6 + 6 p, as fading rings.
            const double pulse = _pulse->currentValue().toDouble();
            const double spread = 1 + 2 * pulse;
            const double blur = 6 + 6 * pulse;
            for (int ring = 0; ring < 6; ++ring) {
                QColor glow(kMemberGreen);
                glow.setAlphaF((0.3 + 0.3 * pulse) * (1 - ring / 6.0) / 3);
                const double grow = spread + blur * ring / 6.0;
                p.setPen(QPen(glow, blur / 6.0 + 0.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle.adjusted(-grow, -grow, grow, grow));
            }
        }
        p.setPen(QPen(border, on ? 2.5 : 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
        avatar.radius = 20;
        UserAvatar::paint(p, circle.center() - QPointF(20, 20), avatar, ImageStore::instance());
        const double textLeft = circle.right() + 12;
        const double textRight = width() - 12 - 20 - (_facts.deafened ? 24 : 0) - 8;
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(AppColors::textBright());
        const QRectF titleBox(textLeft, frame.top(), textRight - textLeft,
                              _facts.hasCamera ? frame.height() / 2 + 6 : frame.height());
        p.drawText(titleBox, Qt::AlignLeft | (_facts.hasCamera ? Qt::AlignBottom : Qt::AlignVCenter),
                   p.fontMetrics().elidedText(_facts.title, Qt::ElideRight, int(titleBox.width())));
        if (_facts.hasCamera) {
            font.setBold(false);
            font.setPointSizeF(font.pointSizeF() * 0.85);
            p.setFont(font);
            p.setPen(green);
            const QRectF line(textLeft, frame.center().y() + 6, textRight - textLeft, frame.height() / 2 - 6);
            paintVoiceGlyph(p, VoiceGlyph::camera, QRectF(line.left(), line.top(), 14, 14), green);
            p.drawText(line.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       l10n::tr(QStringLiteral("camera_on")));
        }
    } else {
        const QRectF frame = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setPen(on ? QPen(green, 2.5) : QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(Qt::black);
        p.drawRoundedRect(frame, 12, 12);
        avatar.radius = tileAvatarRadius(height());
        UserAvatar::paint(p, frame.center() - QPointF(avatar.radius, avatar.radius), avatar,
                          ImageStore::instance());
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(12);
        p.setFont(font);
        const QList<Icon> icons = statusIcons();
        const double iconsWidth = icons.size() * 16;
        const double textWidth = std::min<double>(p.fontMetrics().horizontalAdvance(_facts.title),
                                                  frame.width() - 32 - iconsWidth);
        const QRectF label(frame.left() + 8, frame.bottom() - 8 - 22, iconsWidth + textWidth + 16, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(label, 6, 6);
        p.setPen(Qt::white);
        p.drawText(QRectF(label.left() + 8 + iconsWidth, label.top(), textWidth, label.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(_facts.title, Qt::ElideRight, int(textWidth)));
    }
    for (const Icon& icon : statusIcons())
        paintVoiceGlyph(p, VoiceGlyph(icon.glyph), icon.box, icon.colour);
}

bool VoiceMemberItem::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const Icon& icon : statusIcons())
            if (icon.box.contains(help->pos()) && !icon.tooltipKey.isEmpty()) {
                QToolTip::showText(help->globalPos(), l10n::tr(icon.tooltipKey), this);
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void VoiceMemberItem::mousePressEvent(QMouseEvent* event) {
    if (!_facts.hasMenu)
        return QWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        emit menuRequested(_facts.identity);
        return;
    }
    if (event->button() == Qt::LeftButton && !_narrow) {
        cancelLongPress();
        _longPress = Clock::instance().singleShot(kLongPressMs, this, [this] {
            _longPress = 0;
            emit menuRequested(_facts.identity);
        });
    }
}

void VoiceMemberItem::mouseReleaseEvent(QMouseEvent* event) {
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

VoiceChannelContent::VoiceChannelContent(QWidget* parent)
    : QWidget(parent)
    , _picker(new QToolButton)
    , _body(new QWidget)
    , _list(new QWidget)
    , _grid(new QWidget)
    , _shares(new ScreenShareArea)
    , _members(new QWidget) {
    setObjectName(QStringLiteral("voice_channel_content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addStretch();
    _picker->setObjectName(QStringLiteral("voice_view_mode"));
    _picker->setPopupMode(QToolButton::InstantPopup);
    _picker->setAutoRaise(true);
    _picker->setCursor(Qt::PointingHandCursor);
    _picker->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 8px; border: none; }"
                                          "QToolButton::menu-indicator { image: none; }")
                               .arg(AppColors::textSecondary().name()));
    auto* menu = new QMenu(_picker);
    for (VoiceViewMode mode : voice_view_mode::kAll) {
        QAction* action = menu->addAction(l10n::tr(voice_view_mode::labelKey(mode)));
        action->setObjectName(QStringLiteral("voice_view_mode:") + voice_view_mode::storedName(mode));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, mode] { setMode(mode); });
    }
    _picker->setMenu(menu);
    top->addWidget(_picker);
    layout->addLayout(top);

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
    _listLayout->addStretch();
    scroll->setWidget(_list);
    bodyLayout->addWidget(scroll);
    _grid->setObjectName(QStringLiteral("voice_tile_grid"));
    _grid->installEventFilter(this);
    bodyLayout->addWidget(_grid);
    layout->addWidget(_body, 1);

    connect(&voice_view_mode::Requests::instance(), &voice_view_mode::Requests::changed, this,
            [this](std::optional<VoiceViewMode> mode) {
                if (mode && *mode != _mode)
                    showMode(*mode);
            });
    showMode(voice_view_mode::fromPrefs(Preferences::instance()));
}

VoiceChannelContent::~VoiceChannelContent() = default;

void VoiceChannelContent::setMode(VoiceViewMode mode) {
    showMode(mode);
    voice_view_mode::save(mode, Preferences::instance());
}

void VoiceChannelContent::showMode(VoiceViewMode mode) {
    _mode = mode;
    _body->setObjectName(QStringLiteral("voice_body_") + voice_view_mode::storedName(mode));
    _picker->setToolTip(l10n::tr(voice_view_mode::labelKey(mode)));
    _picker->setText(l10n::tr(voice_view_mode::labelKey(mode)));
    _picker->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* action : _picker->menu()->actions())
        action->setChecked(action->objectName().endsWith(u':' + voice_view_mode::storedName(mode)));
    rebuildBody();
}

bool VoiceChannelContent::anyCamera() const {
    return std::any_of(_in.participants.begin(), _in.participants.end(),
                       [&](const RoomParticipant& p) { return voiceMemberFacts(_in, p).hasCamera; });
}

QList<VoiceMemberItem*> VoiceChannelContent::items() const {
    QList<VoiceMemberItem*> shown;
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
    if (_menu) {
        for (const RoomParticipant& p : _in.participants)
            if (p.identity == _menuIdentity)
                _menu->setMemberVolume(voiceMemberFacts(_in, p).userVolume);
    }
}

// The wave, bubble and game views are not built yet: those modes show the member list.
void VoiceChannelContent::rebuildBody() {
    const bool tiles = !showShares() && anyCamera();
    QSet<QString> present;
    for (const RoomParticipant& p : _in.participants)
        present.insert(p.identity);
    for (QHash<QString, VoiceMemberItem*>* items : {&_rows, &_tiles})
        for (auto it = items->begin(); it != items->end();) {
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
        VoiceMemberItem*& item = items[p.identity];
        if (!item) {
            item = new VoiceMemberItem(tiles ? VoiceMemberItem::Shape::tile : VoiceMemberItem::Shape::row,
                                       tiles ? _grid : _list);
            connect(item, &VoiceMemberItem::menuRequested, this, &VoiceChannelContent::openMemberMenu);
        }
        item->setFacts(voiceMemberFacts(_in, p), _narrow);
        if (!tiles) {
            _listLayout->removeWidget(item);
            _listLayout->insertWidget(index, item);
        }
        item->show();
        ++index;
    }
    // Only one of the two shapes lives at a time.
    for (VoiceMemberItem* item : std::as_const(tiles ? _rows : _tiles))
        delete item;
    (tiles ? _rows : _tiles).clear();
    _grid->setVisible(tiles);
    _body->findChild<QScrollArea*>(QStringLiteral("voice_member_list"))->setVisible(!tiles);
    layoutTiles();
}

// The grid gets its size only once shown, after the tiles were made.
bool VoiceChannelContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _grid && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void VoiceChannelContent::layoutTiles() {
    if (_tiles.isEmpty())
        return;
    const int n = int(_in.participants.size());
    const int columns = voiceTileColumns(n);
    const int rows = (n + columns - 1) / columns;
    const double w = double(_grid->width()) / columns;
    const double h = double(_grid->height()) / rows;
    int index = 0;
    for (const RoomParticipant& p : _in.participants) {
        if (VoiceMemberItem* tile = _tiles.value(p.identity)) {
            const int c = index % columns;
            const int r = index / columns;
            tile->setGeometry(
                QRect(QPoint(int(c * w), int(r * h)), QPoint(int((c + 1) * w) - 1, int((r + 1) * h) - 1)));
        }
        ++index;
    }
}

bool VoiceChannelContent::showShares() {
    QList<ScreenShareTileInput> shares;
    for (const RoomParticipant& p : _in.participants) {
        const RoomTrackPublication* share = p.track(RoomTrackSource::screenShare);
        if (!share)
            continue;
        const VoiceMemberFacts facts = voiceMemberFacts(_in, p);
        ScreenShareTileInput tile{p.identity, facts.name, share->sid, nullptr};
        if (_in.shareStream)
            tile.stream = _in.shareStream(p.identity, share->sid);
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
    layout->setStretch(1, any ? (_narrow ? 2 : 0) : 1);
    if (any && !_narrow) {
        _members->setFixedWidth(260);
    } else {
        _members->setMinimumWidth(0);
        _members->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    return any;
}

VoiceMemberMenu* VoiceChannelContent::openMenu() const {
    return _menu;
}

void VoiceChannelContent::openMemberMenu(const QString& identity) {
    const auto it = std::find_if(_in.participants.begin(), _in.participants.end(),
                                 [&](const RoomParticipant& p) { return p.identity == identity; });
    if (it == _in.participants.end())
        return;
    const RoomParticipant participant = *it;
    const VoiceMemberFacts facts = voiceMemberFacts(_in, participant);
    std::optional<QString> mapped;
    if (_in.identityToUserId && _in.identityToUserId->contains(identity))
        mapped = _in.identityToUserId->value(identity);
    const std::optional<QString> userId = voiceMenuUserId(mapped, identity);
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
    if (_menu)
        _menu->close();
    _menuIdentity = identity;
    _menu = VoiceMemberMenu::open(this, std::move(menu));
}

} // namespace belmiq
