// Connection records: a mirror of the record store kept in memory for the whole process, from which the
// record queries and the statistics sums are answered. The store itself is Recbase.dll (see the
// manager's record-store holder).
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "linkdial/api/text.h"
#include "linkdial/connection/data_connect.h"
#include "linkdial/log/log.h"

namespace {

#define LABEL(op) "VKOCBIDataConnectBase::" op

constexpr int64_t kOpenEnd = -1;
constexpr int32_t kDeleteAll = -1;
constexpr int32_t kAnyDialKind = 5;

// The mirror outlives the manager (it is not emptied by VKOBI_Uninit); it is guarded by RecordLock.
std::vector<VKOBI_ConnectRecord>& Mirror() {
    static std::vector<VKOBI_ConnectRecord>* list = new std::vector<VKOBI_ConnectRecord>;
    return *list;
}
std::atomic<bool> g_loaded{false};

} // namespace

void VKOCBIDataConnectBase::SyncRecordFromDB() {
    VKO_ENTER(LABEL("SyncRecordFromDB"));
    if (g_loaded.exchange(true))
        return;
    GetAllConnectRecord();
}

void VKOCBIDataConnectBase::GetAllConnectRecord() {
    const char* label = LABEL("GetAllConnectRecord");
    VKO_ENTER(label);
    VKOCLockGuard hold(recordLock_);
    std::vector<VKOBI_ConnectRecord>& list = Mirror();
    list.clear();
    VKOCRecordStore& store = owner_.RecordStore();
    VKO_LOG(label, "Call DB_DataGetAllRecord");
    int32_t count = 0;
    if (!store.GetAllRecord(&count, nullptr) || count <= 0)
        return;
    std::vector<VKOBI_ConnectRecord> buffer;
    try {
        buffer.resize(static_cast<size_t>(count)); // count * 280 stays far below size_t for any int32
    } catch (const std::bad_alloc&) {
        return;
    }
    std::memset(buffer.data(), 0, buffer.size() * sizeof(VKOBI_ConnectRecord));
    VKO_LOG(label, "Call DB_DataGetAllRecord");
    int32_t filled = count;
    if (!store.GetAllRecord(&filled, buffer.data()))
        return;
    // A store that claims more than it was given room for gets no further than the room.
    const int32_t n = filled < 0 ? 0 : (filled < count ? filled : count);
    for (int32_t i = 0; i < n; ++i) {
        VKO_LOGF(label, "Add To Vector:%d", i);
        list.push_back(buffer[static_cast<size_t>(i)]);
    }
}

void VKOCBIDataConnectBase::AddNewDataRecord() {
    const char* label = LABEL("AddNewDataRecord");
    VKO_ENTER(label);
    // An owner being torn down keeps no more records.
    if (!OwnerInService())
        return;
    VKOCLockGuard stat(statLock_);
    VKOBI_ConnectRecord record;
    std::memset(&record, 0, sizeof record);
    record.ConnectType = connectType_;
    CopyText(record.APN, apn_.c_str());
    record.ReceiveBytes = statistics_.receiveTotal;
    record.SendBytes = statistics_.sendTotal;
    record.StartTime = startTime_;
    record.Duration = statistics_.connectDuration;
    CopyText(record.Reserved1, recordText_.c_str());
    record.Reserved2 = recordReserved_;
    {
        VKOCLockGuard hold(recordLock_);
        VKO_LOG(label, "Call DB_DataAddNewRecord");
        // The store writes the id it gave into the record, so the mirror can find it again for a
        // deletion by id; a store that does not leaves it 0.
        if (owner_.RecordStore().AddNewRecord(&record)) {
            VKO_LOG(label, "Add To Vector");
            Mirror().push_back(record);
        }
    }
    VKO_LEAVE(label);
}

bool VKOCBIDataConnectBase::MatchDataRecord(int32_t type, const VKOBI_ConnectRecord& record,
                                            int64_t startTime, int64_t endTime) {
    VKO_ENTER(LABEL("MatchDataRecord"));
    const bool typeMatches = type == 0 || type == record.ConnectType ||
                             (type == kAnyDialKind && record.ConnectType < kAnyDialKind);
    const int64_t at = record.StartTime;
    const bool timeMatches =
        (startTime == kOpenEnd || at >= startTime) && (endTime == kOpenEnd || at <= endTime);
    return typeMatches && timeMatches;
}

