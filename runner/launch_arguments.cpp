#include "runner/launch_arguments.h"

#include "engine/log_links.h"

#include <QStringDecoder>
#include <QUrl>

namespace belmiq::runner {

namespace {

constexpr char kEncoderVariable[] = "BELMIQ_HW_ENCODER";
constexpr qsizetype kMaxEncoderChars = 7;

QString strictUtf8(const char* text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text));
    return decoder.hasError() ? QString() : decoded;
}

} // namespace

QStringList launchArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << strictUtf8(argv[i]);
    return arguments;
}

bool isAutostart(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--autostart"), Qt::CaseSensitive);
}

QStringList argumentsForLog(const QStringList& arguments) {
    QStringList shown;
    for (const QString& argument : arguments)
        shown << engine::linkForLog(argument);
    return shown;
}

bool isAcceptedLink(const QString& argument) {
    if (argument.isEmpty() || argument.size() > kMaxLinkLength)
        return false;
    const QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("belmiq"))
        return true;
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !url.host().isEmpty() && segments.size() >= 2 && segments[0] == QLatin1String("j");
}

QStringList acceptedLinks(const QStringList& arguments) {
    QStringList links;
    for (const QString& argument : arguments)
        if (isAcceptedLink(argument))
            links << argument;
    return links;
}

std::optional<QString> hardwareEncoderReplacement(const std::optional<QString>& current) {
    if (current && !current->isEmpty() && current->size() <= kMaxEncoderChars)
        return std::nullopt;
    return QStringLiteral("1");
}

QString hardwareEncoderForLog(const std::optional<QString>& current) {
    if (!current || current->isEmpty())
        return QStringLiteral("(unset)");
    if (current->size() > kMaxEncoderChars)
        return QStringLiteral("(set)");
    return *current;
}

QString applyHardwareEncoderSwitch() {
    const auto read = [] {
        return qEnvironmentVariableIsSet(kEncoderVariable) ? std::optional(qEnvironmentVariable(kEncoderVariable))
                                                           : std::nullopt;
    };
    if (const auto replacement = hardwareEncoderReplacement(read()))
        qputenv(kEncoderVariable, replacement->toUtf8());
    return hardwareEncoderForLog(read());
}

} // namespace belmiq::runner
