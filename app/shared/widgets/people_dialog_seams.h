#pragma once

#include "core/models/rewards.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

// What the bot permissions dialog answers: the chosen mask, which a dialog may leave out.
struct BotPermissionsChoice {
    std::optional<qint64> mask;
};

// The dialogs that profiles and member rows open but other areas own (moderation, reports,
// encryption, staff tools, bot permissions). Each stays unset until its dialog exists and is
// installed here at start-up; an action whose dialog is unset is not offered.
struct PeopleDialogSeams {
    // Each answers true once the member was banned or timed out.
    std::function<QCoro::Task<bool>(QWidget* parent, QString name, QString userId)> ban;
    std::function<QCoro::Task<bool>(QWidget* parent, QString name, QString userId)> timeout;
    std::function<QCoro::Task<>(QWidget* parent, QString userId, QStringList roleIds)> assignRoles;
    std::function<void(QWidget* parent, Json target, QString userId, QString kind)> report;
    std::function<void(QWidget* parent, std::optional<QString> name, QString userId)> safetyNumber;
    std::function<void(QWidget* parent, QString name, QString userId)> staffUserSheet;
    // None when dismissed; `granted` is preselected.
    std::function<QCoro::Task<std::optional<BotPermissionsChoice>>(QWidget* parent, QString name,
                                                                   qint64 requested, qint64 granted)>
        botPermissions;

    // A person's public cosmetics strip under the profile's card.
    std::function<QWidget*(const RewardCollection& collection, std::optional<QString> hatId,
                           std::optional<QString> weaponId, bool isSelf)>
        collectionStrip;
    // Puts text into the open message composer (a bot command picked on its profile).
    std::function<void(QString text)> insertIntoComposer;

    static PeopleDialogSeams& instance() {
        static PeopleDialogSeams seams;
        return seams;
    }
};

} // namespace belmiq
