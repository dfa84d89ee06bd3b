#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace belmiq {

class Navigator;
class RivovurFlowHost;

// The title row of a page of the self-hosted flow. Its button goes back a page (or a step of
// the inline host) when there is one to go back to, and otherwise closes the dialog.
class RivovurDialogHeader : public QWidget {
    Q_OBJECT
public:
    explicit RivovurDialogHeader(QString title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    bool showsBack() const { return _back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void attach();
    void refresh();
    void press();
    QCoro::Task<> popPage();
    bool pageHasOneBelow() const;

    QToolButton* _button;
    QLabel* _title;
    bool _attached = false;
    bool _back = false;
    QPointer<RivovurFlowHost> _host;
    QPointer<Navigator> _navigator;
};

// The frame of a page of the self-hosted flow: the title row over the content. In the dialog
// the content scrolls below a fixed title row; inline, the host's card gives padding and
// scrolling, and the title row shows only while the host can go back.
class RivovurDialogBody : public QWidget {
    Q_OBJECT
public:
    RivovurDialogBody(QString title, QWidget* content, QWidget* parent = nullptr);

    RivovurDialogHeader* header() const { return _header; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void attach();

    RivovurDialogHeader* _header;
    QWidget* _padded;
    QScrollArea* _scroll;
    QVBoxLayout* _layout;
    bool _attached = false;
};

} // namespace belmiq
