#pragma once

#include <QWidget>

namespace belmiq {

// The application-update banner above the pages; hidden while no update is known.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);
};

} // namespace belmiq
