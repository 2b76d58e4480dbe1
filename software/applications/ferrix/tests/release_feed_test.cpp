/*
 * Parses small JSON documents with ReleaseFeed::parse and checks what is kept for a given platform
 * and running version. Releases are filtered by platform and age, messages by a version condition,
 * and latestRelease then picks one release from those kept. The helpers turn literals into
 * versions and documents, so that a test reads as JSON in and feed out. Since json() reports
 * malformed text as a failure, the test of unreadable documents goes round it and calls Qt's
 * parser directly.
 */
#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "appengine/feed/release_feed.h"

namespace {

SoftwareVersion v(const char* text)
{
    return SoftwareVersion::fromString(QString::fromLatin1(text));
}

QJsonDocument json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // Without this a slip in a test's JSON would pass for an empty feed, which some tests expect.
    // EXPECT and not ASSERT, because the function returns a value.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document;
}

ReleaseFeed parse(const char* text, const char* running, const QByteArray& platform = "linux")
{
    return ReleaseFeed::parse(json(text), platform, v(running));
}

// Keeps the order in which the feed holds its releases, so comparing the result checks the sorting
// as well.
std::vector<SoftwareVersion> versionsOf(const ReleaseFeed& feed)
{
    std::vector<SoftwareVersion> versions;
    for (const auto& [version, info] : feed.releases)
        versions.push_back(version);
    return versions;
}

} // namespace

TEST(ReleaseFeed, KeepsOnlyNewerReleasesForThePlatformOldestFirst)
{
    const ReleaseFeed feed = parse(R"({"releases": [
        {"version": "2.4.1", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.4.1"}]},
        {"version": "2.4.3", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.4.3"}]},
        {"version": "2.4.2", "platforms": [{"os": "linux", "downloadpage": "https://example.test/2.4.2"}]},
        {"version": "2.6.0", "notes": "<b>new</b>", "platforms": [{"os": "macos"}, {"os": "linux", "downloadpage": "https://example.test/2.6"}]},
        {"version": "2.7.0 BETA1", "platforms": [{"os": "linux"}]},
        {"version": "2.8", "platforms": [{"os": "Linux"}]},
        {"version": "2.9", "platforms": [{"os": "macos"}]},
        {"version": "nonsense", "platforms": [{"os": "linux"}]},
        {"version": "0.0.0", "platforms": [{"os": "linux"}]},
        "not an object",
        {"version": "3.0", "platforms": ["linux", {}]}
    ]})",
                                   "2.4.1");
    // 2.4.3 is listed before 2.4.2 and comes out after it. 2.6.0 names linux only as its second
    // platform, so the whole list is searched. The beta stays although the running version is a
    // full release; 3.0 goes because neither a bare string nor an empty object names a platform.
    EXPECT_EQ(versionsOf(feed), (std::vector<SoftwareVersion>{v("2.4.2"), v("2.4.3"), v("2.6.0"), v("2.7.0 BETA1")}))
        << "the running version itself, other platforms, a capital L and unreadable versions are left out";
    const auto release = feed.releaseFor(v("2.6.0"));
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->downloadPage, QUrl(QStringLiteral("https://example.test/2.6")));
    EXPECT_EQ(release->notes, QStringLiteral("<b>new</b>"));
    EXPECT_TRUE(feed.releaseFor(v("2.7.0 BETA1"))->downloadPage.isEmpty()) << "a platform without URLs still counts";
    EXPECT_FALSE(feed.releaseFor(v("2.4.1")).has_value());
}

TEST(ReleaseFeed, TheFirstReleaseListedForAVersionWins)
{
    const ReleaseFeed feed = parse(R"({"releases": [
        {"version": "3.2.2", "notes": "first", "platforms": [{"os": "linux", "downloadpage": "https://a.test/", "downloadfile": "https://a.test/setup"}]},
        {"version": "3.2.2", "notes": "second", "platforms": [{"os": "linux", "downloadpage": "https://b.test/"}]}
    ]})",
                                   "3.2.1");
    // Asserted first, since the lines below dereference the optional without looking.
    ASSERT_EQ(feed.releases.size(), 1u);
    EXPECT_EQ(feed.releaseFor(v("3.2.2"))->notes, QStringLiteral("first"));
    EXPECT_EQ(feed.releaseFor(v("3.2.2"))->downloadPage.host(), QStringLiteral("a.test"));
    EXPECT_EQ(feed.releaseFor(v("3.2.2"))->downloadFile.path(), QStringLiteral("/setup"));
}

