#pragma once

#include "core/sound/sound_source.h"

namespace belmiq {

// The interface sounds as files of one folder, named by the sound catalogue.
class FileSoundSource : public SoundSource {
public:
    explicit FileSoundSource(QString baseFolder = QStringLiteral("assets/sounds"));

    std::optional<SoundSourceResult> getSound(SoundType type) const override;

private:
    QString _baseFolder;
};

} // namespace belmiq
