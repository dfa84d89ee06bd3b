#pragma once

#include "core/sound/sound_type.h"

#include <QString>

#include <optional>
#include <variant>

namespace belmiq {

// A sound file by path: one beginning with "assets/" names an application asset,
// any other a file on the device.
struct SoundSourceResultFilePath {
    QString path;
};

using SoundSourceResult = std::variant<SoundSourceResultFilePath>;

// Where the interface sounds come from.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual std::optional<SoundSourceResult> getSound(SoundType type) const = 0;
};

} // namespace belmiq
