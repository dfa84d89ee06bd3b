/*
 * Carries data between GStreamer's C types and Qt's. Work that starts on a GStreamer thread is
 * queued to the Qt thread by postToQt(), and emitWithPromise() builds on it: it emits a signal,
 * and promiseChanged() turns the promise's outcome into an owned copy or an error text and queues
 * the callback. Other helpers turn enums, caps events and structures into strings, sizes and maps.
 * Session descriptions are built and read through a private mirror of webrtcbin's record, with its
 * type looked up by name at run time.
 */
#include "rtcweave/native/gst_glue.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace rtcweave::native {

namespace {

// The layout of webrtcbin's description record: its type and its SDP message.
struct DescriptionFields {
    // These two must keep webrtcbin's order and sizes, since its records are cast to this struct
    // and boxed copies are made from it.
    int type;
    GstSDPMessage* sdp;
};

struct PromiseTarget {
    QPointer<QObject> context;
    std::function<void(GstStructure*, QString)> onReply;
};

// Runs on whichever thread settles the promise. A reply with an "error" field gives a null
// structure and that error's message; one without it is copied, as the promise owns the original;
// a promise that ends without a reply gives a fixed text.
void promiseChanged(GstPromise* promise, gpointer data) {
    auto* target = static_cast<PromiseTarget*>(data);
    GstStructure* copy = nullptr;
    QString error;
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        const GstStructure* reply = gst_promise_get_reply(promise);
        if (reply) {
            GError* gerror = nullptr;
            if (gst_structure_has_field(reply, "error") &&
                gst_structure_get(reply, "error", G_TYPE_ERROR, &gerror, nullptr) && gerror) {
                error = QString::fromUtf8(gerror->message);
                g_error_free(gerror);
            } else {
                copy = gst_structure_copy(reply);
            }
        }
    } else {
        error = QStringLiteral("the engine dropped the request");
    }
    // Owned by the posted work, so it is freed even when the work never runs.
    const std::shared_ptr<GstStructure> owned(copy, [](GstStructure* s) {
        if (s)
            gst_structure_free(s);
    });
    // Moved out before queueing, because deleteTarget() frees the target with the promise, which
    // can happen before the queued work runs.
    auto onReply = std::move(target->onReply);
    postToQt(target->context.data(), [onReply = std::move(onReply), owned, error] { onReply(owned.get(), error); });
}

void deleteTarget(gpointer data) {
    delete static_cast<PromiseTarget*>(data);
}

QVariant valueToVariant(const GValue* value) {
    const GType type = G_VALUE_TYPE(value);
    if (type == G_TYPE_STRING)
        return QString::fromUtf8(g_value_get_string(value));
    if (type == G_TYPE_BOOLEAN)
        return bool(g_value_get_boolean(value));
    if (type == G_TYPE_INT)
        return qint64(g_value_get_int(value));
    if (type == G_TYPE_UINT)
        return qint64(g_value_get_uint(value));
    if (type == G_TYPE_INT64)
        return qint64(g_value_get_int64(value));
    if (type == G_TYPE_UINT64)
        return qint64(g_value_get_uint64(value));
    if (type == G_TYPE_DOUBLE)
        return g_value_get_double(value);
    if (type == G_TYPE_FLOAT)
        return double(g_value_get_float(value));
    if (G_TYPE_IS_ENUM(type))
        return enumValueNick(type, g_value_get_enum(value));
    if (type == GST_TYPE_STRUCTURE)
        return structureToMap(gst_value_get_structure(value));
    // A type not handled above yields an invalid QVariant, which structureToMap() leaves out of
    // its map.
    return {};
}

} // namespace

