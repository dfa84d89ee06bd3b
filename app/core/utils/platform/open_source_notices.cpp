/*
 * Keeps a process-wide list of packages and their notice files, and reads a notice from the assets
 * folder beside the executable whenever its text is asked for.
 */
#include "core/utils/platform/open_source_notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace belmiq {

namespace {

QList<OpenSourceNotices::Entry>& registry() {
    // Created on first use, so add() also works during static initialisation.
    static QList<OpenSourceNotices::Entry> entries;
    return entries;
}

} // namespace

QString OpenSourceNotices::Entry::text() const {
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/") + assetName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

void OpenSourceNotices::add(const QString& packageName, const QString& assetName) {
    // The first entry for a package wins, even if the asset differs.
    for (const Entry& entry : registry())
        if (entry.packageName == packageName)
            return;
    registry().append({packageName, assetName});
}

QList<OpenSourceNotices::Entry> OpenSourceNotices::entries() {
    return registry();
}

} // namespace belmiq
