#pragma once

#include <QStringList>

#include <optional>

namespace belmiq::runner {

// The command-line arguments after the program, each decoded as strict UTF-8: one that is
// not valid UTF-8 becomes an empty string in its place.
QStringList launchArguments(int argc, const char* const* argv);

// "--autostart" exactly, as a whole argument.
bool isAutostart(const QStringList& arguments);

// The arguments as the log may show them: links lose their codes, query values, fragments
// and user info, as the app's log lines show them (engine::linkForLog).
QStringList argumentsForLog(const QStringList& arguments);

// The links a later launch may hand to the running instance: `belmiq://` links and web join
// links ("/j/" + slug on an http or https host), each at most kMaxLinkLength characters.
inline constexpr qsizetype kMaxLinkLength = 2048;
bool isAcceptedLink(const QString& argument);
QStringList acceptedLinks(const QStringList& arguments);

// BELMIQ_HW_ENCODER: a value of 1 to 7 characters ("0" included) stays; anything else
// (unset, empty, longer) becomes "1". Gives the value to set, or none to leave it.
std::optional<QString> hardwareEncoderReplacement(const std::optional<QString>& current);
// The value as the launch line shows it: itself, "(set)" when longer, "(unset)".
QString hardwareEncoderForLog(const std::optional<QString>& current);

// Applies the rule to the process environment and gives the launch line's text.
QString applyHardwareEncoderSwitch();

} // namespace belmiq::runner
