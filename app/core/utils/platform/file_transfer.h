#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace belmiq {

// Where the file dialogs open: the user's home folder, not the folder the process was started
// in (a launcher's or a terminal's, which says nothing to the user).
QString fileDialogFolder();

// Asks where to save a file: the chosen path, none when cancelled.
using SaveLocationPicker = std::function<std::optional<QString>(const QString& title, const QString& suggestedName)>;
// Replaces the platform's save dialog (tests); nullptr restores it.
void setSaveLocationPicker(SaveLocationPicker picker);

// The name offered for a download: `filename` when given, else the URL's last "/" part
// before any "?".
QString suggestedDownloadName(const QString& url, const std::optional<QString>& filename);

// The last path part of a name a server or message offered, without control characters,
// bidirectional marks and leading dots or spaces, cut to what a file system takes, and never a
// Windows device name: what the save dialog may propose.
QString safeSaveName(const QString& name);

// Fetches the URL without credentials and offers the body for saving; false for any
// status other than 200, a cancelled dialog or any error.
QCoro::Task<bool> downloadUrl(QString url, std::optional<QString> filename = std::nullopt);
// Opens the save dialog "Save file" with the safe form of the suggested name and writes the
// bytes there.
QCoro::Task<bool> saveBytes(QByteArray bytes, QString suggestedName);

// Puts an image on the clipboard, fetched from a URL or given as bytes.
QCoro::Task<bool> copyImageToClipboard(QString url);
bool copyImageBytes(const QByteArray& bytes);

} // namespace belmiq
