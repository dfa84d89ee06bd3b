#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace belmiq {

// Someone writing in the open channel; bots working on an answer are "thinking".
struct Typist {
    bool isBot = false;
    QString name;
};

// The sentence naming the typists, in the order given; empty for nobody.
QString typingIndicatorText(const QList<Typist>& typists);

// The one-line strip above the composer: three bouncing dots and the sentence. It always
// takes 16 px so the list above does not move when typing starts or stops.
class TypingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 16;

    explicit TypingIndicator(QWidget* parent = nullptr);
    ~TypingIndicator() override;

    void setTypists(QList<Typist> typists);
    QString text() const { return _text; }
    // The dot's lift above its rest position, 0 .. 3 px, at `elapsedMs` since the dots showed.
    static qreal dotLift(int dot, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startFrames();
    void stopFrames();
    void frame();

    QString _text;      // what is shown, kept while fading out
    bool _typing = false;
    qreal _opacity = 0;
    qint64 _shownAtMs = 0; // when the dots appeared
    qint64 _fadeFromMs = 0;
    int _timer = 0;
};

} // namespace belmiq
