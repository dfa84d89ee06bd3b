#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace rtcweave {

// Media track ids whose audio sections an offer edit changes (insertion-ordered, never holding
// the empty text). Its users add and remove ids directly.
class MarkedTrackIds {
public:
    void add(const QString& trackId);
    void remove(const QString& trackId);
    void clear() { _ids.clear(); }
    const QStringList& ids() const { return _ids; }

private:
    QStringList _ids;
};

// "a=rtpmap:<pt> opus/48000..." in any letter case gives <pt>.
std::optional<QString> opusPayloadType(const QString& line);

// Edits the lines [begin, end) of one audio section in place; returns how many lines it inserted.
using AudioSectionEdit = std::function<qsizetype(QStringList& lines, qsizetype begin, qsizetype end)>;

// Runs `edit` on every audio section whose a=msid or a=ssrc msid line names one of `trackIds`;
// lines come back joined with the text's own separator (CRLF when it has one).
QString editMarkedAudioSections(const QString& sdp, const QStringList& trackIds, const AudioSectionEdit& edit);

} // namespace rtcweave
