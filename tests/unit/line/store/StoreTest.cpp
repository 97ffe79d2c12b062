#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sys/stat.h>

#include "base/TempFolder.h"
#include "store/Digest.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "wire/Error.h"

namespace zelline {
namespace {

using testing::HasSubstr;

// The status and words of the error that `call` throws.
template <typename Call>
std::pair<Exit, std::string> Thrown(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return {error.Status(), error.what()};
    }
    ADD_FAILURE() << "nothing was thrown";
    return {Exit::Success, ""};
}

unsigned ModeOf(const std::string& path) {
    struct stat about {};
    EXPECT_EQ(::stat(path.c_str(), &about), 0) << path;
    return about.st_mode & 0777U;
}

int Count(Store& store, const char* query) {
    int count = -1;
    store.Do([&](soci::session& sql) { sql << query, soci::into(count); });
    return count;
}

constexpr char kAddItem[] =
    "INSERT INTO item (digest, type, name, content, state, added, changed) VALUES ('d', 't', 'n', 'c', 'free', "
    "'', '')";

class StoreFile : public testing::Test {
  protected:
    tests::TempFolder m_folder;
    std::string m_path = m_folder.At("line.db").string();
};

TEST_F(StoreFile, IsMadeForItsOwnerAlone) {
    const Store store(m_path);
    EXPECT_EQ(ModeOf(m_path), 0600U);
    EXPECT_EQ(ModeOf(m_path + ".lock"), 0600U);
    EXPECT_EQ(store.Name(), m_path);
    EXPECT_FALSE(store.IsServer());
}

TEST_F(StoreFile, ThatOthersMayReadIsRefused) {
    { const Store made(m_path); }
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    const auto [status, words] = Thrown([&] { const Store store(m_path); });
    EXPECT_EQ(status, Exit::Unusable);
    EXPECT_THAT(words, HasSubstr("chmod 600"));
}

TEST_F(StoreFile, OfAnotherKindIsRefusedAndKept) {
    const std::string other(4096, 'x');
    m_folder.Write("line.db", other);
    ASSERT_EQ(::chmod(m_path.c_str(), 0600), 0);
    const auto [status, words] = Thrown([&] { const Store store(m_path); });
    EXPECT_EQ(status, Exit::Unusable);
    EXPECT_THAT(words, HasSubstr("another kind"));
    EXPECT_EQ(m_folder.Read("line.db"), other);
}

TEST_F(StoreFile, ThatCannotBeMadeIsNoStore) {
    EXPECT_EQ(Thrown([&] { const Store store(m_folder.At("no/line.db").string()); }).first, Exit::Store);
    EXPECT_EQ(Thrown([&] { const Store store(m_folder.Path().string()); }).first, Exit::Store);
    EXPECT_EQ(Thrown([&] { const Store store(""); }).first, Exit::Unusable);
    EXPECT_EQ(Thrown([&] { const Store store("a\"b"); }).first, Exit::Unusable);
}

TEST_F(StoreFile, ANewerOneIsRefusedAndKept) {
    {
        Store made(m_path);
        made.Do([](soci::session& sql) { sql << "UPDATE schema_version SET version = 1000"; });
    }
    const auto [status, words] = Thrown([&] { const Store store(m_path); });
    EXPECT_EQ(status, Exit::Unusable);
    EXPECT_THAT(words, HasSubstr("newer zelline (version 1000"));
}

TEST_F(StoreFile, AnOlderOneBecomesOneOfToday) {
    for (int version = 1; version <= SchemaVersion(); ++version) {
        const std::string path = m_folder.At(std::to_string(version)).string();
        m_folder.Write(std::to_string(version), "");
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        {
            soci::session sql(soci::sqlite3, "db=\"" + path + "\"");
            Migrate(sql, version);
            sql << kAddItem;
        }
        Store store(path);
        EXPECT_EQ(Count(store, "SELECT version FROM schema_version"), SchemaVersion());
        EXPECT_EQ(Count(store, "SELECT COUNT(*) FROM item"), 1);
    }
}

TEST_F(StoreFile, ATransactionIsWholeOrNothing) {
    Store store(m_path);
    EXPECT_THROW(store.Do([](soci::session& sql) {
        sql << kAddItem;
        throw std::logic_error("half");
    }),
                 std::logic_error);
    EXPECT_EQ(Count(store, "SELECT COUNT(*) FROM item"), 0);
    store.Do([](soci::session& sql) { sql << kAddItem; });
    EXPECT_EQ(Thrown([&] { store.Do([](soci::session& sql) { sql << kAddItem; }); }).first, Exit::Store);
    EXPECT_EQ(Count(store, "SELECT COUNT(*) FROM item"), 1);
}

TEST_F(StoreFile, ANoteIsATransactionToo) {
    Store store(m_path);
    store.Note([](soci::session& sql) { sql << kAddItem; });
    EXPECT_EQ(Thrown([&] { store.Note([](soci::session& sql) { sql << kAddItem; }); }).first, Exit::Store);
    Store other(m_path);
    EXPECT_EQ(Count(other, "SELECT COUNT(*) FROM item"), 1);
    EXPECT_EQ(Count(store, "PRAGMA synchronous"), 2) << "whole again";
}

TEST_F(StoreFile, ANameIsTakenByOneAtATime) {
    Store one(m_path);
    Store other(m_path);
    {
        Store first(m_path);
        EXPECT_TRUE(first.Lock("unit A"));
        EXPECT_FALSE(one.Lock("unit A"));
        EXPECT_TRUE(other.Lock("unit B"));
    }
    EXPECT_TRUE(one.Lock("unit A"));
    EXPECT_FALSE(other.Lock("unit A"));
}

TEST(StoreServer, ThatIsAwayIsToldWithoutItsPassword) {
    const auto [status, words] = Thrown([] { const Store store("postgresql://line:secret@127.0.0.1:1/line"); });
    EXPECT_EQ(status, Exit::Store);
    EXPECT_THAT(words, HasSubstr("postgresql://line@127.0.0.1:1/line cannot be reached"));
    EXPECT_THAT(words, testing::Not(HasSubstr("secret")));
}

TEST(Digest, IsSha256) {
    EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(RandomHex(4).size(), 8U);
    EXPECT_NE(RandomHex(8), RandomHex(8));
}

TEST(TimeText, SortsAndHasMilliseconds) {
    EXPECT_THAT(TimeText(), testing::MatchesRegex("20..-..-..T..:..:..\\....Z"));
}

}  // namespace
}  // namespace zelline
