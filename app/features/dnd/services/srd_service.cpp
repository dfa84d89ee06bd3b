/*
 * Fetches reference data and cleans up its text for the rest of the service. A request asks the
 * community proxy first and falls back to the public address after any failure there; getJson does
 * this for SRD paths and fiveToolsJson for 5etools files. The higher lookups build on these two,
 * check the answer's shape and keep results in one process-wide Caches object. The sources are
 * installed lazily on first use or replaced by setSources, which also empties the caches.
 */
#include "features/dnd/services/srd_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/http_client.h"
#include "core/config/env.h"
#include "core/services/request_path.h"
#include "features/dnd/services/srd_caches.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace belmiq {

namespace srd_detail {

// The single cache instance, made on first use. clearCaches assigns over it in place, so this
// reference stays valid, but references and iterators to its contents do not.
Caches& caches() {
    static Caches made;
    return made;
}

QString text(const Json& object, const char* key) {
    return JsonReader(object).text(key);
}

// Returns a reference, so callers keep the document in a named variable while they loop over the
// result.
const Json& list(const Json& object, const char* key) {
    return JsonReader(object).array(key);
}

const Json& object(const Json& object, const char* key) {
    // A missing key yields this shared empty object; being static, it is still alive after the
    // return, and lookups in it simply find nothing.
    static const Json empty = Json::object();
    const std::optional<JsonReader> found = JsonReader(object).object(key);
    return found ? found->json() : empty;
}

qint64 integer(const Json& object, const char* key, qint64 fallback) {
    return JsonReader(object).truncated(key, fallback);
}

// Returns its argument, so a check can wrap the first use of a value: text(requireObject(element),
// "name").
const Json& requireObject(const Json& value) {
    if (!value.is_object())
        throw JsonFormatError("expected a JSON object");
    return value;
}

// Joins a folder and one encoded segment: "monsters" and "aboleth" give "monsters/aboleth". An
// index that srdSegment refuses throws, so no request leaves its folder.
QString under(const QString& folder, const QString& index) {
    const std::optional<QString> segment = srdSegment(index);
    if (!segment)
        throw JsonFormatError("unusable reference index");
    return folder + u'/' + *segment;
}

} // namespace srd_detail

using namespace srd_detail;

