#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

// The encryption dialogs that the direct-message view opens but the encryption screens own.
// Each stays unset until those screens install it at start-up; an unset one is not offered.
struct E2eeDialogSeams {
    // The restore flow for the process's encryption service: true once the identity is back.
    std::function<QCoro::Task<std::optional<bool>>(QWidget* parent)> restore;
    // The key change dialog for a partner: true once their new key was accepted.
    std::function<QCoro::Task<std::optional<bool>>(QWidget* parent, std::optional<QString> name, QString partnerId)>
        keyChange;

    static E2eeDialogSeams& instance() {
        static E2eeDialogSeams seams;
        return seams;
    }
};

} // namespace belmiq
