#pragma once

#include "core/utils/json.h"
#include "core/utils/platform/link_recognisers.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

class ServerService;

// The card of an invitation in a message: the server's icon, name and member count with a Join
// button ("invite_join"), for a join link or a server's own subdomain address. The server is
// looked up only when the host allows it (never in encrypted conversations); without a look-up
// the card shows the link's slug and "invite_preview_unresolved". A subdomain link that does not
// resolve shows nothing. A join link of a supercharged server is followed by `fallback`'s view.
// Named "invite_preview".
class InvitePreviewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;

    using Fallback = std::function<QWidget*(const QString& link, QWidget* parent)>;

    InvitePreviewWidget(QString link, bool allowLookUp, ServerService& servers, Fallback fallback = {},
                        std::function<void(const Json& preview)> onLoaded = {}, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    const std::optional<Json>& preview() const { return _preview; }
    // The slug shown and joined with.
    QString slug() const;

signals:
    void contentChanged();

private:
    QCoro::Task<> lookUp();
    void rebuild();
    QWidget* buildCard();

    QString _link;
    ServerService& _servers;
    Fallback _fallback;
    std::function<void(const Json&)> _onLoaded;
    std::optional<SubdomainLink> _subdomain;
    bool _lookUp;
    std::optional<Json> _preview;
    bool _loading = false;
    bool _failed = false;
    std::optional<QString> _resolvedSlug;
    QVBoxLayout* _column;
    QList<QWidget*> _shown;
    bool _hiddenEmpty = false;
};

} // namespace belmiq
