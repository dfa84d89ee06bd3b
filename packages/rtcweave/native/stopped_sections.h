#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace rtcweave::native {

// The description with each media section's direction ("sendonly"...) replaced by what
// `direction` gives for the section's mid and direction.
QString
sdpWithDirections(const QString& sdp,
                  const std::function<QString(const QString& mid, const QString& direction)>& direction);

// webrtcbin 1.22 lets a negotiated section go inactive but never back ("transceiver direction
// changes are not implemented"), yet a media server marks a section inactive when the track in
// it is removed, and later gives the section to another track: the answer to that offer was
// refused. Inside webrtcbin such a section goes on receiving (nothing arrives in it); the other
// side reads the inactive answer its offer asks for. An offer that sends in the section again
// changes nothing for webrtcbin.
class StoppedRemoteSections {
public:
    // The remote offer as webrtcbin takes it: a section stopped since it sent still sends.
    QString offerForEngine(const QString& offer);
    // The answer webrtcbin made, as the other side reads it: the stopped sections inactive.
    QString answerForRemote(const QString& answer);
    // The local answer as webrtcbin takes it: the stopped sections as webrtcbin answered them.
    QString answerForEngine(const QString& answer) const;

private:
    // The direction each section last sent with in a remote offer, by mid.
    QHash<QString, QString> _sentDirection;
    // The direction webrtcbin answered each stopped section with, by mid.
    QHash<QString, QString> _stopped;
};

} // namespace rtcweave::native