namespace {

// Empty until sources() or setSources() first fills it.
std::optional<SrdSources>& installedSources() {
    static std::optional<SrdSources> sources;
    return sources;
}

// Used when the sources name no client. It is created on first need and kept until the process
// ends, whatever sources are installed later.
HttpClient& ownHttpClient() {
    static const std::unique_ptr<HttpClient> client = createHttpClient();
    return *client;
}

// A value made only of whitespace counts as unset and gives the fallback.
QString setting(const char* key, const char* fallback) {
    const QString value = env(QString::fromLatin1(key)).trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// The body as UTF-8: by the declared charset; without one, JSON as UTF-8 and anything else as Latin-1.
QByteArray utf8Body(const HttpResponse& response) {
    // Lower-casing lets the searches and comparisons below ignore the case of the header.
    const QByteArray type = response.header("content-type").value_or(QByteArray()).toLower();
    const qsizetype at = type.indexOf("charset=");
    QByteArray charset;
    if (at >= 0) {
        // 8 is the length of "charset=". From a header ending in charset="utf-8"; x=1 the cut at
        // the semicolon leaves "utf-8" in quotes, and removing the quotes leaves the bare name.
        charset = type.mid(at + 8);
        charset = charset.left(charset.indexOf(';') < 0 ? charset.size() : charset.indexOf(';')).trimmed();
        charset.replace('"', "");
    } else if (!type.contains("json")) {
        charset = "iso-8859-1";
    }
    // The charset is empty here when the type is JSON without a declared one, or when the
    // declaration has no value; the bytes then pass through as UTF-8.
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        return response.body;
    QStringDecoder decoder(charset.constData());
    // A charset that Qt cannot decode leaves the body as it came, and the JSON parser judges it.
    if (!decoder.isValid())
        return response.body;
    const QString decoded = decoder(response.body);
    return decoded.toUtf8();
}

// Throws SrdSourceError for any status but 200, with the label naming the request, and
// JsonFormatError when the parsed body is not an object. The strings are taken by value because a
// reference could dangle once the coroutine suspends.
QCoro::Task<Json> publicGet(QString url, QString label) {
    const SrdSources& from = SrdService::sources();
    HttpClient& http = from.http ? *from.http : ownHttpClient();
    HttpRequest request{"GET", QUrl(url), {}, std::nullopt, std::nullopt};
    const HttpResponse response = co_await http.send(std::move(request), from.publicTimeoutMs);
    if (response.status != 200)
        throw SrdSourceError(
            (label + QStringLiteral(" -> HTTP ") + QString::number(response.status)).toStdString());
    Json decoded = parseJson(utf8Body(response));
    requireObject(decoded);
    co_return decoded;
}

// The proxy's answer, or none after any failure of it.
QCoro::Task<std::optional<Json>> viaProxy(QString path) {
    try {
        const SrdSources& from = SrdService::sources();
        // An unset std::function would throw when called, so it is tested first. The function is
        // asked on each request, which lets a newly selected community take effect at once.
        const std::shared_ptr<ApiClient> client = from.proxy ? from.proxy() : nullptr;
        if (!client)
            co_return std::nullopt;
        Json answer = co_await client->get(path);
        // An answer that is not an object counts as a failure too, so the public source gets its
        // turn and callers can rely on receiving an object.
        if (answer.is_object())
            co_return answer;
    } catch (...) {
    }
    co_return std::nullopt;
}

QStringList namesOf(const Json& answer) {
    QStringList names;
    for (const Json& element : list(answer, "results")) {
        const QString name = text(requireObject(element), "name");
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

std::optional<QString> srdSegment(const QString& index) {
    // Dots survive percent-encoding, so "." and ".." have to be refused by hand; encoded or not,
    // they would change the folder.
    if (index.isEmpty() || index == u"." || index == u"..")
        return std::nullopt;
    return pathSegment(index);
}

void sortSpellList(QList<SrdSpellRef>& spells) {
    // The sort is stable, so spells equal in level and name keep their order. Level decides first:
    // a level 0 "Light" comes before a level 1 "Alarm". Comparison is case-sensitive, which puts
    // "Z" before "a".
    std::stable_sort(spells.begin(), spells.end(), [](const SrdSpellRef& a, const SrdSpellRef& b) {
        return a.level != b.level ? a.level < b.level
                                  : QStringView(a.name).compare(b.name, Qt::CaseSensitive) < 0;
    });
}

SrdSources SrdSources::process() {
    SrdSources made;
    made.proxy = [] { return ApiConfig::instance().communityApi(); };
    made.srdApiBase = setting("SRD_API_BASE", "https://www.dnd5eapi.co/api/2014");
    made.fiveToolsDataBase = setting(
        "FIVETOOLS_DATA_BASE", "https://raw.githubusercontent.com/5etools-mirror-3/5etools-src/main/data");
    made.fiveToolsTokenBase =
        setting("FIVETOOLS_TOKEN_BASE",
                "https://raw.githubusercontent.com/5etools-mirror-3/5etools-img/main/bestiary/tokens/");
    return made;
}

const SrdSources& SrdService::sources() {
    std::optional<SrdSources>& installed = installedSources();
    if (!installed)
        installed = SrdSources::process();
    return *installed;
}

// The caches are emptied as well, since they hold answers from the sources being replaced.
void SrdService::setSources(SrdSources sources) {
    installedSources() = std::move(sources);
    clearCaches();
}

void SrdService::clearCaches() {
    caches() = Caches();
}

// The path has no leading slash and its segments must already be encoded: "monsters" is asked as
// /srd/monsters on the proxy, then as /monsters under the public base. Nothing is cached here;
// callers that want that do it themselves.
QCoro::Task<Json> SrdService::getJson(QString path) {
    std::optional<Json> proxied = co_await viaProxy(QStringLiteral("/srd/") + path);
    if (proxied)
        co_return std::move(*proxied);
    Json fetched = co_await publicGet(sources().srdApiBase + u'/' + path, QStringLiteral("SRD API ") + path);
    co_return fetched;
}

QCoro::Task<QStringList> SrdService::listIndexes(QString path) {
    const Json answer = co_await getJson(path);
    QStringList indexes;
    for (const Json& element : list(answer, "results")) {
        const QString index = text(requireObject(element), "index");
        if (!index.isEmpty())
            indexes << index;
    }
    co_return indexes;
}

// Caches whole documents by path, whichever source answered. A failure of the public source throws
// before the insert, so it is not remembered.
QCoro::Task<Json> SrdService::fiveToolsJson(QString path) {
    if (const auto cached = caches().fiveTools.constFind(path); cached != caches().fiveTools.constEnd())
        co_return *cached;
    std::optional<Json> proxied = co_await viaProxy(QStringLiteral("/ftools/") + path);
    Json document;
    if (proxied)
        document = std::move(*proxied);
    else
        document = co_await publicGet(sources().fiveToolsDataBase + u'/' + path,
                                      QStringLiteral("5etools mirror ") + path);
    caches().fiveTools.insert(path, document);
    co_return document;
}

// Replaces a tag with its first argument and drops whatever follows a bar: "{@spell fireball|phb}"
// becomes "fireball" and "{@damage 2d6}" becomes "2d6". A tag without an argument, such as "{@h}",
// disappears.
QString SrdService::cleanFiveToolsTags(const QString& text) {
    static const QRegularExpression tag(QStringLiteral(R"(\{@\w+\s*([^}|]*)(\|[^}]*)?\})"));
    QString cleaned = text;
    cleaned.replace(tag, QStringLiteral("\\1"));
    return cleaned.trimmed();
}

namespace {

// Walks nested entries depth first, adding one part per string. An object gives its name with a
// colon, then its entries, then its items, so a heading always precedes its text. Numbers,
// booleans and nulls add nothing.
void collectEntries(const Json& value, QStringList& parts) {
    if (value.is_string()) {
        parts << SrdService::cleanFiveToolsTags(jsonToQString(value));
    } else if (value.is_array()) {
        for (const Json& element : value)
            collectEntries(element, parts);
    } else if (value.is_object()) {
        if (const auto name = value.find("name"); name != value.end() && name->is_string())
            parts << jsonToQString(*name) + u':';
        if (const auto entries = value.find("entries"); entries != value.end())
            collectEntries(*entries, parts);
        if (const auto items = value.find("items"); items != value.end())
            collectEntries(*items, parts);
    }
}

} // namespace

QString SrdService::flattenFiveToolsEntries(const Json& value) {
    QStringList parts;
    collectEntries(value, parts);
    // Strings that cleaning left empty would otherwise show up as extra blank lines in the joined
    // text.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("\n\n"));
}

// Derives an SRD-style index from a display name: "Blindness/Deafness" becomes
// "blindness-deafness", and "Hunter's Mark (Ritual)" becomes "hunters-mark".
QString SrdService::spellIndexFromName(const QString& name) {
    static const QRegularExpression trailingGroup(QStringLiteral(R"(\s*\([^()]*\)\s*\z)"));
    static const QRegularExpression foreign(QStringLiteral(R"([^a-z0-9\s/-])"));
    static const QRegularExpression separators(QStringLiteral(R"([\s/]+)"));
    QString index = name;
    // The order matters. The group goes while its parentheses still mark it, and lower-casing
    // comes before the filter, which would delete capitals. The filter spares slashes and spaces
    // so that the last step can turn them into hyphens.
    index.remove(trailingGroup);
    index = index.toLower();
    index.remove(foreign);
    index.replace(separators, QStringLiteral("-"));
    return index;
}

// Accepts either a key with its folder, such as "equipment/longsword", or a plain index, which is
// looked up among equipment and then magic items. Results are cached under the key as given, so
// the two forms of one item are separate entries.
QCoro::Task<Json> SrdService::equipment(QString key) {
    if (const auto cached = caches().equipmentDetails.constFind(key);
        cached != caches().equipmentDetails.constEnd())
        co_return *cached;
    Json item;
    if (key.contains(u'/')) {
        // Only a listed item's own key goes out as a path: a folder of items and a plain index.
        const QString folder = key.section(u'/', 0, 0);
        if ((folder != u"equipment" && folder != u"magic-items") || key.count(u'/') != 1)
            throw JsonFormatError("unusable reference index");
        item = co_await getJson(under(folder, key.section(u'/', 1)));
    } else {
        // Built outside the try, so an unusable index throws at once instead of being taken for a
        // failed lookup.
        const QString equipmentPath = under(QStringLiteral("equipment"), key);
        bool found = false;
        try {
            item = co_await getJson(equipmentPath);
            found = true;
        } catch (...) {
        }
        // The second request waits until here because co_await is not allowed inside a catch
        // handler. Its error reaches the caller, since it was the last source tried.
        if (!found)
            item = co_await getJson(under(QStringLiteral("magic-items"), key));
    }
    caches().equipmentDetails.insert(key, item);
    co_return item;
}

namespace {

// The answer, or none when it failed.
QCoro::Task<std::optional<Json>> tolerantGet(QString path) {
    try {
        Json answer = co_await SrdService::getJson(path);
        co_return answer;
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<QList<SrdMonsterRef>> SrdService::equipmentList() {
    if (caches().equipmentList)
        co_return *caches().equipmentList;
    // QCoro tasks start when they are created, so both requests are under way before the first is
    // awaited. tolerantGet turns a failure into an empty optional, so one list can still be shown
    // without the other; if both fail, the result is an empty list.
    QCoro::Task<std::optional<Json>> mundane = tolerantGet(QStringLiteral("equipment"));
    QCoro::Task<std::optional<Json>> magic = tolerantGet(QStringLiteral("magic-items"));
    const std::optional<Json> mundaneAnswer = co_await std::move(mundane);
    const std::optional<Json> magicAnswer = co_await std::move(magic);
    QList<SrdMonsterRef> items;
    for (const auto& [answer, prefix] :
         {std::pair{&mundaneAnswer, "equipment/"}, std::pair{&magicAnswer, "magic-items/"}}) {
        if (!*answer)
            continue;
        for (const Json& element : list(**answer, "results")) {
            const std::optional<QString> segment = srdSegment(text(requireObject(element), "index"));
            // The folder prefix makes the index a complete key for equipment() and records which
            // list the item came from.
            if (segment)
                items.append({QLatin1String(prefix) + *segment, text(element, "name")});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const SrdMonsterRef& a, const SrdMonsterRef& b) {
        return QStringView(a.name).compare(b.name, Qt::CaseSensitive) < 0;
    });
    // A list that a failure left short is not kept: the next call asks again.
    if (mundaneAnswer && magicAnswer)
        caches().equipmentList = items;
    co_return items;
}

QCoro::Task<QStringList> SrdService::languages() {
    if (caches().languages)
        co_return *caches().languages;
    const Json answer = co_await getJson(QStringLiteral("languages"));
    caches().languages = namesOf(answer);
    // Nothing suspends between filling the cache and reading it back, so the optional is certain
    // to hold a value here.
    co_return *caches().languages;
}

QCoro::Task<QStringList> SrdService::proficiencies() {
    if (caches().proficiencies)
        co_return *caches().proficiencies;
    const Json answer = co_await getJson(QStringLiteral("proficiencies"));
    caches().proficiencies = namesOf(answer);
    co_return *caches().proficiencies;
}

// Returns none when the lookup fails for any reason, including an unusable index, because under()
// runs inside the try. An empty string is different: the trait was found but has no text.
QCoro::Task<std::optional<QString>> SrdService::traitDesc(QString index) {
    if (const auto cached = caches().traitDesc.constFind(index); cached != caches().traitDesc.constEnd())
        co_return *cached;
    std::optional<QString> description;
    try {
        const Json trait = co_await getJson(under(QStringLiteral("traits"), index));
        QStringList paragraphs;
        for (const Json& paragraph : list(trait, "desc"))
            paragraphs << jsonToQString(paragraph);
        description = paragraphs.join(QStringLiteral("\n\n"));
    } catch (...) {
        description.reset();
    }
    // Failures are stored too, as an empty optional, so a failed index is not asked for again
    // until the caches are cleared.
    caches().traitDesc.insert(index, description);
    co_return description;
}

} // namespace belmiq
