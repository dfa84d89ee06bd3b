#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

namespace belmiq {

// Asks whether a text over the length limit should go out as a text file instead.
class SendAsFileDialog : public QDialog {
    Q_OBJECT
public:
    SendAsFileDialog(int codePoints, QWidget* parent = nullptr);

    // Opens it over `parent` and answers true only when "send as file" was chosen.
    static QCoro::Task<bool> ask(QWidget* parent, int codePoints);
};

} // namespace belmiq
