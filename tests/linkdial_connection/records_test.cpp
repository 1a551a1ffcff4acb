// Record and statistics queries through the exports, over the real record store in the application folder.
#include <algorithm>

#include "tests/linkdial_connection/linkdial_fixture.h"

namespace {

// Builds a zeroed record with the fields the queries filter and sum; RecordID stays 0 for the
// store to assign.
VKOBI_ConnectRecord Record(int32_t type, int64_t start, uint64_t received, uint64_t sent, uint64_t duration) {
    VKOBI_ConnectRecord r;
    std::memset(&r, 0, sizeof r);
    r.ConnectType = type;
    std::strcpy(r.APN, "internet");
    r.StartTime = start;
    r.ReceiveBytes = received;
    r.SendBytes = sent;
    r.Duration = duration;
    return r;
}

// Asks for the count first, then fetches into an array one larger than that count and trims it to
// the number returned.
std::vector<VKOBI_ConnectRecord> Query(int64_t start, int64_t end, int32_t type) {
    int32_t n = 0;
    EXPECT_EQ(VKOBI_DataGetConnectRecord(start, end, type, &n, nullptr), VKOBI_OK);
    std::vector<VKOBI_ConnectRecord> all(static_cast<size_t>(n) + 1);
    EXPECT_EQ(VKOBI_DataGetConnectRecord(start, end, type, &n, all.data()), VKOBI_OK);
    all.resize(static_cast<size_t>(n));
    return all;
}

std::vector<int64_t> Starts(const std::vector<VKOBI_ConnectRecord>& records) {
    std::vector<int64_t> s;
    for (const auto& r : records)
        s.push_back(r.StartTime);
    return s;
}

// Each test starts from exactly four records: types 1, 1, 2 and 6, started at 500, 1000, 1500 and
// 2000, received 100 to 400 bytes, sent 10 to 40 bytes, and lasting 5 to 8.
class RecordsTest : public LinkdialTest {
protected:
    void SetUp() override {
        LinkdialTest::SetUp();
        ASSERT_EQ(VKOBI_DataDeleteConnectRecord(-1), VKOBI_OK);
        VKOBI_ConnectRecord records[] = {Record(1, 500, 100, 10, 5), Record(1, 1000, 200, 20, 6),
                                         Record(2, 1500, 300, 30, 7), Record(6, 2000, 400, 40, 8)};
        ASSERT_EQ(VKOBI_DataSetConnectRecord(4, records), VKOBI_OK);
        // The records are taken as copies: the ids the store assigns are not written back into
        // this array.
        EXPECT_EQ(records[0].RecordID, 0); // the caller's array is left as given
    }
};

} // namespace

TEST_F(RecordsTest, QueriesFilterByTypeAndStartTime) {
    std::vector<VKOBI_ConnectRecord> all = Query(-1, -1, 0);
    ASSERT_EQ(Starts(all), (std::vector<int64_t>{500, 1000, 1500, 2000}));
    std::vector<int32_t> ids;
    for (const auto& r : all)
        ids.push_back(r.RecordID);
    std::sort(ids.begin(), ids.end());
    EXPECT_GT(ids.front(), 0);
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()); // unique

    struct Case {
        int64_t start, end;
        int32_t type;
        std::vector<int64_t> starts;
        uint64_t received, sent, duration;
    } cases[] = {
        {-1, -1, 5, {500, 1000, 1500}, 600, 60, 18}, // every dial-up kind below 5
        {1000, -1, 0, {1000, 1500, 2000}, 900, 90, 21},
        {1000, 1500, 0, {1000, 1500}, 500, 50, 13},
        {-1, 999, 0, {500}, 100, 10, 5},
        {-1, -1, 1, {500, 1000}, 300, 30, 11},
        {-1, -1, 6, {2000}, 400, 40, 8},
        {-1, -1, 3, {}, 0, 0, 0},
        {3000, -1, 0, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.start << " to " << c.end);
        EXPECT_EQ(Starts(Query(c.start, c.end, c.type)), c.starts);
        VKOBI_StatisticsInfo sum;
        // Filling the result with 0x55 first shows that the call writes every total, including the
        // zeros when no record matches.
        std::memset(&sum, 0x55, sizeof sum);
        ASSERT_EQ(VKOBI_DataGetStatisticsInfo(c.start, c.end, c.type, &sum), VKOBI_OK);
        EXPECT_EQ(sum.ReceiveTotal, c.received);
        EXPECT_EQ(sum.SendTotal, c.sent);
        EXPECT_EQ(sum.DurationTotal, c.duration);
    }

    // An array sized by an earlier count is never written past.
    VKOBI_ConnectRecord two[3];
    std::memset(two, 0x55, sizeof two);
    // With room for two, only two of the four records are copied, and n reports 2, not 4.
    int32_t n = 2;
    ASSERT_EQ(VKOBI_DataGetConnectRecord(-1, -1, 0, &n, two), VKOBI_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(two[2].RecordID, 0x55555555);
}

