#pragma once

#include "core/utils/text/forward_share.h"

#include <QObject>

#include <optional>

namespace belmiq {

using PendingShare = ForwardShare;
using SharedAttachment = ForwardedAttachment;

// The one-slot hand-over of content to share: a view puts a share in, the home shell asks
// where it goes, takes it out and opens that conversation with it in the composer.
class PendingShareInbox : public QObject {
    Q_OBJECT
public:
    static PendingShareInbox& instance();
    using QObject::QObject;

    const std::optional<PendingShare>& current() const { return _current; }
    // An empty share is ignored; a second one replaces the first.
    void set(PendingShare share);
    void clear();

signals:
    void changed();

private:
    std::optional<PendingShare> _current;
};

} // namespace belmiq
