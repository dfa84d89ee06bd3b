#pragma once

#include <QString>
#include <QStringList>

namespace rtcweave {

// The media track ids whose audio sections are offered as stereo Opus (insertion-ordered,
// never holding the empty text). Its users add and remove ids directly.
class OpusStereoTrackIds {
public:
    static OpusStereoTrackIds& instance();

    void add(const QString& trackId);
    void remove(const QString& trackId);
    void clear() { _ids.clear(); }
    const QStringList& ids() const { return _ids; }

private:
    QStringList _ids;
};

// Adds stereo=1;sprop-stereo=1 to the Opus payload types of the audio sections that carry one
// of the tracks; everything else in the text stays byte for byte.
QString sdpWithStereoOpus(const QString& sdp, const QStringList& trackIds);

} // namespace rtcweave
