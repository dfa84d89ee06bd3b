/*
 * Builds a black full-window view of one share, with the picture at the back and a title pill, two
 * buttons, a quality badge and a "nothing shared" notice over it. With a room, a watcher samples
 * the picture's size through a callback into the current renderer. Its statusChanged refreshes the
 * badge, and its trackChanged swaps the renderer or brings up the notice. No layout manages the
 * picture or the overlays, so resizeEvent and placeChrome set their places by hand. Without a room
 * there is neither watcher nor logs, and the volume button stays hidden.
 */
#include "features/voice/widgets/share/screen_share_fullscreen.h"

#include "core/l10n/translations.h"
#include "core/utils/breakpoints.h"
#include "features/voice/services/share/screen_share_session.h"
#include "features/voice/services/share/screen_share_watch_logs.h"
#include "features/voice/services/share/screen_share_watcher.h"
#include "features/voice/widgets/share/screen_share_quality_badge.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "features/voice/widgets/voice_action_row.h"
#include "rtcweave/rtc_video_renderer.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/media_glyphs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

// The renderer is made before the other children, and Qt stacks later siblings on top, so the
// overlays cover the picture. The title label takes the pill as its parent, so the pill must stay
// declared before it. A null room leaves the renderer with an empty size report.
ScreenShareFullscreen::ScreenShareFullscreen(RoomClient* room, const QString& identity,
                                             const QString& trackSid, const QString& title,
                                             std::shared_ptr<rtcweave::MediaStreamNative> stream,
                                             Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _room(room)
    , _identity(identity)
    , _renderer(new ScreenShareRenderer(std::move(stream),
                                        room ? room->shownSizeReport(trackSid) : VideoShownReport(), this))
    , _noShare(new QWidget(this))
    , _badge(new ScreenShareQualityBadge(this))
    , _titlePill(new QWidget(this))
    , _title(new QLabel(title, _titlePill)) {
    setObjectName(QStringLiteral("screen_share_fullscreen"));
    // A QWidget subclass does not paint its style sheet background without this attribute. The
    // rule below names the object, so the black does not spread to the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#screen_share_fullscreen { background: black; }"));
    _noShare->setObjectName(QStringLiteral("screen_share_no_longer_sharing"));
    auto* noShareIcon = new QLabel(_noShare);
    const QColor grey(0x9e, 0x9e, 0x9e);
    noShareIcon->setPixmap(paintedIcon(64, [grey](QPainter& painter, const QRectF& box) {
                               paintVoiceGlyph(painter, VoiceGlyph::share, box, grey);
                           }).pixmap(64, 64));
    auto* noShareText = new QLabel(l10n::tr(QStringLiteral("no_longer_sharing")), _noShare);
    noShareText->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(grey.name()));
    auto* noShareColumn = new QVBoxLayout(_noShare);
    noShareColumn->setSpacing(12);
    noShareColumn->addWidget(noShareIcon, 0, Qt::AlignHCenter);
    noShareColumn->addWidget(noShareText, 0, Qt::AlignHCenter);
    // Starts hidden even when no stream was given; from here on only showTrack turns it on or off.
    _noShare->hide();
    // Whose share it is: the share icon and the sharer's name in a dark pill.
    _titlePill->setObjectName(QStringLiteral("screen_share_fullscreen_title_pill"));
    _titlePill->setAttribute(Qt::WA_StyledBackground);
    _titlePill->setStyleSheet(QStringLiteral(
        "#screen_share_fullscreen_title_pill { background: rgba(0,0,0,150); border-radius: 12px; }"));
    auto* shareIcon = new QLabel(_titlePill);
    shareIcon->setObjectName(QStringLiteral("screen_share_fullscreen_title_icon"));
    shareIcon->setPixmap(paintedIcon(16, [](QPainter& painter, const QRectF& box) {
                             paintVoiceGlyph(painter, VoiceGlyph::share, box, shareBlue());
                         }).pixmap(16, 16));
    _title->setObjectName(QStringLiteral("screen_share_fullscreen_title"));
    _title->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: 600;"));
    auto* titleRow = new QHBoxLayout(_titlePill);
    titleRow->setContentsMargins(10, 6, 12, 6);
    titleRow->setSpacing(6);
    titleRow->addWidget(shareIcon);
    titleRow->addWidget(_title);
    const auto glyph = [](MediaGlyph shown) {
        return paintedIcon(20, [shown](QPainter& painter, const QRectF& box) {
            paintMediaGlyph(painter, shown, box, Qt::white);
        });
    };
    auto* close = new QPushButton(this);
    close->setIcon(glyph(MediaGlyph::close));
    close->setIconSize(QSize(20, 20));
    close->setObjectName(QStringLiteral("screen_share_fullscreen_close"));
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    // The button has an icon and no text, so a screen reader needs the tooltip's words as its
    // name.
    close->setAccessibleName(close->toolTip());
    close->setFixedSize(36, 36);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgba(0,0,0,150); border: none; "
                       "border-radius: 8px; font-size: 16px; }"));
    // In a viewer made by open() closing also deletes it; one constructed directly is only hidden.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The loudness of the share's sound, for other members' shares.
    auto* volume = new QPushButton(this);
    volume->setIcon(glyph(MediaGlyph::volume));
    volume->setIconSize(QSize(20, 20));
    volume->setObjectName(QStringLiteral("screen_share_fullscreen_volume"));
    volume->setToolTip(l10n::tr(QStringLiteral("screen_share_volume")));
    volume->setAccessibleName(volume->toolTip());
    volume->setFixedSize(36, 36);
    volume->setCursor(Qt::PointingHandCursor);
    // Copies the close button's look, so that style sheet has to be set first.
    volume->setStyleSheet(close->styleSheet());
    volume->setVisible(room != nullptr);
    // onVolume is looked up at the click, so the opener can set it after construction.
    connect(volume, &QPushButton::clicked, this, [this] {
        if (onVolume)
            onVolume(this);
    });
    // Measuring and reporting is for other members' shares; one's own arrives from the capture.
    if (room) {
        // A share opened before its media arrived is followed from nothing: the first sample
        // that finds the media shows it.
        _watcher = new ScreenShareWatcher(
            room, identity, _renderer->stream() ? std::optional(trackSid) : std::nullopt,
            [this]() -> std::optional<QSize> {
                // Goes through _renderer at each call instead of keeping a pointer, because
                // showTrack deletes the renderer and puts a new one in its place.
                const rtcweave::RTCVideoRenderer* picture = _renderer->renderer();
                // No renderer, or a width below 1, counts as no picture size yet, not as a size of
                // zero.
                if (!picture || picture->value().width < 1)
                    return std::nullopt;
                return QSize(int(picture->value().width), int(picture->value().height));
            },
            clock, this);
        connect(_watcher, &ScreenShareWatcher::statusChanged, this, &ScreenShareFullscreen::showStatus);
        connect(_watcher, &ScreenShareWatcher::trackChanged, this, &ScreenShareFullscreen::showTrack);
        _watchLogs = new ScreenShareWatchLogs(room, clock, this);
    }
}