TEST(ReleaseFeed, AskedForAnotherPlatformNameItMatchesThatNameExactly)
{
    const char* text = R"({"releases": [{"version": "3.3", "platforms": [{"os": "win32"}]},
                                        {"version": "3.4", "platforms": [{"os": "Win32"}]}]})";
    EXPECT_EQ(versionsOf(parse(text, "3.2.1", "win32")), std::vector<SoftwareVersion>{v("3.3")});
    EXPECT_TRUE(parse(text, "3.2.1", "linux").releases.empty());
}

// A string condition is either a list of release kinds joined by "|" or one exact version; an
// object gives a range. Kinds must match to the letter, so "rc" and "RC " with its blank find
// nothing. In a range "from" and "to" include their bound while "after" and "before" exclude it:
// from 3.0 before 3.2 takes 3.0 and 3.1.9 but not 3.2.
TEST(ReleaseFeed, MessagesAreKeptByTheirVersionCondition)
{
    struct Row
    {
        const char* condition; // the JSON value of "version"; null: absent
        const char* running;
        bool shown;
    };
    // Two lower or two upper bounds together hide the message even where the version meets both,
    // as 3.1 does with from 3.0 and after 2.9. A bound that is not a string is ignored, so
    // {"from": 3, "to": "3.2"} still takes 1.0. An empty object takes every version in the table,
    // but an absent condition or one of another JSON type hides the message.
    const Row rows[] = {
        {R"("RC|BETA")", "3.3.0 RC1", true},
        {R"("RC|BETA")", "3.3.0 BETA2", true},
        {R"("RC|BETA")", "3.3.0", false},
        {R"("RC|BETA")", "3.3.0 DEBUG1", false},
        {R"("RELEASE")", "3.3.0", true},
        {R"("RELEASE")", "3.3.0 RC1", false},
        {R"("RELEASE|RC")", "3.3.0 RC1", true},
        {R"("rc")", "3.3.0 RC1", false},
        {R"("release")", "3.3.0", false},
        {R"("RC |BETA")", "3.3.0 RC1", false},
        {R"("3.2.1")", "3.2.1", true},
        {R"("3.2.1")", "3.2.1 RC1", false},
        {R"("3.2.1 RC1")", "3.2.1 RC1", true},
        {R"("3.2.1 RC1")", "3.2.1 RC2", false},
        {R"({"from": "3.0", "before": "3.2"})", "3.0", true},
        {R"({"from": "3.0", "before": "3.2"})", "3.1.9", true},
        {R"({"from": "3.0", "before": "3.2"})", "3.2", false},
        {R"({"from": "3.0", "before": "3.2"})", "2.9.9", false},
        {R"({"from": "3.0", "after": "2.9"})", "3.1", false},
        {R"({"to": "3.2", "before": "3.4"})", "3.1", false},
        {R"({"to": "2.4"})", "2.4.0", true},
        {R"({"to": "2.4"})", "2.4.1", false},
        {R"({"after": "2.4"})", "2.4.0", false},
        {R"({"after": "2.4"})", "2.4.1", true},
        {R"({"from": 3, "to": "3.2"})", "1.0", true},
        {R"({})", "1.0", true},
        {R"({})", "9.9.9 DEBUG3", true},
        {nullptr, "3.2.1", false},
        {"null", "3.2.1", false},
        {"3", "3.2.1", false},
        {"true", "3.2.1", false},
        {R"(["RELEASE"])", "3.2.1", false},
    };
    for (const Row& row : rows) {
        // The condition is pasted in as raw JSON, which is why the string rows carry their own
        // quotes. A null pointer leaves the key out, which is a different case from the JSON value
        // null.
        const QByteArray text = row.condition ? QByteArray(R"({"messages": [{"content": "c", "version": )") + row.condition + "}]}"
                                              : QByteArray(R"({"messages": [{"content": "c"}]})");
        const ReleaseFeed feed = parse(text.constData(), row.running);
        EXPECT_EQ(feed.messages.size(), row.shown ? 1u : 0u)
            << (row.condition ? row.condition : "(absent)") << " for " << row.running;
    }
}

