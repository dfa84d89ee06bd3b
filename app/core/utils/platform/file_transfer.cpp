#include "core/utils/platform/file_transfer.h"

#include "core/utils/debug_print.h"
#include "core/utils/platform/plain_http.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QSaveFile>

#include <algorithm>

namespace belmiq {

namespace {

SaveLocationPicker& installedPicker() {
    static SaveLocationPicker picker;
    return picker;
}

std::optional<QString> askSaveLocation(const QString& title, const QString& suggestedName) {
    if (const SaveLocationPicker& picker = installedPicker())
        return picker(title, suggestedName);
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName);
    return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
}

} // namespace

void setSaveLocationPicker(SaveLocationPicker picker) {
    installedPicker() = std::move(picker);
}

QString suggestedDownloadName(const QString& url, const std::optional<QString>& filename) {
    if (filename)
        return *filename;
    return url.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
}

QString safeSaveName(const QString& name) {
    QString base = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    base.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // Leading dots would make a hidden file, or climb out of the folder as "..".
    while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char(' ')))
        base.remove(0, 1);
    return base.trimmed();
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
    if (image.isNull()) {
        debugPrint(QStringLiteral("Copy image failed: the bytes are not an image"));
        return false;
    }
    QApplication::clipboard()->setImage(image);
    return true;
}

} // namespace belmiq
