#include "tests/core/livekit/e2e_driver/voice_screen_reader.h"

#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "features/voice/widgets/share/screen_share_area.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "features/voice/widgets/share/screen_share_survey_dialog.h"
#include "features/voice/widgets/voice_camera_view.h"
#include "rtcweave/rtc_video_renderer.h"
#include "tests/core/livekit/e2e_driver/played_sound.h"
#include "tests/core/livekit/e2e_driver/played_video.h"
#include "tests/support/painted_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSet>

namespace belmiq::testing {

namespace {

template <typename T> T* firstShown(QWidget& parent, const QString& name) {
    for (T* child : parent.findChildren<T*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

// The people under each voice channel's row that the column shows, with what their rows read,
// the tooltips of their state marks and the hat and weapon their avatars are drawn with.
Json columnMembers(ChannelRowsView& rows) {
    const QList<PaintedText> texts = paintedTexts(*rows.viewport());
    Json members = Json::object();
    for (const ChannelListRow& row : rows.rowsModel().rows()) {
        const QStringList parts = row.key.split(u':');
        const QRect box = rows.rowRect(row.key);
        if (parts.size() != 3 || parts[0] != u"member" || !box.intersects(rows.viewport()->rect()))
            continue;
        const Json read = textsWithin(texts, box);
        Json marks = Json::array();
        for (const ChannelRowDelegate::MemberMark& mark : ChannelRowDelegate::memberMarksOf(row, box))
            marks.push_back(mark.tooltipKey);
        const UserAvatarSpec avatar = ChannelRowDelegate::memberAvatarOf(row);
        if (!read.empty())
            members[parts[1].toStdString()].push_back(
                {{"user", parts[2]},
                 {"texts", read},
                 {"marks", marks},
                 {"hat", avatar.hatId ? Json(*avatar.hatId) : Json()},
                 {"weapon", avatar.weaponId ? Json(*avatar.weaponId) : Json()},
                 {"speaking", rows.speakingLevel(row.key) > 0}});
    }
    return members;
}

Json panelState(QWidget& panel) {
    auto* mic = firstShown<VoiceControlButton>(panel, QStringLiteral("voice_mic_button"));
    if (!mic)
        return nullptr;
    // The room's name is the text painted above the buttons.
    QString channel;
    for (const PaintedText& text : paintedTexts(panel))
        if (text.origin.y() < mic->geometry().top())
            channel += text.text;
    const std::optional<QColor> dot = mic->look().indicator;
    return {{"channel", channel},
            {"mic", mic->accessibleName()},
            {"mic_dot", dot ? dot->name(QColor::HexArgb) : QString()},
            {"camera", firstShown<QWidget>(panel, QStringLiteral("voice_camera_mark")) != nullptr}};
}

// The member a room's row, tile or bubble stands for; none for another widget.
std::optional<QString> memberShownBy(const QWidget& widget) {
    for (const QLatin1StringView prefix :
         {QLatin1StringView("voice_member:"), QLatin1StringView("voice_tile:"), QLatin1StringView("bubble_")})
        if (widget.objectName().startsWith(prefix))
            return widget.objectName().mid(prefix.size());
    return std::nullopt;
}

Json roomMembers(QWidget& room) {
    Json identities = Json::array();
    for (const QWidget* shown : room.findChildren<QWidget*>())
        if (const std::optional<QString> identity = shown->isVisible() ? memberShownBy(*shown) : std::nullopt;
            identity && std::find(identities.begin(), identities.end(), Json(*identity)) == identities.end())
            identities.push_back(*identity);
    return identities;
}

// More than a few colours on a coarse grid of the picture: a test pattern, not a flat fill.
bool variedPicture(QWidget& view) {
    const QImage picture = view.grab().toImage();
    QSet<QRgb> colours;
    for (int y = picture.height() / 12; y < picture.height(); y += std::max(1, picture.height() / 6))
        for (int x = picture.width() / 16; x < picture.width(); x += std::max(1, picture.width() / 8))
            colours.insert(picture.pixel(x, y) & 0xffe0e0e0);
    return colours.size() >= 4;
}

// The members whose camera the room shows: {identity: {"playing": its frames keep coming,
// "varied": the picture drawn is more than a flat colour}}.
Json roomCameras(QWidget& room, const PlayedVideo& video) {
    Json cameras = Json::object();
    for (VoiceCameraView* view : room.findChildren<VoiceCameraView*>()) {
        auto* renderer = view->findChild<rtcweave::RTCVideoRenderer*>();
        if (!view->isVisible() || !renderer || !renderer->textureId())
            continue;
        for (const QWidget* around = view->parentWidget(); around && around != &room;
             around = around->parentWidget())
            if (const std::optional<QString> identity = memberShownBy(*around)) {
                cameras[identity->toStdString()] = {{"playing", video.playing(*renderer->textureId())},
                                                    {"varied", variedPicture(*view)}};
                break;
            }
    }
    return cameras;
}

// What the room's status chip reads ("Connected"); "" while it is not shown.
QString roomStatus(QWidget& room) {
    QWidget* chip = firstShown<QWidget>(room, QStringLiteral("voice_status_chip"));
    const QLabel* text = chip ? chip->findChild<QLabel*>() : nullptr;
    return text ? text->text() : QString();
}

// The entries of the member menu open now (its buttons and its volume slider), by name; null
// while none is open.
Json memberMenu() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == u"voice_member_menu") {
            Json entries = Json::array();
            for (const QWidget* entry : top->findChildren<QWidget*>())
                if (entry->isVisible() && (qobject_cast<const QAbstractButton*>(entry) ||
                                           entry->objectName() == u"voice_member_volume"))
                    entries.push_back(entry->objectName());
            return entries;
        }
    return nullptr;
}

// The members whose share the room offers to watch: {identity: the name of what opens it, a
// share tile (the list) or a watch chip (the other views)}.
Json roomShares(QWidget& room) {
    Json shares = Json::object();
    for (const QWidget* shown : room.findChildren<QWidget*>())
        for (const QLatin1StringView prefix :
             {QLatin1StringView("screen_share_tile:"), QLatin1StringView("voice_watch_chip:")})
            if (shown->isVisible() && shown->objectName().startsWith(prefix))
                shares[shown->objectName().mid(prefix.size()).toStdString()] = shown->objectName();
    return shares;
}

// The picture a renderer draws: {"playing", "width", "height"} of the frames it is given; null
// while it draws none.
Json sharePicture(const ScreenShareRenderer& shown, const PlayedVideo& video) {
    const rtcweave::RTCVideoRenderer* renderer = shown.renderer();
    if (!shown.isVisible() || !renderer || !renderer->textureId())
        return nullptr;
    return {{"playing", video.playing(*renderer->textureId())},
            {"width", int(renderer->value().width)},
            {"height", int(renderer->value().height)}};
}

// The pictures of the shares the room shows in its tiles: {identity: {"shown": the tile's
// picture box {"width", "height"}, "picture": as sharePicture}}.
Json roomSharePictures(QWidget& room, const PlayedVideo& video) {
    Json pictures = Json::object();
    for (ScreenShareTile* tile : room.findChildren<ScreenShareTile*>()) {
        auto* shown = tile->findChild<ScreenShareRenderer*>();
        if (!tile->isVisible() || !shown)
            continue;
        pictures[tile->input().identity.toStdString()] = {
            {"shown", {{"width", shown->width()}, {"height", shown->height()}}},
            {"picture", sharePicture(*shown, video)}};
    }
    return pictures;
}

// The full-screen share viewer open now: the name it is titled with, whether it says the share
// ended, and its picture ({"playing", "width", "height"}, null while none is shown); null while
// no viewer is open.
Json shareViewer(const PlayedVideo& video) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* viewer = qobject_cast<ScreenShareFullscreen*>(top);
        if (!viewer || !viewer->isVisible())
            continue;
        const auto* title = viewer->findChild<QLabel*>(QStringLiteral("screen_share_fullscreen_title"));
        const auto* ended = viewer->findChild<QWidget*>(QStringLiteral("screen_share_no_longer_sharing"));
        Json picture = nullptr;
        for (ScreenShareRenderer* shown : viewer->findChildren<ScreenShareRenderer*>())
            if (Json drawn = sharePicture(*shown, video); !drawn.is_null())
                picture = std::move(drawn);
        return {{"title", title ? title->text() : QString()},
                {"no_longer_sharing", ended && ended->isVisible()},
                {"picture", picture}};
    }
    return nullptr;
}

