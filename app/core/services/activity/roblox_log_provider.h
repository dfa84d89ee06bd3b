#pragma once

#include "core/services/activity/activity_stream.h"
#include "core/services/activity/roblox_log_parser.h"

#include <memory>
#include <optional>

namespace belmiq {

class LogTailer;

// Activity from the game client's log: the experience being played, with its rich-presence
// lines and how friends can join the same server instance.
class RobloxLogProvider : public QObject, public ActivityProvider {
public:
    // None when the game client's log folder is unknown: the provider is then unsupported.
    explicit RobloxLogProvider(std::optional<QString> folder);
    ~RobloxLogProvider() override;

    QString id() const override { return QStringLiteral("roblox"); }
    int specificity() const override { return 20; }
    bool isSupported() const override { return _folder.has_value(); }
    ActivityStream& watch() override;
    QCoro::Task<> dispose() override;

private:
    void take(const QString& line);

    std::optional<QString> _folder;
    RobloxLogParser _parser;
    std::unique_ptr<LogTailer> _tailer;
    ActivityStream _stream;
    bool _warnedNoUniverse = false;
};

} // namespace belmiq
