#pragma once

#include <QString>

namespace belmiq {

enum class MicRepublishStep { none, waitForSettle, publish };
enum class MicRepublishFailure { retry, waitForSettle, giveUp };

QString micRepublishFailureName(MicRepublishFailure failure);

// The errors that mean the publisher connection is being rebuilt, so a later try may succeed.
bool isPublisherResetError(const QString& error);
// `attempt` counts from 1.
MicRepublishFailure onMicRepublishFailure(int attempt, bool publisherResetError, bool roomSettled);
// 1 s after attempt 1, 2 s after every later one.
qint64 micRepublishBackoffMs(int attempt);
// The wait after automatic rejoin attempt `attempt` (from 0): 1, 2, 4, 8, 16, then 30 s.
qint64 rejoinBackoffMs(int attempt);

} // namespace belmiq
