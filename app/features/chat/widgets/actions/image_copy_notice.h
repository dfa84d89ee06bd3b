#pragma once

namespace belmiq {

// Says for a second whether a picture reached the clipboard: "image_copied", else
// "clipboard_permission_denied".
void showImageCopyOutcome(bool copied);

} // namespace belmiq
