/*
 * Maps a backend to its number, which follows the enumerator order (rnnoise 0, rnnoiseZephrel 1),
 * and to its text, with rnnoise as the fallback.
 */
#include "quietmere/quietmere_backend.h"

namespace quietmere {

int backendId(QuietmereBackend backend) {
    return int(backend);
}

QString backendText(QuietmereBackend backend) {
    switch (backend) {
    case QuietmereBackend::rnnoise:
        break;
    case QuietmereBackend::rnnoiseZephrel:
        return QStringLiteral("QuietmereBackend.rnnoiseZephrel");
    }
    return QStringLiteral("QuietmereBackend.rnnoise");
}

} // namespace quietmere
