#pragma once

#include "core/models/friend.h"
#include "core/models/person.h"
#include "core/services/activity/playtime_ledger.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;

namespace belmiq {

class FacetDropdown;
class FlowRow;
class FriendStore;
class InvitationBanner;
class PeopleGrid;
class PeopleService;
class PeopleSetup;
class PersonCard;
struct PersonCardBinding;

// What the home shell gives the people directory.
struct PeopleDiscoveryInputs {
    QString username;
    QString userId;
    std::optional<QString> avatarUrl;
    std::optional<QString> wornHatId;
    // Opens the friends view on its Pending tab.
    std::function<void()> openFriends;
    // The setup wizard's recent playtime; none: this device's ledger.
    std::function<QList<GamePlaytime>()> playtime;
};

// The People tab of the discover page: the setup wizard while the user's own listing is not
// listed (or while they edit it), else the opt-in directory: the banner about friend requests,
// the search field and one filter per facet, the user's visibility, the result line and the
// grid of person cards. Every card action is carried out here. The newest reload alone is
// applied, whatever order the answers come in.
class PeopleDiscovery : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSearchDebounceMs = 300;

    // `people`, `friends` none: the app's services.
    explicit PeopleDiscovery(PeopleDiscoveryInputs inputs, PeopleService* people = nullptr,
                             FriendStore* friends = nullptr, QWidget* parent = nullptr);
    ~PeopleDiscovery() override;

    // Requests whose ids the user dismissed from the banner, for the life of the process.
    static QSet<QString>& dismissedRequestIds();

    const MyListing& listing() const { return _listing; }
    bool isEditing() const { return _editing; }
    bool isSetupShown() const;
    PeopleSetup* setup() const { return _setup; }
    bool isLoading() const { return _loading; }
    const QList<Person>& results() const { return _results; }
    qint64 total() const { return _total; }
    const QList<FacetOption>& facetOptions() const { return _facetOptions; }
    QStringList selected(Facet facet) const { return _selected.value(facet); }
    quint64 requestGeneration() const { return _generation; }
    std::optional<Person> lastHidden() const { return _lastHidden; }
    QLineEdit* searchField() const { return _search; }
    PeopleGrid* grid() const { return _grid; }
    InvitationBanner* banner() const { return _banner; }
    FacetDropdown* facetButton(Facet facet) const;
    QScrollArea* scrollArea() const { return _scroll; }
    // The result line's widgets in order, by object name.
    QList<QWidget*> resultItems() const;
    // "loader", "empty" or "grid".
    QString bodyState() const;
    bool isNarrow() const { return _narrow; }

    // The operations of the screen, as its controls run them.
    QCoro::Task<> reload(bool withFacets = true);
    void toggleFilter(Facet facet, const QString& slug);
    void clearFilters();
    void onSearchChanged(const QString& text);
    QCoro::Task<> setListingVisible(bool visible);
    QCoro::Task<> addFriend(Person person);
    void viewProfile(const Person& person);
    void copyUsername(const Person& person);
    void report(const Person& person);
    QCoro::Task<> hide(Person person);
    QCoro::Task<> undoHide();
    QCoro::Task<> block(Person person);
    void editAnswers();
    void dismissBanner();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> boot();
    QCoro::Task<> offerUnblockAndAdd(Person person, QString taggedName);
    void showSnack(const QString& text, const QString& actionLabel = {}, std::function<void()> action = {},
                   bool isError = false);
    bool hasFilters() const;
    QList<Friend> undismissedRequests() const;
    PersonCardBinding card(const Person& person);
    void chooseFace();
    void buildDirectory();
    void buildFilterBar();
    void refreshFilters();
    void refreshResultRow();
    void refreshBody();
    void refreshBanner();
    void applyResults(QList<Person> people, qint64 total);
    QString optionLabel(Facet facet, const QString& slug) const;

    PeopleDiscoveryInputs _inputs;
    PeopleService& _people;
    FriendStore& _friends;
    MyListing _listing;
    bool _editing = false;
    QList<Person> _results;
    qint64 _total = 0;
    QList<FacetOption> _facetOptions;
    QMap<Facet, QStringList> _selected;
    QString _searchText;
    std::optional<Person> _lastHidden;
    bool _loading = true;
    quint64 _generation = 0;
    int _debounce = 0;
    bool _narrow = false;

    QStackedLayout* _faces;
    PeopleSetup* _setup = nullptr;
    QWidget* _directory;
    QScrollArea* _scroll;
    QVBoxLayout* _column;
    InvitationBanner* _banner = nullptr;
    QWidget* _filterBar = nullptr;
    QLineEdit* _search;
    QMap<Facet, FacetDropdown*> _facetButtons;
    FlowRow* _resultRow;
    QStackedWidget* _body;
    QWidget* _empty = nullptr;
    PeopleGrid* _grid;
};

} // namespace belmiq
