#include "tests/core/livekit/e2e_driver/voice_screen_reader.h"

#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "tests/core/livekit/e2e_driver/played_sound.h"
#include "tests/support/painted_text.h"

namespace belmiq::testing {

namespace {

template <typename T> T* firstShown(QWidget& parent, const QString& name) {
    for (T* child : parent.findChildren<T*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

// The people under each voice channel's row that the column shows, with what their rows read.
Json columnMembers(ChannelRowsView& rows) {
    const QList<PaintedText> texts = paintedTexts(*rows.viewport());
    Json members = Json::object();
    for (const ChannelListRow& row : rows.rowsModel().rows()) {
        const QStringList parts = row.key.split(u':');
        const QRect box = rows.rowRect(row.key);
        if (parts.size() != 3 || parts[0] != u"member" || !box.intersects(rows.viewport()->rect()))
            continue;
        const Json read = textsWithin(texts, box);
        if (!read.empty())
            members[parts[1].toStdString()].push_back({{"user", parts[2]}, {"texts", read}});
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

Json roomMembers(QWidget& room) {
    Json identities = Json::array();
    for (const QWidget* shown : room.findChildren<QWidget*>())
        for (const QLatin1StringView prefix :
             {QLatin1StringView("voice_member:"), QLatin1StringView("voice_tile:"),
              QLatin1StringView("bubble_")})
            if (shown->isVisible() && shown->objectName().startsWith(prefix)) {
                const Json identity = shown->objectName().mid(prefix.size());
                if (std::find(identities.begin(), identities.end(), identity) == identities.end())
                    identities.push_back(identity);
            }
    return identities;
}

} // namespace

Json readVoiceScreen(QWidget& window, const PlayedSound& played) {
    auto* rows = firstShown<ChannelRowsView>(window, QStringLiteral("channel_list_rows"));
    QWidget* panel = firstShown<QWidget>(window, QStringLiteral("voice_control_panel"));
    QWidget* room = firstShown<QWidget>(window, QStringLiteral("voice_room"));
    return {{"members", rows ? columnMembers(*rows) : Json::object()},
            {"panel", panel ? panelState(*panel) : Json()},
            {"room", room ? roomMembers(*room) : Json::array()},
            {"hears", played.loud()},
            {"heard_hz", played.pitchHz()},
            {"first_heard_ms", played.firstHeardMs()},
            {"loud_since_ms", played.loudSinceMs()}};
}

} // namespace belmiq::testing
