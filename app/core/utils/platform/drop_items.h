#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// A file dragged onto a composer (directories are refused before these tests).
struct DropItem {
    QString name;
    std::optional<QString> mimeType; // as the platform reports it, not lower-cased
};

// The lower-cased text after the last "." of the name; empty without one.
QString dropItemExt(const DropItem& item);
// Images, video, audio, text, JSON and PDF by MIME type, else by extension.
bool isAllowedDropItem(const DropItem& item);
// Each flag on its own: a failed MIME test still falls through to the extension.
bool isFileDropItem(const DropItem& item);
bool isAudioDropItem(const DropItem& item);
bool isVideoDropItem(const DropItem& item);

} // namespace belmiq
