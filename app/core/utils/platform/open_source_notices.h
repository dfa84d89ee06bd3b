#pragma once

#include <QList>
#include <QString>

namespace belmiq {

// The licence notices the app shows for material it ships; each text is read from its
// asset only when the list is shown.
class OpenSourceNotices {
public:
    struct Entry {
        QString packageName;
        QString assetName; // relative to the assets folder
        // The asset's text; empty when it cannot be read.
        QString text() const;
    };

    // A package already listed is not added again.
    static void add(const QString& packageName, const QString& assetName);
    static QList<Entry> entries();
};

} // namespace belmiq
