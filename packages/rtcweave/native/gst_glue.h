#pragma once

// GStreamer first: GLib's headers use names that Qt's keywords would replace.
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <optional>

namespace rtcweave::native {

// Runs `work` on the thread of `context` (the Qt thread), dropped when the context is gone.
// Every engine signal from a GStreamer thread passes through here.
void postToQt(QObject* context, std::function<void()> work);

// Emits `signal` (an argument, then a promise) on `element`; the promise's reply (nullptr on
// failure) is handed to `onReply` on the Qt thread. The element holds the promise while it works.
void emitWithPromise(GstElement* element, const char* signal, gpointer argument, QObject* context,
                     std::function<void(GstStructure* reply, QString error)> onReply);

// An enum-typed property read as its nick ("connected", "have-local-offer").
QString enumPropertyNick(GObject* object, const char* property);
QString enumValueNick(GType type, int value);
int enumValueFromNick(const char* typeName, const char* nick);

// The picture size a probed caps event gives raw video; none for another event or caps without
// a size.
std::optional<QSize> capsEventPictureSize(GstPadProbeInfo* info);

// "packets-received" -> "packetsReceived".
QString camelCase(const char* dashed);
// Every field of a structure; nested structures become maps, enum fields their nicks.
QVariantMap structureToMap(const GstStructure* structure);

// A description comes from the other side: webrtcbin works through each media section it
// names, and tens of thousands of them keep its thread busy without end. Larger ones are
// refused; a room's subscriber connection stays far below.
inline constexpr qsizetype kMaxSdpLength = 1024 * 1024;
inline constexpr guint kMaxMediaSections = 256;

// webrtcbin's session descriptions by type name: from SDP text to a new boxed description
// (nullptr when the text does not parse or is beyond the bounds above) and back.
gpointer newSessionDescription(const QString& type, const QString& sdp);
void freeSessionDescription(gpointer description);
bool readSessionDescription(gconstpointer description, QString* type, QString* sdp);
// How many media sections of `kind` ("audio", "video") the description has, from its parsed
// sections: the text may name a kind anywhere, in an attribute's value too.
guint mediaSectionCount(gconstpointer description, const char* kind);
GType sessionDescriptionType();

struct GstObjectDeleter {
    void operator()(gpointer object) const {
        if (object)
            gst_object_unref(object);
    }
};

} // namespace rtcweave::native