ScreenShareFullscreen::~ScreenShareFullscreen() = default;

ScreenShareFullscreen* ScreenShareFullscreen::open(RoomClient* room, const QString& identity,
                                                   const QString& trackSid, const QString& title,
                                                   std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    auto* viewer = new ScreenShareFullscreen(room, identity, trackSid, title, std::move(stream));
    // The viewer has no parent and deletes itself on closing, so a caller that keeps the returned
    // pointer needs a QPointer or must drop it by then.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(title);
    viewer->showFullScreen();
    return viewer;
}

// isVisible() is also false while the viewer itself is not shown, so the text is empty then even
// if a status is set. Otherwise it is the badge's first line, which setStatus keeps as the
// tooltip.
QString ScreenShareFullscreen::badgeText() const {
    return _badge->isVisible() ? _badge->toolTip() : QString();
}

void ScreenShareFullscreen::showStatus() {
    _badge->setStatus(_watcher->status());
    placeChrome();
}

// Without a track the old renderer is only hidden, and the notice takes its place. With a track
// the renderer is replaced, since its stream and size report are given at construction.
void ScreenShareFullscreen::showTrack() {
    const std::optional<QString>& sid = _watcher->trackSid();
    _noShare->setVisible(!sid);
    _renderer->setVisible(sid.has_value());
    // _room turns null by itself once the client is destroyed; the last picture is then kept, as
    // no new stream can be asked for.
    if (!sid || !_room)
        return;
    delete _renderer;
    _renderer = new ScreenShareRenderer(ScreenShareSession::shareStream(*_room, _identity, *sid, nullptr),
                                        _room->shownSizeReport(*sid), this);
    // A child made after the window is shown starts hidden, without a useful geometry and on top
    // of its siblings. It therefore has to be sized, lowered behind the overlays and shown
    // explicitly.
    _renderer->setGeometry(rect());
    _renderer->lower();
    _renderer->show();
}

// Only onVolume is asked here, not the room, so a viewer whose volume button is hidden still
// answers a right click if onVolume is set.
void ScreenShareFullscreen::mousePressEvent(QMouseEvent* event) {
    const bool asksVolume =
        event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && isNarrowScreen(this));
    if (asksVolume && onVolume) {
        onVolume(this);
        return;
    }
    QWidget::mousePressEvent(event);
}

void ScreenShareFullscreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // With delete-on-close Qt defers the deletion to the event loop, so returning from this
        // handler is still valid.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The constructor places nothing; the resize event that Qt delivers at the first show does it.
void ScreenShareFullscreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _renderer->setGeometry(rect());
    placeChrome();
}

void ScreenShareFullscreen::placeChrome() {
    // The buttons are not kept as members but found by object name, so a renamed one would
    // silently stay unplaced. In a window 1000 wide, close stands at x = 948 and volume at 904, 8
    // apart; 36 is their fixed size.
    if (auto* close = findChild<QPushButton*>(QStringLiteral("screen_share_fullscreen_close")))
        close->move(width() - 16 - 36, 8);
    if (auto* volume = findChild<QPushButton*>(QStringLiteral("screen_share_fullscreen_volume")))
        volume->move(width() - 16 - 36 - 8 - 36, 8);
    // Sized before it is moved, because its y depends on its height: a pill 30 high in a window
    // 720 high goes to y = 682.
    _titlePill->adjustSize();
    _titlePill->move(16, height() - 8 - _titlePill->height());
    _badge->move(16, 8);
    // Done while the notice is hidden too, so it is already centred when showTrack shows it.
    _noShare->adjustSize();
    _noShare->move((width() - _noShare->width()) / 2, (height() - _noShare->height()) / 2);
}

} // namespace belmiq
