#pragma once

#include <QWidget>

namespace belmiq {

// The place of the application-update banner above the pages. Always hidden: nothing checks for
// updates yet.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);
};

} // namespace belmiq
