#pragma once

#include <QWidget>

namespace belmiq {

// The composer's small busy wheel (an upload runs). It turns only while shown.
class ComposerSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ComposerSpinner(const QString& objectName, QWidget* parent = nullptr);
    ~ComposerSpinner() override;

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();

    int _timer = 0;
};

} // namespace belmiq
