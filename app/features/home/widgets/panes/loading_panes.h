#pragma once

#include "core/models/server.h"
#include "shared/widgets/empty_state.h"

#include <QWidget>

namespace belmiq {

// The centre's loading texts sit closer to their ring than the kit's.
inline constexpr int kCentreLoadingGap = 12;

// The kit's loading overlay over the translation of `textKey`, which follows the language;
// named after what it waits for.
LoadingOverlay* translatedLoadingOverlay(const QString& objectName, const QString& textKey,
                                         int gap = LoadingOverlay::kGap);

// The column of the server being restored while its channels cannot load yet: its header as
// the channel column shows it, over nothing.
QWidget* restoringColumn(const Server& server);

// The outline of a conversation, shown while the last server is being restored. Still.
class RestoringSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit RestoringSkeleton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
