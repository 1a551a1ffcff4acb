// The record store library on its own: ids, persistence and what a damaged or half-written file does.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "linkdial/api/linkdial.h"
#include "tests/common/test_support.h"

namespace {

// Each export is looked up while the struct is built, so lib must stay the first member: the
// function pointers are set in declaration order and Get reads lib. A missing export leaves its
// pointer null, and the destructor closes the store only when CloseDB was found.
struct Recbase {
    HMODULE lib = ::LoadLibraryW((std::wstring(TEST_BINARY_DIR) + L"\\bin\\Recbase.dll").c_str());
    template <typename F> F Get(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(lib, name)));
    }
    int (*Open)(const char*) = Get<int (*)(const char*)>("OpenDB");
    int (*Close)() = Get<int (*)()>("CloseDB");
    int (*Add)(VKOBI_ConnectRecord*) = Get<int (*)(VKOBI_ConnectRecord*)>("DB_DataAddNewRecord");
    int (*Delete)(int32_t) = Get<int (*)(int32_t)>("DB_DataDeleteRecordByID");
    int (*DeleteAll)() = Get<int (*)()>("DB_DataDeleteAllRecord");
    int (*All)(int32_t*,
               VKOBI_ConnectRecord*) = Get<int (*)(int32_t*, VKOBI_ConnectRecord*)>("DB_DataGetAllRecord");
    ~Recbase() {
        if (Close)
            Close();
        ::FreeLibrary(lib);
    }

    // Follows the two-call protocol: a null array asks only for the count, then an array of n + 1
    // entries is filled. The extra entry keeps the buffer non-empty even when the store holds no
    // records.
    std::vector<int32_t> Ids() {
        int32_t n = 0;
        EXPECT_NE(All(&n, nullptr), 0);
        std::vector<VKOBI_ConnectRecord> records(static_cast<size_t>(n) + 1);
        EXPECT_NE(All(&n, records.data()), 0);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < n; ++i)
            ids.push_back(records[static_cast<size_t>(i)].RecordID);
        return ids;
    }
    // Returns the id the store writes back into the record, or -1 when adding fails, for example
    // while no store is open.
    int32_t AddOne(uint64_t bytes = 1) {
        VKOBI_ConnectRecord r;
        std::memset(&r, 0, sizeof r);
        r.ConnectType = 1;
        r.ReceiveBytes = bytes;
        return Add(&r) ? r.RecordID : -1;
    }
};

std::wstring Path(const wchar_t* name) {
    return std::wstring(TEST_TEMP_DIR) + L"\\" + name;
}

std::string Utf8Path(const wchar_t* name) {
    return testsupport::Narrow(Path(name));
}

std::string ReadFile(const std::wstring& path) {
    return testsupport::PathExists(path) ? testsupport::ReadBytes(path) : "<missing>";
}

} // namespace

// Ids 1, 2 and 3 are handed out; 3 is then deleted and the next add still gets 4. After DeleteAll,
// the next add gets 5, so ids keep counting past deleted and cleared records, and after reopening.
TEST(Recbase, IdsAreUniqueNeverReusedAndRecordsSurviveReopening) {
    ::DeleteFileW(Path(L"ids.db").c_str());
    Recbase db;
    ASSERT_NE(db.lib, nullptr);
    EXPECT_EQ(db.AddOne(), -1);                         // nothing open yet
    ASSERT_NE(db.Open(Utf8Path(L"ids.db").c_str()), 0); // a missing store is created
    EXPECT_EQ(db.AddOne(), 1);
    EXPECT_EQ(db.AddOne(), 2);
    EXPECT_EQ(db.AddOne(), 3);
    ASSERT_NE(db.Delete(3), 0);
    // A second delete of the same id finds nothing and reports failure.
    EXPECT_EQ(db.Delete(3), 0);
    EXPECT_EQ(db.AddOne(), 4);
    ASSERT_NE(db.Close(), 0);

    ASSERT_NE(db.Open(Utf8Path(L"ids.db").c_str()), 0);
    EXPECT_EQ(db.Ids(), (std::vector<int32_t>{1, 2, 4}));
    ASSERT_NE(db.DeleteAll(), 0);
    EXPECT_EQ(db.AddOne(), 5);
    db.Close();
    ASSERT_NE(db.Open(Utf8Path(L"ids.db").c_str()), 0);
    EXPECT_EQ(db.Ids(), (std::vector<int32_t>{5}));

    // Asking with less room fills only that much.
    db.AddOne();
    VKOBI_ConnectRecord one[2];
    // The 0x55 fill shows what the store did not touch: with n = 1, only one[0] is written and
    // one[1].RecordID keeps 0x55555555.
    std::memset(one, 0x55, sizeof one);
    int32_t n = 1;
    ASSERT_NE(db.All(&n, one), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one[1].RecordID, 0x55555555);
}

TEST(Recbase, DamagedStoresAreRefusedAndLeftAsTheyAre) {
    Recbase db;
    ::DeleteFileW(Path(L"good.db").c_str());
    ASSERT_NE(db.Open(Utf8Path(L"good.db").c_str()), 0);
    db.AddOne(10);
    db.AddOne(20);
    db.Close();
    const std::string good = ReadFile(Path(L"good.db"));

    std::string flipped = good;
    // Changes one byte near the end of a good store, so the store must notice damage in its
    // contents and not just in its size.
    flipped[flipped.size() - 3] ^= 0x40;
    const std::string cases[] = {"not a record store", good.substr(0, good.size() - 10), flipped};
    for (const std::string& bad : cases) {
        testsupport::WriteBytes(Path(L"bad.db"), bad);
        // Each damaged file fails to open and stays byte for byte as written. No store is open
        // afterwards, so adding fails with -1.
        EXPECT_EQ(db.Open(Utf8Path(L"bad.db").c_str()), 0);
        EXPECT_EQ(ReadFile(Path(L"bad.db")), bad); // nothing in it was lost
        EXPECT_EQ(db.AddOne(), -1);
    }

    testsupport::WriteBytes(Path(L"empty.db"), "");
    ASSERT_NE(db.Open(Utf8Path(L"empty.db").c_str()), 0); // an empty file is an empty store
    EXPECT_TRUE(db.Ids().empty());
}

TEST(Recbase, AWriteCutShortLeavesTheStoredRecordsWhole) {
    Recbase db;
    ::DeleteFileW(Path(L"cut.db").c_str());
    ASSERT_NE(db.Open(Utf8Path(L"cut.db").c_str()), 0);
    db.AddOne();
    db.AddOne();
    db.Close();
    // What a crash in the middle of the next write leaves: the unfinished new copy beside the store.
    testsupport::WriteBytes(Path(L"cut.db.new"), "RBDB half a file");
    ASSERT_NE(db.Open(Utf8Path(L"cut.db").c_str()), 0);
    EXPECT_EQ(db.Ids(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ReadFile(Path(L"cut.db.new")), "<missing>");
    EXPECT_EQ(db.AddOne(), 3);
}
