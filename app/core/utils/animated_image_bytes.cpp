#include "core/utils/animated_image_bytes.h"

namespace belmiq {

bool isAnimatedImageBytes(const QByteArray& bytes) {
    if (bytes.startsWith("GIF8"))
        return true;
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return bytes.left(1024).contains("ANIM");
    if (bytes.startsWith("\x89PNG"))
        return bytes.left(4096).contains("acTL");
    return false;
}

} // namespace belmiq
