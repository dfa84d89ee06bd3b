#include "features/servers/screens/join_preview_screen.h"

#include "shared/widgets/child_host.h"

#include <QVBoxLayout>

namespace belmiq {

JoinPreviewScreen::JoinPreviewScreen(const QString& slug, std::optional<QString> inviteCode,
                                     std::optional<QString> channelId, QWidget* parent)
    : QWidget(parent)
    , _slug(slug)
    , _inviteCode(std::move(inviteCode))
    , _channelId(std::move(channelId)) {
    setObjectName(QStringLiteral("join_preview_screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePlaceholderPage(QStringLiteral("join_preview_page"), slug));
}

} // namespace belmiq
