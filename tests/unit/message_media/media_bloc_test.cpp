/*
 * Tests MediaBloC against a FakeMediaManager that records requests and answers them when the test
 * says so. A media goes in through loadCachedIfAvailable or getData; what comes out is gathered
 * from the model stream and the failure stream. MediaPathMemory, which maps a media id to a file
 * path, is the state shared with the rest of the process, and the tests check both when it is used
 * and when it is updated.
 */
#include "media_test_support.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/media_manager/media_bloc.h"
#include "utils/media_path_memory.h"

#include <gtest/gtest.h>

namespace {

using Kind = MediaFetchError::Kind;

class MediaBlocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The memory outlives a test, so it is emptied before and after; a path left by another
        // test would be published in place of a lookup.
        MediaPathMemory::clear();
        sub = bloc->stream().listen([this](const MediaModel& m) { published.push_back(m); });
        failureSub = bloc->failureStream().listen([this](const QString& t) { failures.push_back(t); });
    }
    void TearDown() override { MediaPathMemory::clear(); }

    std::shared_ptr<FakeMediaManager> manager = std::make_shared<FakeMediaManager>();
    std::shared_ptr<MediaBloC> bloc = std::make_shared<MediaBloC>(manager);
    std::vector<MediaModel> published;
    std::vector<QString> failures;
    // Declared after the vectors their listeners write into, so the subscriptions are destroyed
    // first.
    Subscription sub;
    Subscription failureSub;
};

Media remote(const QString& id, const QString& type = QStringLiteral("image/png"))
{
    return Media{id, type, QStringLiteral("https://media.example/") + id, false};
}

TEST_F(MediaBlocTest, ALocalMediaIsPublishedAtOnceWithItsOwnPath)
{
    const Media local{QStringLiteral("loc-1"), QStringLiteral("image/jpeg"), QStringLiteral("/tmp/pick.jpg"), true};
    bloc->loadCachedIfAvailable(local);
    // Checked with no wait: a local media is published during the call itself, and the manager is
    // not asked at all.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], (MediaModel{QStringLiteral("loc-1"), false, QStringLiteral("/tmp/pick.jpg")}));
    EXPECT_EQ(MediaPathMemory::find(QStringLiteral("loc-1")), QStringLiteral("/tmp/pick.jpg"));

    std::optional<MediaModel> answered;
    bloc->getData(local, [&](std::optional<MediaModel> m) { answered = m; });
    EXPECT_EQ(answered->url, QStringLiteral("/tmp/pick.jpg"));
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_EQ(manager->cachedAsked, 0);
    EXPECT_TRUE(manager->fetches.empty());
}

TEST_F(MediaBlocTest, TheRememberedPathServesLaterTilesButGetDataAsksTheCacheAgain)
{
    MediaPathMemory::remember(QStringLiteral("md-1"), QStringLiteral("/gone/file.jpeg"));
    bloc->loadCachedIfAvailable(remote(QStringLiteral("md-1")));
    ASSERT_EQ(published.size(), 1u);
    // The remembered path is published without a look at the disk, although this file does not
    // exist. getData below goes to the manager all the same, and its answer replaces the stale
    // path in the memory.
    EXPECT_EQ(published[0].url, QStringLiteral("/gone/file.jpeg"));
    EXPECT_EQ(manager->cachedAsked, 0);

    bloc->getData(remote(QStringLiteral("md-1")));
    EXPECT_TRUE(bloc->isLoading());
    ASSERT_EQ(manager->fetches.size(), 1u);
    manager->answerNext(Result<QString>::success(QStringLiteral("/cache/new.jpeg")));
    ASSERT_TRUE(waitUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published[1].url, QStringLiteral("/cache/new.jpeg"));
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_EQ(MediaPathMemory::find(QStringLiteral("md-1")), QStringLiteral("/cache/new.jpeg"));
}

TEST_F(MediaBlocTest, NothingCachedPublishesNothingAndLeavesTheFlag)
{
    bloc->loadCachedIfAvailable(remote(QStringLiteral("md-2"), QStringLiteral("audio/mpeg")));
    // An event that must not happen cannot be waited for, so the queue is left to run out before
    // the checks.
    settle();
    EXPECT_EQ(manager->cachedAsked, 1);
    EXPECT_TRUE(published.empty());
    EXPECT_FALSE(bloc->isLoading());

    manager->cached.insert(QStringLiteral("md-3"), QStringLiteral("/cache/md3.mp3"));
    bloc->loadCachedIfAvailable(remote(QStringLiteral("md-3"), QStringLiteral("audio/mpeg")));
    ASSERT_TRUE(waitUntil([&] { return published.size() == 1; }));
    EXPECT_EQ(published[0].url, QStringLiteral("/cache/md3.mp3"));
}

TEST_F(MediaBlocTest, AFailedFetchPublishesNothingAndTellsOnlyWhatTheUserShouldKnow)
{
    struct Case {
        Kind kind;
        bool askedByUser;
        bool told;
    };
    // Timeouts, refused addresses or redirects and oversized files are told in any case. A bad
    // status or an empty body is told only when the user asked: Kind::status gives 0 failures for
    // a tile and 1 for the user.
    const Case cases[] = {
        {Kind::timedOut, false, true},     {Kind::refusedAddress, false, true}, {Kind::refusedRedirect, false, true},
        {Kind::tooLarge, false, true},     {Kind::status, false, false},        {Kind::network, false, false},
        {Kind::emptyBody, false, false},   {Kind::status, true, true},          {Kind::emptyBody, true, true},
    };
    for (const Case& c : cases) {
        failures.clear();
        // The outer optional says that the callback ran, the inner one what it was given; a failed
        // fetch gives a filled outer and an empty inner one.
        std::optional<std::optional<MediaModel>> answered;
        bloc->getData(remote(QStringLiteral("md-f")), [&](std::optional<MediaModel> m) { answered = m; }, c.askedByUser);
        manager->answerNext(mediaFailure(c.kind));
        ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
        EXPECT_EQ(*answered, std::nullopt);
        EXPECT_FALSE(bloc->isLoading());
        EXPECT_EQ(failures.size(), c.told ? 1u : 0u) << static_cast<int>(c.kind) << c.askedByUser;
    }
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(MediaBloC::failureText(mediaFailure(Kind::timedOut).getError(), false),
              CustomLocalizationsDelegate::stringsBase->mediaTimedOut());
}

TEST_F(MediaBlocTest, AnAnswerAfterDisposeIsDroppedButTheFileStaysKnown)
{
    bloc->getData(remote(QStringLiteral("md-late")));
    bloc->dispose();
    // Drops the test's own reference while the fetch is open. With the streams silent, the path
    // appearing in MediaPathMemory is the only sign that the answer was handled.
    bloc.reset();
    manager->answerNext(Result<QString>::success(QStringLiteral("/cache/late.jpeg")));
    ASSERT_TRUE(waitUntil([&] { return MediaPathMemory::find(QStringLiteral("md-late")).has_value(); }));
    EXPECT_TRUE(published.empty());
}

}  // namespace
