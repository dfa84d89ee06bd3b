#pragma once

#include <QPointer>
#include <QWidget>

namespace belmiq {

class Navigator;

// Chooses the first screen: the self-hosted root, the preview of a join that
// waits for sign-in, or the sign-in gate. Rebuilds when the app mode switches.
class AuthOrEmailFlowGate : public QWidget {
    Q_OBJECT
public:
    explicit AuthOrEmailFlowGate(QWidget* parent = nullptr);

    QWidget* current() const { return _current; }
    void refresh();

private:
    QWidget* _current = nullptr;
};

// The root view: the app's page stack, which starts at the gate, inside the page decorations
// (Sparks celebrations, the update banner, the e-mail verification banner).
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);

    Navigator& pages() const { return *_pages; }
    // Null once a deep link replaced the pages.
    AuthOrEmailFlowGate* gate() const { return _gate; }

private:
    Navigator* _pages;
    QPointer<AuthOrEmailFlowGate> _gate;
};

} // namespace belmiq