// The empty condition lets each message through, so only the fields decide. Those with an empty or
// missing content and the bare 7 are dropped, which makes "One", third in the list, the first one
// kept.
TEST(ReleaseFeed, MessageFieldsAreReadWithTheirDefaults)
{
    const ReleaseFeed feed = parse(R"({"messages": [
        {"content": "", "title": "empty body", "version": {}},
        {"title": "no body", "version": {}},
        {"content": "<p>one</p>", "title": "One", "subtitle": "first", "priority": "High", "sticky": true, "version": {}},
        {"content": "two", "priority": 1, "sticky": "true", "version": {}},
        {"content": "three", "priority": "HIGH", "title": 5, "version": {}},
        {"content": "four", "priority": "higher", "version": {}},
        7
    ]})",
                                   "3.2.1");
    ASSERT_EQ(feed.messages.size(), 4u);
    EXPECT_EQ(feed.messages[0].title, QStringLiteral("One"));
    EXPECT_EQ(feed.messages[0].subtitle, QStringLiteral("first"));
    EXPECT_EQ(feed.messages[0].content, QStringLiteral("<p>one</p>"));
    // "High" and "HIGH" both give 1, so case does not matter here; "higher" gives 0, so the whole
    // word must match.
    EXPECT_EQ(feed.messages[0].priority, 1);
    EXPECT_TRUE(feed.messages[0].sticky);
    EXPECT_EQ(feed.messages[1].priority, 0) << "a number is no priority";
    EXPECT_FALSE(feed.messages[1].sticky) << "only JSON true is sticky";
    EXPECT_EQ(feed.messages[2].priority, 1);
    EXPECT_TRUE(feed.messages[2].title.isEmpty()) << "a value of the wrong type reads as empty";
    EXPECT_EQ(feed.messages[3].priority, 0);
}

// Covers an array at the top, lists of the wrong type, missing lists and text that does not parse,
// for which Qt returns a null document.
TEST(ReleaseFeed, DocumentsThatAreNotFeedsGiveAnEmptyFeed)
{
    for (const char* text : {"[]", R"({"releases": {}, "messages": "none"})", "{}", "", "{not json"}) {
        const ReleaseFeed feed = ReleaseFeed::parse(QJsonDocument::fromJson(QByteArray(text)), "linux", v("1.0"));
        EXPECT_TRUE(feed.isEmpty()) << text;
    }
}

TEST(ReleaseFeed, TheThreeQueriesFindTheNewestMatchingRelease)
{
    const ReleaseFeed feed = parse(R"({"releases": [
        {"version": "3.2.2", "platforms": [{"os": "linux"}]},
        {"version": "3.3.0 BETA1", "platforms": [{"os": "linux"}]},
        {"version": "3.4.0", "platforms": [{"os": "linux"}]},
        {"version": "3.5.0 DEBUG1", "platforms": [{"os": "linux"}]}
    ]})",
                                   "3.2.1");
    EXPECT_EQ(feed.latestRelease(v("3.2.1"), ReleaseQuery::LatestPatch), v("3.2.2"));
    EXPECT_EQ(feed.latestRelease(v("3.2.1"), ReleaseQuery::LatestUpgrade), v("3.4.0"));
    EXPECT_EQ(feed.latestRelease(v("3.2.1"), ReleaseQuery::LatestPreview), v("3.3.0 BETA1"));
    // When nothing matches, the result is an empty version, so callers must test isEmpty() before
    // using it.
    EXPECT_TRUE(ReleaseFeed().latestRelease(v("3.2.1"), ReleaseQuery::LatestPatch).isEmpty());
    EXPECT_TRUE(feed.latestRelease(v("4.0"), ReleaseQuery::LatestUpgrade).isEmpty())
        << "no release of a later line";
}
