#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

// Asks whether a text over the length limit should go out as a text file instead.
class SendAsFileDialog {
public:
    SendAsFileDialog() = delete;

    // Opens it over `parent` and answers true only when "send as file" was chosen.
    static QCoro::Task<bool> ask(QWidget* parent, int codePoints);
};

} // namespace belmiq
