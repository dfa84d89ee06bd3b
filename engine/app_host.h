#pragma once

#include <QStringList>
#include <QWidget>

namespace belmiq::engine {

// The top-level window the runner creates; the app puts its root view inside.
class AppHost : public QWidget {
    Q_OBJECT
public:
    explicit AppHost(QWidget* parent = nullptr);

    QWidget* rootView() const { return _rootView; }
    // Takes ownership; the previous root view is deleted.
    void setRootView(QWidget* view);

    // Other windows cover all of this one, as far as the windowing system tells the runner
    // (Qt itself reports a covered window as shown).
    bool isCovered() const { return _covered; }
    void setCovered(bool covered);

signals:
    // The app handed over a view to show: the first one makes its first frame.
    void rootViewChanged();
    void coveredChanged(bool covered);

private:
    QWidget* _rootView = nullptr;
    bool _covered = false;
};

// What the runner hands the app library's entry point.
struct AppLaunch {
    QStringList arguments;
    AppHost* host = nullptr;
};

// The app library exports one C function of this type under kAppEntrySymbol.
// It returns 0 when the app started.
using AppEntryFunction = int (*)(const AppLaunch*);
inline constexpr char kAppEntrySymbol[] = "belmiq_app_entry";

} // namespace belmiq::engine
