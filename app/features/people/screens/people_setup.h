#pragma once

#include "core/models/person.h"
#include "core/services/activity/playtime_ledger.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QScrollArea;

namespace belmiq {

class CataloguePicker;
class PeopleService;

// What the directory gives its setup wizard.
struct PeopleSetupInputs {
    MyListing listing; // a listed listing opens the wizard for editing
    QString displayName;
    std::optional<QString> avatarUrl;
    QString userId;
    std::function<void(const MyListing&)> onSaved;
    std::function<void()> onCancel; // given only while editing: shows Cancel
    // The recent playtime, most minutes first; none: this device's ledger.
    std::function<QList<GamePlaytime>()> playtime;
};

// The three questions of the people directory (languages, games, other interests) beside a
// live preview of how the user appears. Games are prefilled from this device's recent play
// and the app language as a language, so a new user can often just continue twice and list.
class PeopleSetup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLanguageLimit = 32;
    static constexpr int kWideFrom = 820;

    explicit PeopleSetup(PeopleSetupInputs inputs, PeopleService* service = nullptr,
                         QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    int currentStep() const { return _step; }
    int furthestStep() const { return _furthest; }
    const PersonAnswers& answers() const { return _answers; }
    const QList<Answer>& languageCatalogue() const { return _languages; }
    const QList<Answer>& detectedGames() const { return _detected; }
    QString errorText() const { return _error; }
    QString statusLine() const;
    QString languageNote() const;
    // The primary button's text and whether it can be pressed; the secondary buttons shown.
    QString primaryText() const;
    bool primaryEnabled() const;
    bool showsNextQuestion() const;
    bool showsBack() const;
    bool showsCancel() const { return bool(_inputs.onCancel); }
    QAbstractButton* primaryButton() const { return _primary; }
    CataloguePicker* picker(Facet facet) const;
    bool isWide() const { return _wide; }

    void toggle(Facet facet, Answer answer);
    void next();
    void goTo(int step);
    QCoro::Task<> save();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<QList<Answer>> resolveDetected(QList<GamePlaytime> playtime);
    qint64 minutesFor(const QString& label) const;
    void rebuild();
    QWidget* buildForm();
    QWidget* buildPreview();
    QWidget* buildStep(int step);
    QWidget* buildBody(Facet facet);
    QWidget* buildFooter();
    QString summary(Facet facet) const;

    PeopleSetupInputs _inputs;
    PeopleService& _service;
    PersonAnswers _answers;
    int _step = 0;
    int _furthest = 0;
    QList<Answer> _languages;
    QList<GamePlaytime> _playtime;
    QList<Answer> _detected;
    bool _loading = true;
    bool _saving = false;
    QString _error;
    bool _wide = true;

    QScrollArea* _scroll;
    QWidget* _page = nullptr;
    QAbstractButton* _primary = nullptr;
    CataloguePicker* _games = nullptr;
    CataloguePicker* _interests = nullptr;
};

} // namespace belmiq
