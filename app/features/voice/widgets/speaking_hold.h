#pragma once

#include <QObject>

namespace belmiq {

// Turns a participant's flickering speaking state into a steady indicator: on at once, off only
// once speech has stayed away for the hold after the first silent report.
class SpeakingHold : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kHoldMs = 350;

    explicit SpeakingHold(bool speaking, QObject* parent = nullptr);
    ~SpeakingHold() override;

    // A new report of whether the participant speaks now (forced included).
    void report(bool speakingNow);
    bool shown() const { return _shown; }

signals:
    void shownChanged(bool speaking);

private:
    bool _shown;
    int _release = 0;
};

} // namespace belmiq
