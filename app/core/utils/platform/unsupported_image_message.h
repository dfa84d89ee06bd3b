#pragma once

#include <QByteArray>
#include <QString>

namespace belmiq {

// The translated refusal of an image that cannot be prepared for upload, naming its format.
QString unsupportedImageMessage(const QByteArray& bytes);

} // namespace belmiq
