/*
 * Sorts dropped items into media and document kinds for a composer. Each test asks the reported
 * MIME type first and then the name's extension, so an item passes when either one fits. The kinds
 * are tested apart, and one item may pass several of them.
 */
#include "core/utils/platform/drop_items.h"

#include "core/utils/text/file_format.h"

namespace belmiq {

namespace {

// An item without a reported type fails both lists. The comparison is case-sensitive: "IMAGE/png"
// does not start with "image/", so such an item is left to its extension.
bool mimeIs(const DropItem& item, std::initializer_list<const char*> prefixes, std::initializer_list<const char*> exact) {
    if (!item.mimeType)
        return false;
    for (const char* prefix : prefixes)
        if (item.mimeType->startsWith(QLatin1String(prefix)))
            return true;
    for (const char* type : exact)
        if (*item.mimeType == QLatin1String(type))
            return true;
    return false;
}

bool isDocumentMime(const DropItem& item) {
    return mimeIs(item, {"text/"}, {"application/json", "application/pdf"});
}

} // namespace

QString dropItemExt(const DropItem& item) {
    const QString name = item.name.toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Photo.JPG" gives "jpg"; "notes." ends in its dot and gives an empty text, like a name
    // without one.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool isAllowedDropItem(const DropItem& item) {
    if (mimeIs(item, {"image/", "video/", "audio/"}, {}) || isDocumentMime(item))
        return true;
    const QString ext = dropItemExt(item);
    return imageExtensions().contains(ext) || videoExtensions().contains(ext) || audioExtensions().contains(ext) ||
           documentExtensions().contains(ext);
}

bool isFileDropItem(const DropItem& item) {
    return isDocumentMime(item) || documentExtensions().contains(dropItemExt(item));
}

bool isAudioDropItem(const DropItem& item) {
    return mimeIs(item, {"audio/"}, {}) || audioExtensions().contains(dropItemExt(item));
}

bool isVideoDropItem(const DropItem& item) {
    return mimeIs(item, {"video/"}, {}) || videoExtensions().contains(dropItemExt(item));
}

} // namespace belmiq
