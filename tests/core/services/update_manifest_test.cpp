/*
 * Checks which update manifests are accepted and how two version strings are ordered. The first
 * table splices raw JSON fragments into one template, so a row can change a single field of an
 * otherwise valid document and state whether parsing yields a value. A separate test covers the
 * length limit, texts that are not a JSON object, and the values that come out of a successful
 * parse. The second table feeds version pairs to the comparison, where a malformed candidate must
 * never count as newer.
 */
#include "core/services/update_manifest.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

const QString kHost = QStringLiteral("downloads.example.org");
const QString kDigest = QString(64, u'a');

// The arguments go in verbatim, so a string value must bring its own quotes. That lets a row place
// a bare 1.2 where a string is expected. The extra "notes" key makes every accepted case also show
// that unknown keys do not cause a refusal.
QString manifestText(const QString& version, const QString& url, const QString& sha256, const QString& size) {
    return QStringLiteral(R"({"version":%1,"url":%2,"sha256":%3,"size":%4,"notes":"ignored"})")
        .arg(version, url, sha256, size);
}

// The defaults form a valid manifest, yet accepted defaults to false. A row therefore names the
// one field it spoils and expects refusal, while a row that should pass has to say so.
struct ManifestCase {
    const char* name;
    QString version = QStringLiteral("\"1.2.3\"");
    QString url = QStringLiteral("\"https://downloads.example.org/win/setup.exe\"");
    QString sha256 = QStringLiteral("\"%1\"").arg(kDigest);
    QString size = QStringLiteral("1024");
    bool accepted = false;
};

class ManifestRules : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestRules, AcceptOnlyAWellFormedManifest) {
    const ManifestCase& c = GetParam();
    const std::optional<UpdateManifest> manifest =
        UpdateManifest::parse(manifestText(c.version, c.url, c.sha256, c.size), kHost);
    EXPECT_EQ(manifest.has_value(), c.accepted);
}

// The rows sit on both sides of each limit: two to four version groups, 99999 but not 100000 in a
// group, and 1073741824 bytes but not one more. The host must match as a whole, so a subdomain is
// refused, but letter case does not matter there, while the digest must be lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRules,
    ::testing::Values(
        ManifestCase{.name = "a plain manifest", .accepted = true},
        ManifestCase{.name = "two groups", .version = "\"1.2\"", .accepted = true},
        ManifestCase{.name = "four groups of up to five digits", .version = "\"99999.0.0.1\"", .accepted = true},
        ManifestCase{.name = "one group", .version = "\"1\""},
        ManifestCase{.name = "five groups", .version = "\"1.2.3.4.5\""},
        ManifestCase{.name = "six digits in a group", .version = "\"100000.0\""},
        ManifestCase{.name = "a pre-release version", .version = "\"1.2.3-beta\""},
        ManifestCase{.name = "a version that is a number", .version = "1.2"},
        ManifestCase{.name = "upper-case digest digits", .sha256 = QStringLiteral("\"%1\"").arg(QString(64, u'A'))},
        ManifestCase{.name = "a short digest", .sha256 = QStringLiteral("\"%1\"").arg(QString(63, u'a'))},
        ManifestCase{.name = "size zero", .size = "0"},
        ManifestCase{.name = "the largest size", .size = "1073741824", .accepted = true},
        ManifestCase{.name = "one byte over the largest size", .size = "1073741825"},
        ManifestCase{.name = "a negative size", .size = "-5"},
        ManifestCase{.name = "a size written as a fraction", .size = "5.0"},
        ManifestCase{.name = "a size written as text", .size = "\"5\""},
        ManifestCase{.name = "plain http", .url = "\"http://downloads.example.org/setup.exe\""},
        ManifestCase{.name = "another host", .url = "\"https://example.org/setup.exe\""},
        ManifestCase{.name = "a subdomain of the host", .url = "\"https://cdn.downloads.example.org/setup.exe\""},
        ManifestCase{.name = "a host in capitals", .url = "\"https://DOWNLOADS.Example.org/setup.exe\"", .accepted = true},
        ManifestCase{.name = "a relative address", .url = "\"/win/setup.exe\""}),
    belmiq::testing::NamedCase());

TEST(ManifestDocument, RefusesTooLongTextsAndNonObjects) {
    const QString valid = manifestText("\"1.2.3\"", "\"https://downloads.example.org/s.exe\"",
                                       QStringLiteral("\"%1\"").arg(kDigest), "10");
    // Spaces inside the object keep it valid JSON; only the length changes.
    const QString longest = valid.left(1) + QString(4'096 - valid.size(), u' ') + valid.mid(1);
    // Padding with 4096 minus the original length brings the text to exactly the limit; this
    // assertion guards that arithmetic before the boundary is tested.
    ASSERT_EQ(longest.size(), 4'096);
    EXPECT_TRUE(UpdateManifest::parse(longest, kHost).has_value());
    // A trailing space is still valid JSON, so only the length of 4097 can cause this refusal.
    EXPECT_FALSE(UpdateManifest::parse(longest + u' ', kHost).has_value());

    // An array is valid JSON but no object, and the next text is an object cut off in the middle.
    EXPECT_FALSE(UpdateManifest::parse(QStringLiteral("[1]"), kHost).has_value());
    EXPECT_FALSE(UpdateManifest::parse(QStringLiteral("{\"version\":"), kHost).has_value());

    const std::optional<UpdateManifest> manifest = UpdateManifest::parse(valid, kHost);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, "1.2.3");
    EXPECT_EQ(manifest->url, QUrl("https://downloads.example.org/s.exe"));
    EXPECT_EQ(manifest->sha256, kDigest);
    EXPECT_EQ(manifest->size, 10);
}

struct VersionCase {
    const char* name;
    QString candidate;
    QString current;
    bool newer;
};

class VersionOrder : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionOrder, ComparesNumberByNumber) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(isNewerVersion(c.candidate, c.current), c.newer);
}

// Groups compare as numbers: 1.10.0 beats 1.9.9 because 10 > 9, although it sorts lower as text. A
// shorter version is padded with zeros, so 1.2 equals 1.2.0. A current version with a pre-release
// part gives false even against 9.0.0, whereas a "+" suffix on it is ignored. The long candidate
// has 2 + 31 = 33 characters, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionOrder,
    ::testing::Values(VersionCase{"a two digit group beats a one digit one", "1.10.0", "1.9.9", true},
                      VersionCase{"a missing group counts as zero", "1.2", "1.2.0", false},
                      VersionCase{"an extra non zero group is newer", "1.2.1", "1.2", true},
                      VersionCase{"the same version", "2.0.0", "2.0.0", false},
                      VersionCase{"an older version", "1.9", "1.10", false},
                      VersionCase{"a pre-release current version", "9.0.0", "1.2.3-beta", false},
                      VersionCase{"an empty group", "1..2", "1.0", false},
                      VersionCase{"a signed group", "1.+2", "1.0", false},
                      VersionCase{"a version over 32 characters", "1." + QString(31, u'1'), "1.0", false},
                      VersionCase{"a build suffix on the current version", "1.2.4", "1.2.3+45", true},
                      VersionCase{"the same version with a build suffix", "1.2.3", "1.2.3+45", false},
                      VersionCase{"an older version than one with a build suffix", "1.2.2", "1.2.3+build.7", false}),
    belmiq::testing::NamedCase());

} // namespace
