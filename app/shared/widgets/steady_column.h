#pragma once

#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace belmiq {

// The scrolled content of a form page: centred in the viewport when the viewport changes height or
// recentre() is called, and otherwise growing downwards, so that an error line appearing in the
// form moves nothing above it. Only content that would otherwise run past the viewport's bottom
// while there is room above it moves up, as far as it must.
class SteadyColumn : public QWidget {
    Q_OBJECT
public:
    // Becomes the widget of `scroll`.
    explicit SteadyColumn(QScrollArea& scroll);

    QVBoxLayout* body() const { return _body; }
    // Centres the content once its layout has taken in the change just made, one the user
    // expects to move the page.
    void recentre();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreNow();
    void setTop(int top);

    QWidget* _viewport;
    QSpacerItem* _top;
    QVBoxLayout* _body;
};

} // namespace belmiq
