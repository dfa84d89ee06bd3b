#pragma once

#include "runner/channel_registration.h"
#include "runner/platform/process_list.h"

#include <QVariant>

namespace belmiq::runner {

// "belmiq/activity": which programs run, for the app's game-activity detection.
//   getRunningProcessNames -> list of executable names, one per running process
//   getWindowedProcesses   -> list of {"process", "title"}, one per executable name, for the
//                             titled windows of other processes
//   getWindowProcessNames  (list of window ids as decimal texts) -> map id text -> executable
//                             name, for the ids that name a live window of a listed process
// No method answers an error.
class ActivityChannel {
public:
    static constexpr char kName[] = "belmiq/activity";

    ActivityChannel(std::unique_ptr<ProcessList> processes, std::unique_ptr<WindowList> windows,
                    quint32 ownPid);

    QStringList runningProcessNames() const;
    QVariantList windowedProcesses() const;
    QVariantMap windowProcessNames(const QVariant& ids) const;

private:
    void handle(const engine::MethodCall& call, const engine::MethodResult& result) const;

    std::unique_ptr<ProcessList> _processes;
    std::unique_ptr<WindowList> _windows;
    quint32 _ownPid;
    ChannelRegistration _registration;
};

} // namespace belmiq::runner