TEST_F(RecordsTest, DeleteByIdAndAllReachTheStore) {
    std::vector<VKOBI_ConnectRecord> all = Query(-1, -1, 0);
    ASSERT_EQ(all.size(), 4u);
    ASSERT_EQ(VKOBI_DataDeleteConnectRecord(all[1].RecordID), VKOBI_OK);
    EXPECT_EQ(Starts(Query(-1, -1, 0)), (std::vector<int64_t>{500, 1500, 2000}));
    // Once a record has been deleted, deleting its id again is refused with the store error and
    // changes nothing.
    EXPECT_EQ(VKOBI_DataDeleteConnectRecord(all[1].RecordID), VKOBI_ERR_DB); // the store has it no more
    EXPECT_EQ(Query(-1, -1, 0).size(), 3u);

    // Setting records reloads the list from the store: the deletion is there too.
    VKOBI_ConnectRecord extra = Record(1, 2500, 1, 1, 1);
    // The list returned afterwards comes from the store, so it leaves out the deleted record and
    // ends with the new one at 2500.
    ASSERT_EQ(VKOBI_DataSetConnectRecord(1, &extra), VKOBI_OK);
    EXPECT_EQ(Starts(Query(-1, -1, 0)), (std::vector<int64_t>{500, 1500, 2000, 2500}));

    ASSERT_EQ(VKOBI_DataDeleteConnectRecord(-1), VKOBI_OK);
    EXPECT_TRUE(Query(-1, -1, 0).empty());
    ASSERT_EQ(VKOBI_DataSetConnectRecord(1, &extra), VKOBI_OK);
    std::vector<VKOBI_ConnectRecord> left = Query(-1, -1, 0);
    ASSERT_EQ(left.size(), 1u);
    // After deleting everything, the next id is still larger than any id handed out before.
    EXPECT_GT(left[0].RecordID, all[3].RecordID); // ids are never handed out twice
}

TEST_F(RecordsTest, RecordsSurviveUninitAndBadArgumentsAreRefused) {
    // After Uninit, queries return VKOBI_ERR_NOT_INIT. A new Init with the same application folder
    // finds the same four records in the store file.
    VKOBI_Uninit();
    int32_t n = 0;
    EXPECT_EQ(VKOBI_DataGetConnectRecord(-1, -1, 0, &n, nullptr), VKOBI_ERR_NOT_INIT);
    ASSERT_EQ(VKOBI_Init(&RecordingCallback, AppPath().c_str()), VKOBI_OK);
    EXPECT_EQ(Query(-1, -1, 0).size(), 4u);

    VKOBI_ConnectRecord r = Record(1, 1, 1, 1, 1);
    EXPECT_EQ(VKOBI_DataGetConnectRecord(-1, -1, 0, nullptr, nullptr), VKOBI_ERR_INVALID_PARAM);
    EXPECT_EQ(VKOBI_DataSetConnectRecord(1, nullptr), VKOBI_ERR_INVALID_PARAM);
    // A count of zero or below returns VKOBI_OK and adds nothing.
    EXPECT_EQ(VKOBI_DataSetConnectRecord(0, &r), VKOBI_OK);
    EXPECT_EQ(VKOBI_DataSetConnectRecord(-3, &r), VKOBI_OK);
    EXPECT_EQ(VKOBI_DataGetStatisticsInfo(-1, -1, 0, nullptr), VKOBI_ERR_INVALID_PARAM);
    EXPECT_EQ(Query(-1, -1, 0).size(), 4u); // none of these touched the records
}

TEST_F(RecordsTest, AConnectionThatEndsIsStoredWithItsFigures) {
    // The statistics are read once before disconnecting. The stored record's byte totals must
    // equal those totals, and its duration equals the one sample.
    ConnectAndWait();
    ::Sleep(1500); // one timer sample
    VKOBI_ConnectStatistics st;
    ASSERT_EQ(VKOBI_DataGetConnectStatistics(&st), VKOBI_OK);
    ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
    std::vector<VKOBI_ConnectRecord> all = Query(-1, -1, 0);
    ASSERT_EQ(all.size(), 5u);
    const VKOBI_ConnectRecord& r = all.back();
    EXPECT_EQ(r.ConnectType, 1);
    EXPECT_STREQ(r.APN, "internet");
    EXPECT_EQ(r.Duration, 1u); // one statistics call
    EXPECT_EQ(r.SendBytes, st.sendTotal);
    EXPECT_EQ(r.ReceiveBytes, st.receiveTotal);
    EXPECT_GT(r.StartTime, 1600000000);
    // Deletable by the id the store gave it, at once.
    ASSERT_EQ(VKOBI_DataDeleteConnectRecord(r.RecordID), VKOBI_OK);
    EXPECT_EQ(Query(-1, -1, 0).size(), 4u);
}
