#pragma once

#include "shared/widgets/child_host.h"

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace belmiq {

class EmailVerification;

// The strip that asks the user to confirm the address: resend with its cooldown, the inbox
// shortcut of the large webmail providers, and a close button. Takes no space while no
// address waits or the user closed it.
class VerifyEmailBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOneRowMinWidth = 600;

    explicit VerifyEmailBanner(EmailVerification& verification, QWidget* parent = nullptr);

    bool isOneRow() const { return _oneRow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void restartTicker();
    void placeControls(bool oneRow);
    void sendAgain();

    EmailVerification& _verification;
    QGridLayout* _grid;
    QLabel* _icon;
    QLabel* _title;
    QLabel* _detail;
    QWidget* _buttons;
    QPushButton* _inbox;
    QPushButton* _resend;
    QToolButton* _close;
    int _ticker = 0;
    bool _sent = false;
    bool _failed = false;
    bool _oneRow = true;
    bool _shownOnce = false;
};

// The application's content with the verification strip above it.
class VerifyEmailBannerHost : public ChildHost {
    Q_OBJECT
public:
    VerifyEmailBannerHost(EmailVerification& verification, QWidget* child, QWidget* parent = nullptr);
};

} // namespace belmiq