int VKOCBIDataConnectBase::VKOBI_DataGetConnectRecord(int64_t startTime, int64_t endTime, int32_t type,
                                                      int32_t* count, VKOBI_ConnectRecord* records) {
    const char* label = LABEL("VKOBI_DataGetConnectRecord");
    VKO_ENTER(label);
    if (!count)
        return VKOBI_ERR_INVALID_PARAM;
    SyncRecordFromDB();
    VKOCLockGuard hold(recordLock_);
    VKO_LOG(label, "Match From Vector");
    // A caller that passes the number it learnt from the counting call gets no more records than that:
    // a connection that ended in between must not write past its array.
    const int32_t room = records && *count > 0 ? *count : -1;
    int32_t matches = 0;
    for (const VKOBI_ConnectRecord& r : Mirror()) {
        if (!MatchDataRecord(type, r, startTime, endTime))
            continue;
        if (records) {
            if (room >= 0 && matches >= room)
                break;
            VKO_LOG(label, "Match One");
            std::memcpy(&records[matches], &r, sizeof r);
        }
        ++matches;
    }
    *count = matches;
    VKO_LOGF(label, "ConnectRecord Number:%d", matches);
    return VKOBI_OK;
}

int VKOCBIDataConnectBase::VKOBI_DataSetConnectRecord(int32_t count, VKOBI_ConnectRecord* records) {
    const char* label = LABEL("VKOBI_DataSetConnectRecord");
    VKO_ENTER(label);
    if (!records)
        return VKOBI_ERR_INVALID_PARAM;
    if (count <= 0)
        return VKOBI_OK;
    for (int32_t i = 0; i < count; ++i) {
        VKOBI_ConnectRecord copy =
            records[i]; // the store may write its id; the caller's array stays as given
        copy.APN[sizeof copy.APN - 1] = '\0';
        copy.Reserved1[sizeof copy.Reserved1 - 1] = '\0';
        if (owner_.RecordStore().AddNewRecord(&copy))
            VKO_LOG(label, "Add To Vector");
    }
    g_loaded = false;
    SyncRecordFromDB();
    VKO_LEAVE(label);
    return VKOBI_OK;
}

int VKOCBIDataConnectBase::VKOBI_DataDeleteConnectRecord(int32_t recordId) {
    const char* label = LABEL("VKOBI_DataDeleteConnectRecord");
    VKO_ENTER(label);
    VKOCLockGuard hold(recordLock_);
    std::vector<VKOBI_ConnectRecord>& list = Mirror();
    if (recordId == kDeleteAll) {
        VKO_LOG(label, "Call DB_DataDeleteAllRecord");
        if (!owner_.RecordStore().DeleteAllRecord())
            return VKOBI_ERR_DB;
        VKO_LOG(label, "Empty Vector");
        list.clear();
        return VKOBI_OK;
    }
    VKO_LOG(label, "Call DB_DataDeleteRecordByID");
    if (!owner_.RecordStore().DeleteRecordByID(recordId))
        return VKOBI_ERR_DB;
    VKO_LOG(label, "Find From Vector");
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->RecordID == recordId) {
            VKO_LOG(label, "Erase From Vector");
            list.erase(it);
            break;
        }
    }
    return VKOBI_OK;
}

int VKOCBIDataConnectBase::VKOBI_DataGetStatisticsInfo(int64_t startTime, int64_t endTime, int32_t type,
                                                       VKOBI_StatisticsInfo* out) {
    const char* label = LABEL("VKOBI_DataGetStatisticsInfo");
    VKO_ENTER(label);
    if (!out)
        return VKOBI_ERR_INVALID_PARAM;
    std::memset(out, 0, sizeof *out);
    SyncRecordFromDB();
    VKOCLockGuard hold(recordLock_);
    VKO_LOG(label, "Match From Vector");
    for (const VKOBI_ConnectRecord& r : Mirror()) {
        if (!MatchDataRecord(type, r, startTime, endTime))
            continue;
        VKO_LOG(label, "Match One");
        out->ReceiveTotal += r.ReceiveBytes;
        out->SendTotal += r.SendBytes;
        out->DurationTotal += r.Duration;
    }
    VKO_LEAVE(label);
    return VKOBI_OK;
}
