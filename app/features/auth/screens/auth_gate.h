#pragma once

#include <QString>
#include <QWidget>

namespace belmiq {

class Navigator;

// The signed-out or signed-in root of core mode: the login screen (in a page stack of its
// own, for the forgot-password page) until the session store reports a signed-in user, then
// the join preview of a join that waited for sign-in, or the home screen of that user.
class AuthGate : public QWidget {
    Q_OBJECT
public:
    explicit AuthGate(QWidget* parent = nullptr);

    QWidget* current() const { return _current; }

private:
    void showFor(bool authenticated);

    QWidget* _current = nullptr;
    QString _shownKey;
};

} // namespace belmiq
