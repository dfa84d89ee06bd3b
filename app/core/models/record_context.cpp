/*
 * Keeps one process-wide pointer to the installed context and serves a built-in default while it
 * is null. The pointer is not owned, so an installed context must outlive its use or be replaced
 * first.
 */
#include "core/models/record_context.h"

namespace belmiq {

namespace {

RecordContext* installedContext = nullptr;

} // namespace

RecordContext& RecordContext::instance() {
    static RecordContext fallback;
    return installedContext ? *installedContext : fallback;
}

void RecordContext::setInstance(RecordContext* context) {
    installedContext = context;
}

QString RecordContext::resolveAttachmentUrl(const QString& pathOrUrl) const {
    const QString text = pathOrUrl.trimmed();
    const QString base = communityBaseUrl();
    // Without a base URL even a relative path comes back merely trimmed.
    if (text.startsWith(u"http://") || text.startsWith(u"https://") || base.isEmpty())
        return text;
    return text.startsWith(u'/') ? base + text : base + u'/' + text;
}

QCoro::Task<> RecordContext::sendUserStatus(QString) {
    co_return;
}

} // namespace belmiq
