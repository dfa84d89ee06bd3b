/*
 * Keeps the staff answer for whoever is signed in now. The first use and every change of the
 * sign-in state run refresh(), which falls back to false and asks anew; the generation number lets
 * only the latest question set its answer.
 */
#include "features/staff/providers/staff_access.h"

#include "core/api/token_manager.h"
#include "core/services/account_preferences_services.h"
#include "core/utils/spawn.h"

namespace belmiq {

StaffAccess& StaffAccess::instance() {
    static StaffAccess* access = new StaffAccess;
    return *access;
}

StaffAccess::StaffAccess() {
    connect(&TokenManager::instance(), &TokenManager::authStateChanged, this, &StaffAccess::refresh);
    refresh();
}

void StaffAccess::refresh() {
    // Another account may be signed in now: its answer is awaited as not staff.
    set(false);
    // Raised before the sign-in check, so that signing out also voids an answer still under way.
    const int generation = ++_generation;
    if (!TokenManager::instance().hasAccessToken())
        return;
    spawn(ask(generation), this, QStringLiteral("asking whether the user is staff"));
}

QCoro::Task<> StaffAccess::ask(int generation) {
    auto asking = StaffService::amIStaff();
    const std::optional<bool> answer = co_await asking;
    if (generation == _generation)
        set(answer.value_or(false));
}

void StaffAccess::set(bool staff) {
    if (staff == _staff)
        return;
    _staff = staff;
    emit changed(_staff);
}

} // namespace belmiq
