#include "features/auth/services/email_verification.h"

namespace belmiq {

EmailVerification& EmailVerification::instance() {
    static EmailVerification verification;
    return verification;
}

void EmailVerification::start() {
    _started = true;
}

VerifyEmailBannerHost::VerifyEmailBannerHost(EmailVerification&, QWidget* child, QWidget* parent)
    : ChildHost(child, parent) {}

} // namespace belmiq
