#pragma once

#include "core/models/user.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;

// The signed-in user's own profile: read from the core server, or in self-hosted mode from
// the selected community server, and kept as the cached own profile.
class ProfileService : public QObject {
    Q_OBJECT
public:
    // Over the process's endpoints.
    static ProfileService& instance();
    explicit ProfileService(ApiConfig& endpoints, QObject* parent = nullptr);

    // None on any failure, leaving the cached profile as it was.
    QCoro::Task<std::optional<User>> getMyProfile();
    std::optional<User> cachedProfile() const { return _cached; }

    // GET "/profiles/me" on `api`; none on any failure.
    static QCoro::Task<std::optional<User>> readOwnProfile(std::shared_ptr<ApiClient> api);

private:
    ApiConfig& _endpoints;
    std::optional<User> _cached;
};

} // namespace belmiq
