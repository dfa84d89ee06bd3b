// Times a launch of the app from the X server's side: when the window's first frame is on the
// screen, and when each watched part of it (the rail, the header, the channel column) first
// shows what it shows once the launch has settled.
//
//   belmiq_first_frame save-session <server url> <server id>
//       signs ada in on the devserver and stores the session as the app keeps it, with
//       <server id> as the view the user left
//   belmiq_first_frame watch --area x,y,w,h --for-ms N [--region name=x,y,w,h ...]
//                            [--frames-to folder] -- <program> <argument...>
//       starts the program (as scripts/run.sh does, in a session of its own), records the area
//       of the screen for N ms after the start, ends the program and prints one JSON line

#include "bench/first_frame/frame_recorder.h"
#include "bench/first_frame/painted_regions.h"
#include "core/utils/json.h"
#include "core/utils/preferences.h"
#include "tests/support/saved_session.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr double kSettledTolerance = 0.02;

int saveSession(const QStringList& arguments) {
    if (arguments.size() != 2) {
        std::fprintf(stderr, "save-session <server url> <server id>\n");
        return 2;
    }
    const QString user = testing::saveSignedInSession(QUrl(arguments[0]));
    if (user.isEmpty()) {
        std::fprintf(stderr, "the session could not be stored\n");
        return 1;
    }
    Preferences& preferences = Preferences::instance();
    preferences.setBool(QStringLiteral("showHome"), false);
    preferences.setString(QStringLiteral("selectedServerId"), arguments[1]);
    return preferences.flush() ? 0 : 1;
}

struct WatchOptions {
    QRect area;
    qint64 forMs = 3000;
    QList<WatchedRegion> regions;
    QString framesFolder;
    QStringList command;
};

std::optional<QRect> parseRect(const QString& text) {
    const std::optional<WatchedRegion> area = WatchedRegion::parse(QStringLiteral("area=") + text);
    return area ? std::optional<QRect>(area->rect) : std::nullopt;
}

std::optional<WatchOptions> parseWatch(const QStringList& arguments) {
    WatchOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            options.command = arguments.mid(i + 1);
            break;
        }
        if (i + 1 >= arguments.size())
            return std::nullopt;
        const QString& value = arguments[++i];
        if (argument == QLatin1String("--area")) {
            const std::optional<QRect> area = parseRect(value);
            if (!area)
                return std::nullopt;
            options.area = *area;
        } else if (argument == QLatin1String("--for-ms")) {
            options.forMs = value.toLongLong();
        } else if (argument == QLatin1String("--region")) {
            const std::optional<WatchedRegion> region = WatchedRegion::parse(value);
            if (!region)
                return std::nullopt;
            options.regions.append(*region);
        } else if (argument == QLatin1String("--frames-to")) {
            options.framesFolder = value;
        } else {
            return std::nullopt;
        }
    }
    if (options.area.isEmpty() || options.forMs <= 0 || options.command.isEmpty())
        return std::nullopt;
    return options;
}

// The program in a session of its own, as scripts/run.sh starts the app; what it prints goes
// nowhere (its window log is in its data folder), so the output is this program's lines alone.
pid_t launch(const QStringList& command) {
    std::vector<QByteArray> texts;
    for (const QString& part : command)
        texts.push_back(part.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return failed ? 0 : pid;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 50; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(100 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int watch(const QStringList& arguments) {
    const std::optional<WatchOptions> options = parseWatch(arguments);
    if (!options) {
        std::fprintf(stderr,
                     "watch --area x,y,w,h --for-ms N [--region name=x,y,w,h ...] [--frames-to folder] "
                     "-- <program> <argument...>\n");
        return 2;
    }
    const std::unique_ptr<FrameRecorder> recorder = FrameRecorder::open(options->area);
    if (!recorder) {
        std::fprintf(stderr, "no X display with XDamage at DISPLAY\n");
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = launch(options->command);
    if (!pid) {
        std::fprintf(stderr, "%s could not be started\n", qPrintable(options->command.first()));
        return 1;
    }
    const std::vector<RecordedFrame> frames = recorder->recordUntil(started, options->forMs);
    end(pid);

    Json line = {{"frames", frames.size()}};
    line["first_frame_ms"] = frames.empty() ? Json(nullptr) : Json(frames.front().ms);
    Json settled = Json::object();
    for (const WatchedRegion& region : options->regions) {
        const std::optional<qint64> at = settledAt(frames, region.rect, kSettledTolerance);
        settled[region.name.toStdString()] = at ? Json(*at) : Json(nullptr);
    }
    line["settled_ms"] = settled;
    if (!options->framesFolder.isEmpty()) {
        QDir().mkpath(options->framesFolder);
        for (const RecordedFrame& frame : frames)
            frame.image.save(
                QDir(options->framesFolder)
                    .filePath(QStringLiteral("%1ms.png").arg(frame.ms, 5, 10, QLatin1Char('0'))));
    }
    std::printf("%s\n", line.dump().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Belmiq"));
    QCoreApplication::setOrganizationName(QStringLiteral("Belmiq"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (mode == QLatin1String("save-session"))
        return saveSession(arguments);
    if (mode == QLatin1String("watch"))
        return watch(arguments);
    std::fprintf(stderr, "belmiq_first_frame save-session|watch ...\n");
    return 2;
}
