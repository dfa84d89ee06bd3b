#pragma once

#include "core/models/rivovur_server_info.h"

#include <QWidget>

namespace belmiq {

// The inline home of the self-hosted flow (the connect panel of the core sign-in card). The
// flow's screens below it switch its steps instead of pushing pages.
class RivovurFlowHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The nearest host that holds `widget`; null when there is none (inside the dialog).
    static RivovurFlowHost* maybeOf(const QWidget* widget);

    // The host is past its first step.
    virtual bool canGoBack() const = 0;
    virtual void onBack() = 0;
    virtual void onLogin(const RivovurServerInfo& info, const QString& inviteCode) = 0;
    virtual void onRegister(const RivovurServerInfo& info, const QString& inviteCode) = 0;

signals:
    void canGoBackChanged(bool canGoBack);
};

} // namespace belmiq
