#include "core/services/send_result.h"

#include "core/api/api_exception.h"

namespace belmiq {

SendResult sendResultFromApiException(const ApiException& error) {
    const QString timedOut = QStringLiteral("timed_out");
    if (error.status == 403 && (error.code == timedOut || error.error == timedOut)) {
        if (std::optional<MemberTimeout> timeout = MemberTimeout::tryParse(error.body))
            return SendTimedOut{*timeout};
    }
    return SendFailed{error.error};
}

} // namespace belmiq
