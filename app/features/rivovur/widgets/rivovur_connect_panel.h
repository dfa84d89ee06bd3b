#pragma once

#include "shared/widgets/rivovur_flow_host.h"

#include <QPointer>

#include <optional>

class QVBoxLayout;

namespace belmiq {

class ConnectServerScreen;

// The self-hosted way in, inline in a card of another screen: the connect step, then sign-in
// or registration in place of it. A sign-in replaces the whole navigation with the
// self-hosted home. The embedding screen only adds the panel to its card, which gives the
// padding and the scrolling.
class RivovurConnectPanel : public RivovurFlowHost {
    Q_OBJECT
public:
    enum class Step { address, login, registration };

    explicit RivovurConnectPanel(QWidget* parent = nullptr);

    Step step() const { return _step; }
    ConnectServerScreen* connectScreen() const { return _connect; }
    // The sign-in or registration screen of the current step; null on the connect step.
    QWidget* stepPage() const { return _page; }

    bool canGoBack() const override { return _step != Step::address; }
    void onBack() override;
    void onLogin(const RivovurServerInfo& info, const QString& inviteCode) override;
    void onRegister(const RivovurServerInfo& info, const QString& inviteCode) override;

private:
    void goTo(Step step, std::optional<RivovurServerInfo> info = std::nullopt, QString inviteCode = QString());

    QVBoxLayout* _layout;
    // Kept through the other steps so that a step back finds the address, server and messages
    // as they were left.
    ConnectServerScreen* _connect;
    QPointer<QWidget> _page;
    Step _step = Step::address;
    std::optional<RivovurServerInfo> _info;
    QString _inviteCode;
};

} // namespace belmiq
