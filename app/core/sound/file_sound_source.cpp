/*
 * Joins the base folder, a slash and the catalogue's file name into a path; a type without a file
 * name gives no result.
 */
#include "core/sound/file_sound_source.h"

namespace belmiq {

FileSoundSource::FileSoundSource(QString baseFolder)
    : _baseFolder(std::move(baseFolder)) {}

std::optional<SoundSourceResult> FileSoundSource::getSound(SoundType type) const {
    const auto file = soundFileName(type);
    if (!file)
        return std::nullopt;
    return SoundSourceResultFilePath{_baseFolder + QLatin1Char('/') + *file};
}

} // namespace belmiq
