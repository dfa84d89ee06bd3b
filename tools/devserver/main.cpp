/*
 * Starts the devserver from the command line: it reads and checks the options, builds the server,
 * opens its ports and prints what scripts need, then runs the event loop until it quits. Option
 * values are checked before the engine or the server is built, so a bad one takes up no port. Exit
 * code 2 means a bad option value, and 1 a failed start or an exception.
 */
#include "tools/devserver/dev_server.h"
#include "tools/devserver/provider_settings.h"

#include "rtcweave/native/gst_webrtc_engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUuid>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// A non-negative whole number, or none.
std::optional<qint64> count(const QString& text) {
    // Text that is not a number, or is too large for 64 bits, clears ok: "abc" and "-5" both give
    // none, while "0" is accepted.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("belmiq-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in for the Belmiq core and community servers. Test controls live under /_test/ "
        "(push, drop-sockets, refresh, starting, token-lifetime, stats, echo). The media-room double signs "
        "its "
        "room tokens with LIVEKIT_API_KEY and LIVEKIT_API_SECRET from the environment (a random secret "
        "without it)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
                                            QStringLiteral("Lifetime of access tokens in seconds (default 900)."),
                                            QStringLiteral("seconds"), QStringLiteral("900"));
    const QCommandLineOption refreshDelayOption(QStringLiteral("refresh-delay"),
                                                QStringLiteral("Answer /auth/refresh this many milliseconds late."),
                                                QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption tlsOption(QStringLiteral("tls"),
                                       QStringLiteral("Serve HTTPS and WSS with a self-signed certificate made at start."));
    const QCommandLineOption selfHostedOption(
        QStringLiteral("self-hosted"),
        QStringLiteral("Run as a self-hosted server with its own accounts; prints the owner claim token."));
    const QCommandLineOption mediaOption(
        QStringLiteral("media"),
        QStringLiteral("Start the WebRTC engine, so the media-room double answers the clients' connections "
                       "(candidates on 127.0.0.1 only)."));
    const QCommandLineOption demoCommunityOption(
        QStringLiteral("demo-community"),
        QStringLiteral("Serve the demo community from this server and put every account on it; the first "
                       "account runs its game channel."));
    const QCommandLineOption seedOption(
        QStringLiteral("seed-servers"),
        QStringLiteral("With --demo-community: put this many more servers on every account's list, served by "
                       "the demo community, with 10 text channels each."),
        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({portOption, lifetimeOption, refreshDelayOption, tlsOption, selfHostedOption, mediaOption,
                       demoCommunityOption, seedOption});
    // Handles --help and unknown options by itself and ends the process, so the code below sees
    // only known options.
    parser.process(application);

    const auto port = count(parser.value(portOption));
    const auto lifetime = count(parser.value(lifetimeOption));
    const auto refreshDelay = count(parser.value(refreshDelayOption));
    const auto seeded = count(parser.value(seedOption));
    // Each value is tested for presence before it is read. The upper bounds keep the later casts
    // to quint16 and int from cutting values short, as 70000 would become port 4464. Seeding needs
    // the demo community, so --seed-servers 5 alone is refused, while its default of 0 passes.
    if (!port || *port > 65535 || !lifetime || !refreshDelay || *refreshDelay > 600000 || !seeded || *seeded > 1000 ||
        (*seeded > 0 && !parser.isSet(demoCommunityOption))) {
        std::fprintf(stderr, "belmiq-devserver: invalid option value (see --help)\n");
        return 2;
    }

    belmiq::devserver::DevServerOptions options;
    options.tokenLifetimeSeconds = *lifetime;
    options.refreshDelayMs = int(*refreshDelay);
    options.tls = parser.isSet(tlsOption);
    options.selfHosted = parser.isSet(selfHostedOption);
    // The media-room double's key pair, as a media server's deployment is given it; without a
    // secret its tokens are signed under one made at start.
    if (const QString key = qEnvironmentVariable("LIVEKIT_API_KEY"); !key.isEmpty())
        options.roomKeys.apiKey = key;
    // Set even when the variable is empty, unlike the key, whose default then stays in place.
    options.roomKeys.apiSecret = qgetenv("LIVEKIT_API_SECRET");
    try {
        // What the double receives is not played anywhere.
        std::unique_ptr<rtcweave::native::GstWebRtcEngine> engine;
        // The engine pointer is declared outside this condition so that the engine lives as long
        // as the event loop. It comes before the server, so it is also destroyed after it.
        if (parser.isSet(mediaOption))
            engine = std::make_unique<rtcweave::native::GstWebRtcEngine>(
                rtcweave::native::EngineOptions{true, false, 440.0, QStringLiteral("fakesink")});
        belmiq::devserver::DevServer server(options);
        if (!server.listen(quint16(*port))) {
            std::fprintf(stderr, "belmiq-devserver: cannot listen on port %lld\n", *port);
            return 1;
        }
        // Tests and scripts read this line to learn the address.
        if (parser.isSet(demoCommunityOption) && !server.openDemoCommunity()) {
            std::fprintf(stderr, "belmiq-devserver: cannot open the demo community's port\n");
            return 1;
        }
        if (parser.isSet(demoCommunityOption))
            server.openDemoTable();
        // Needs no condition of its own: the option check above leaves a count of 0 whenever the
        // demo community is off.
        server.seedServers(int(*seeded), 10);
        // With --port 0 the number is known only after listening, so the address comes from the
        // server and not from the option.
        std::printf("belmiq-devserver listening on %s\n", qPrintable(server.url().toString()));
        // The app's settings for outside services, each at this server's stand-in for it.
        for (const auto& [key, value] : belmiq::devserver::providerSettings(server.url()))
            std::printf("setting %s=%s\n", qPrintable(key), qPrintable(value));
        if (options.selfHosted) {
            // A new token at each start, put in the settings before the event loop runs and
            // printed so that the owner can claim the server.
            const QString claim = QUuid::createUuid().toString(QUuid::WithoutBraces);
            server.selfHosted().settings().claimToken = claim;
            std::printf("owner claim token: %s\n", qPrintable(claim));
        }
        // Output to a pipe is buffered, and exec does not return until the server quits; without
        // the flush a waiting script might see none of these lines.
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        // A standard exception thrown while the engine or the server is set up ends here as one
        // line on stderr rather than as an abort.
        std::fprintf(stderr, "belmiq-devserver: %s\n", error.what());
        return 1;
    }
}
