/*
 * Moves bytes between the network, the disk and the clipboard. A download is fetched, then passed
 * to the same saving step that callers with bytes in hand use, which cleans the proposed name,
 * asks for a place and writes the file. Images take the other path, from a fetch or from given
 * bytes to the clipboard. Failures are logged and reported as false instead of being thrown to the
 * caller; a cancelled dialog and a status other than 200 give false without a log line.
 */
#include "core/utils/platform/file_transfer.h"

#include "core/utils/debug_print.h"
#include "core/utils/platform/plain_http.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace belmiq {

namespace {

SaveLocationPicker& installedPicker() {
    static SaveLocationPicker picker;
    return picker;
}

// An installed picker replaces the dialog entirely. The dialog reports cancelling as an empty
// string, which becomes "none" here so that both ways answer alike.
std::optional<QString> askSaveLocation(const QString& title, const QString& suggestedName) {
    if (const SaveLocationPicker& picker = installedPicker())
        return picker(title, suggestedName);
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                                        QDir(fileDialogFolder()).filePath(suggestedName));
    return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
}

// Marks that reorder the text around them: "report\u202Efdp.exe" shows as "reportexe.pdf".
bool isBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

// Names that Windows opens as a device in any folder, whatever follows the first dot.
bool isWindowsDeviceName(const QString& name) {
    // "CON", "nul.txt" and "com1 .log" match; "console" and "com10.txt" do not, since only spaces
    // or a dot may follow the device name.
    static const QRegularExpression device(
        QStringLiteral(R"(^(con|prn|aux|nul|com[0-9]|lpt[0-9]) *(\..*)?\z)"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

// File systems take at most 255 bytes of UTF-8 for a name.
constexpr qsizetype kMaxNameBytes = 255;
// Counted in UTF-16 units with the dot included, so at most 15 units may follow the dot. A longer
// ending is cut like the rest of the name.
constexpr qsizetype kMaxKeptExtension = 16;

qsizetype utf8Bytes(QChar c) {
    if (c.isSurrogate())
        return 2; // each half of a pair, four bytes together
    return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
}

// The name cut to kMaxNameBytes, keeping a short extension and whole characters.
QString withinNameLimit(const QString& name) {
    const QByteArray encoded = name.toUtf8();
    if (encoded.size() <= kMaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= kMaxKeptExtension ? name.mid(dot) : QString();
    // With 300 letters "a" and ".txt" the budget is 255 - 4 = 251, so 251 letters stay and the
    // result is 255 bytes long.
    qsizetype budget = kMaxNameBytes - extension.toUtf8().size();
    qsizetype kept = 0;
    while (kept < name.size() && budget >= utf8Bytes(name[kept])) {
        budget -= utf8Bytes(name[kept]);
        ++kept;
    }
    // The budget can run out between the halves of a pair: with 3 bytes left the first half takes
    // 2 and the second no longer fits. The lone half is dropped, as it is no character by itself.
    if (kept > 0 && name[kept - 1].isHighSurrogate())
        --kept;
    return name.left(kept).trimmed() + extension;
}

} // namespace

QString fileDialogFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void setSaveLocationPicker(SaveLocationPicker picker) {
    installedPicker() = std::move(picker);
}

QString suggestedDownloadName(const QString& url, const std::optional<QString>& filename) {
    if (filename)
        return *filename;
    return url.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
}

QString safeSaveName(const QString& name) {
    // Both separators count on every platform: "a/b\c.txt" gives "c.txt". Without either, both
    // searches give -1 and the name is taken from 0, whole.
    QString base = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    // This has to come before the leading dots are stripped, because an invisible mark in front of
    // a dot would otherwise hide it from that loop.
    base.removeIf([](QChar c) { return c.category() == QChar::Other_Control || isBidiControl(c); });
    // Leading dots would make a hidden file, or climb out of the folder as "..".
    while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char(' ')))
        base.remove(0, 1);
    base = withinNameLimit(base.trimmed());
    // Tested last, since the earlier steps can uncover such a name: ".con" has become "con" by now
    // and leaves as "_con".
    return isWindowsDeviceName(base) ? QLatin1Char('_') + base : base;
}

QCoro::Task<bool> downloadUrl(QString url, std::optional<QString> filename) {
    const QString suggested = suggestedDownloadName(url, filename);
    try {
        auto fetch = plainHttpGet(QUrl(url), kMaxDownloadBytes);
        const PlainHttpResponse response = co_await fetch;
        if (response.status != 200)
            co_return false;
        auto saving = saveBytes(response.body, suggested);
        co_return co_await saving;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Download failed: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> saveBytes(QByteArray bytes, QString suggestedName) {
    const auto path = askSaveLocation(QStringLiteral("Save file"), safeSaveName(suggestedName));
    if (!path)
        co_return false;
    // QSaveFile writes to a temporary file and puts it in place only on commit(). A short write or
    // a failed commit therefore leaves a file already at that path as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        debugPrint(QStringLiteral("Save failed: ") + file.errorString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> copyImageToClipboard(QString url) {
    try {
        auto fetch = plainHttpGet(QUrl(url), kMaxDownloadBytes);
        const PlainHttpResponse response = co_await fetch;
        if (response.status != 200)
            co_return false;
        co_return copyImageBytes(response.body);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Copy image failed: ") + errorText(error));
        co_return false;
    }
}

bool copyImageBytes(const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes);
    // Returning here keeps the clipboard's present content when the bytes cannot be decoded.
    if (image.isNull()) {
        debugPrint(QStringLiteral("Copy image failed: the bytes are not an image"));
        return false;
    }
    QApplication::clipboard()->setImage(image);
    return true;
}

} // namespace belmiq
