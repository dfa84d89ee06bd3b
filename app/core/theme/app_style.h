#pragma once

#include <QProxyStyle>

namespace belmiq {

// Fusion, so palettes and style sheets look the same on every desktop, with the
// application's own timing.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace belmiq