bool surveyShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<ScreenShareSurveyDialog*>(top) && top->isVisible())
            return true;
    return false;
}

} // namespace

Json readVoiceScreen(QWidget& window, const PlayedSound& played, const PlayedVideo& video) {
    auto* rows = firstShown<ChannelRowsView>(window, QStringLiteral("channel_list_rows"));
    QWidget* panel = firstShown<QWidget>(window, QStringLiteral("voice_control_panel"));
    QWidget* room = firstShown<QWidget>(window, QStringLiteral("voice_room"));
    return {{"members", rows ? columnMembers(*rows) : Json::object()},
            {"panel", panel ? panelState(*panel) : Json()},
            {"room", room ? roomMembers(*room) : Json::array()},
            {"status", room ? roomStatus(*room) : QString()},
            {"cameras", room ? roomCameras(*room, video) : Json::object()},
            {"shares", room ? roomShares(*room) : Json::object()},
            {"share_pictures", room ? roomSharePictures(*room, video) : Json::object()},
            {"member_menu", memberMenu()},
            {"share_viewer", shareViewer(video)},
            {"share_survey", surveyShown()},
            {"hears", played.loud()},
            {"heard_hz", played.pitchHz()},
            {"first_heard_ms", played.firstHeardMs()},
            {"loud_since_ms", played.loudSinceMs()}};
}

} // namespace belmiq::testing
