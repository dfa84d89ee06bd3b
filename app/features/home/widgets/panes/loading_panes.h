#pragma once

#include "shared/widgets/empty_state.h"

#include <QWidget>

namespace belmiq {

// The centre's loading texts sit closer to their ring than the kit's.
inline constexpr int kCentreLoadingGap = 12;

// The kit's loading overlay over the translation of `textKey`, which follows the language;
// named after what it waits for.
LoadingOverlay* translatedLoadingOverlay(const QString& objectName, const QString& textKey,
                                         int gap = LoadingOverlay::kGap);

// The outline of a conversation, shown while the last server is being restored. Still.
class RestoringSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit RestoringSkeleton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