void postToQt(QObject* context, std::function<void()> work) {
    if (!context)
        return;
    // The queued connection also defers work posted from the Qt thread itself, so the caller
    // finishes before that work runs.
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void emitWithPromise(GstElement* element, const char* signal, gpointer argument, QObject* context,
                     std::function<void(GstStructure*, QString)> onReply) {
    auto* target = new PromiseTarget{context, std::move(onReply)};
    GstPromise* promise = gst_promise_new_with_change_func(promiseChanged, target, deleteTarget);
    g_signal_emit_by_name(element, signal, argument, promise);
    // Drops this function's own reference; the one the element took keeps the promise until it is
    // answered.
    gst_promise_unref(promise);
}

QString enumValueNick(GType type, int value) {
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
    const GEnumValue* found = klass ? g_enum_get_value(klass, value) : nullptr;
    // A value the enum does not list comes back as its number in text, so an unlisted 7 gives "7".
    QString nick = found ? QString::fromUtf8(found->value_nick) : QString::number(value);
    if (klass)
        g_type_class_unref(klass);
    return nick;
}

int enumValueFromNick(const char* typeName, const char* nick) {
    const GType type = g_type_from_name(typeName);
    // GLib finds a type by name only once it has been registered, so -1 can mean a type not
    // registered yet as well as an unknown nick.
    if (!type)
        return -1;
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
    const GEnumValue* found = g_enum_get_value_by_nick(klass, nick);
    const int value = found ? found->value : -1;
    g_type_class_unref(klass);
    return value;
}

QString enumPropertyNick(GObject* object, const char* property) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), property);
    if (!spec)
        return {};
    GValue value = G_VALUE_INIT;
    g_value_init(&value, spec->value_type);
    g_object_get_property(object, property, &value);
    const QString nick = G_TYPE_IS_ENUM(spec->value_type) ? enumValueNick(spec->value_type, g_value_get_enum(&value))
                                                          : QString();
    g_value_unset(&value);
    return nick;
}

std::optional<QSize> capsEventPictureSize(GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return std::nullopt;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0, height = 0;
    if (!structure || !gst_structure_get_int(structure, "width", &width) ||
        !gst_structure_get_int(structure, "height", &height) || width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

QString camelCase(const char* dashed) {
    QString out;
    bool upper = false;
    for (const char* c = dashed; *c; ++c) {
        if (*c == '-') {
            upper = true;
            continue;
        }
        // The dash is swallowed and marks just the next character: in "ssrc-id" the i is raised,
        // which gives "ssrcId".
        out.append(upper ? QChar(*c).toUpper() : QChar(*c));
        upper = false;
    }
    return out;
}

QVariantMap structureToMap(const GstStructure* structure) {
    QVariantMap map;
    const int n = gst_structure_n_fields(structure);
    for (int i = 0; i < n; ++i) {
        const char* name = gst_structure_nth_field_name(structure, i);
        const QVariant value = valueToVariant(gst_structure_get_value(structure, name));
        if (value.isValid())
            map.insert(camelCase(name), value);
    }
    return map;
}

GType sessionDescriptionType() {
    return g_type_from_name("GstWebRTCSessionDescription");
}

namespace {
// webrtcbin's description types in their fixed order (its enum type is registered lazily).
const QStringList& sdpTypes() {
    static const QStringList types{QString(), QStringLiteral("offer"), QStringLiteral("pranswer"),
                                   QStringLiteral("answer"), QStringLiteral("rollback")};
    return types;
}
} // namespace

gpointer newSessionDescription(const QString& type, const QString& sdp) {
    // An empty type would match the unnamed first entry of the list, so it becomes -1 like an
    // unknown one; "answer" gives 3.
    const int typeValue = type.isEmpty() ? -1 : int(sdpTypes().indexOf(type));
    GstSDPMessage* message = nullptr;
    if (typeValue < 0 || sdp.size() > kMaxSdpLength ||
        gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK)
        return nullptr;
    // The length is checked before parsing, but sections can be counted only in the parsed
    // message, which then has to be freed on refusal.
    if (gst_sdp_message_medias_len(message) > kMaxMediaSections) {
        gst_sdp_message_free(message);
        return nullptr;
    }
    DescriptionFields fields{typeValue, message};
    // The boxed copy duplicates the message as well, so the parsed one is freed here and the
    // caller later frees the copy with freeSessionDescription().
    gpointer description = g_boxed_copy(sessionDescriptionType(), &fields);
    gst_sdp_message_free(message);
    return description;
}

void freeSessionDescription(gpointer description) {
    if (description)
        g_boxed_free(sessionDescriptionType(), description);
}

bool readSessionDescription(gconstpointer description, QString* type, QString* sdp) {
    if (!description)
        return false;
    const auto* fields = static_cast<const DescriptionFields*>(description);
    *type = sdpTypes().value(fields->type);
    gchar* text = gst_sdp_message_as_text(fields->sdp);
    *sdp = QString::fromUtf8(text);
    g_free(text);
    return true;
}

guint mediaSectionCount(gconstpointer description, const char* kind) {
    const GstSDPMessage* message = static_cast<const DescriptionFields*>(description)->sdp;
    guint count = 0;
    for (guint i = 0; i < gst_sdp_message_medias_len(message); ++i)
        if (g_strcmp0(gst_sdp_media_get_media(gst_sdp_message_get_media(message, i)), kind) == 0)
            ++count;
    return count;
}

} // namespace rtcweave::native
