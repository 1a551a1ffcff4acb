// Recbase.dll: a small record store for connection records, kept in one file ("native.db").
//
// File layout (little endian): magic "RBDB", version 1, the next record id, the record count, a checksum
// over everything after the checksum field, then the records (280 bytes each). Every change writes a
// complete new file beside the old one, flushes it and moves it over the old one in one step, so a crash
// or a power loss leaves either the old or the new store, never a mixture. Record ids grow from 1 and
// are never handed out twice, not even after the records that carried them were deleted.
//
// All functions use the C calling convention and return non-zero on success.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/scope_guards.h"
#include "common/text.h"
#include "linkdial/api/linkdial.h"

namespace {

constexpr char kMagic[4] = {'R', 'B', 'D', 'B'};
constexpr uint32_t kVersion = 1;

#pragma pack(push, 4)
struct FileHeader {
    char magic[4];
    uint32_t version;
    int32_t nextId;
    uint32_t count;
    uint32_t checksum; // over the fields after it and the records
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 20, "store header");
static_assert(sizeof(VKOBI_ConnectRecord) == 280, "record");

struct Store {
    bool open = false;
    std::wstring path;
    int32_t nextId = 1;
    std::vector<VKOBI_ConnectRecord> records;
};

guard::CriticalSection g_lock;
Store g_store;

uint32_t Checksum(const void* data, size_t size, uint32_t hash = 2166136261u) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 16777619u;
    }
    return hash;
}

uint32_t StoreChecksum(const FileHeader& h, const std::vector<VKOBI_ConnectRecord>& records) {
    uint32_t c = Checksum(&h.nextId, sizeof h.nextId);
    c = Checksum(&h.count, sizeof h.count, c);
    return records.empty() ? c : Checksum(records.data(), records.size() * sizeof(VKOBI_ConnectRecord), c);
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

bool ReadAll(HANDLE file, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!::ReadFile(file, p, chunk, &got, nullptr) || got == 0)
            return false;
        p += got;
        size -= got;
    }
    return true;
}

// Writes the whole store as a new file and moves it over the old one.
bool Persist(const std::wstring& path, int32_t nextId, const std::vector<VKOBI_ConnectRecord>& records) {
    FileHeader h;
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.nextId = nextId;
    h.count = static_cast<uint32_t>(records.size());
    h.checksum = StoreChecksum(h, records);

    const std::wstring temp = path + L".new";
    {
        guard::Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        bool ok = WriteAll(file.get(), &h, sizeof h) &&
                  (records.empty() ||
                   WriteAll(file.get(), records.data(), records.size() * sizeof(VKOBI_ConnectRecord))) &&
                  ::FlushFileBuffers(file.get());
        if (!ok) {
            file.reset();
            ::DeleteFileW(temp.c_str());
            return false;
        }
    }
    if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

// Reads a store file. An empty file is an empty store; a file that is not a whole store is refused
// (and left as it is, so nothing in it is lost).
bool Load(const std::wstring& path, int32_t& nextId, std::vector<VKOBI_ConnectRecord>& records) {
    guard::Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.get(), &size))
        return false;
    if (size.QuadPart == 0) {
        nextId = 1;
        records.clear();
        return true;
    }
    FileHeader h;
    if (size.QuadPart < static_cast<LONGLONG>(sizeof h) || !ReadAll(file.get(), &h, sizeof h))
        return false;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.nextId < 1)
        return false;
    const uint64_t expected = sizeof h + static_cast<uint64_t>(h.count) * sizeof(VKOBI_ConnectRecord);
    if (static_cast<uint64_t>(size.QuadPart) != expected)
        return false;
    std::vector<VKOBI_ConnectRecord> loaded(h.count);
    if (h.count && !ReadAll(file.get(), loaded.data(), loaded.size() * sizeof(VKOBI_ConnectRecord)))
        return false;
    if (StoreChecksum(h, loaded) != h.checksum)
        return false;
    nextId = h.nextId;
    for (const auto& r : loaded) // a store whose counter fell behind its ids must not reissue them
        if (r.RecordID >= nextId && r.RecordID < INT32_MAX)
            nextId = r.RecordID + 1;
    records.swap(loaded);
    return true;
}

} // namespace

extern "C" {

__declspec(dllexport) int OpenDB(const char* path) {
    if (!path || !*path)
        return 0;
    guard::Lock hold(g_lock);
    std::wstring file = text::Utf8ToWide(path);
    if (file.empty())
        return 0;
    ::DeleteFileW((file + L".new").c_str()); // an interrupted write left only its unfinished copy
    int32_t nextId = 1;
    std::vector<VKOBI_ConnectRecord> records;
    if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!Persist(file, nextId, records))
            return 0;
    } else if (!Load(file, nextId, records)) {
        return 0;
    }
    g_store.open = true;
    g_store.path = file;
    g_store.nextId = nextId;
    g_store.records.swap(records);
    return 1;
}

__declspec(dllexport) int CloseDB(void) {
    guard::Lock hold(g_lock);
    if (!g_store.open)
        return 0;
    g_store = Store();
    return 1;
}

__declspec(dllexport) int DB_DataAddNewRecord(VKOBI_ConnectRecord* record) {
    if (!record)
        return 0;
    guard::Lock hold(g_lock);
    if (!g_store.open || g_store.nextId == INT32_MAX)
        return 0;
    VKOBI_ConnectRecord stored = *record;
    stored.RecordID = g_store.nextId;
    stored.APN[sizeof stored.APN - 1] = '\0';
    stored.Reserved1[sizeof stored.Reserved1 - 1] = '\0';
    std::vector<VKOBI_ConnectRecord> records = g_store.records;
    records.push_back(stored);
    if (!Persist(g_store.path, g_store.nextId + 1, records))
        return 0;
    g_store.records.swap(records);
    ++g_store.nextId;
    record->RecordID = stored.RecordID; // the caller learns the id the store gave
    return 1;
}

__declspec(dllexport) int DB_DataDeleteRecordByID(int32_t recordId) {
    guard::Lock hold(g_lock);
    if (!g_store.open)
        return 0;
    std::vector<VKOBI_ConnectRecord> records;
    records.reserve(g_store.records.size());
    for (const auto& r : g_store.records)
        if (r.RecordID != recordId)
            records.push_back(r);
    if (records.size() == g_store.records.size())
        return 0; // no such record
    if (!Persist(g_store.path, g_store.nextId, records))
        return 0;
    g_store.records.swap(records);
    return 1;
}

__declspec(dllexport) int DB_DataDeleteAllRecord(void) {
    guard::Lock hold(g_lock);
    if (!g_store.open)
        return 0;
    std::vector<VKOBI_ConnectRecord> none;
    if (!Persist(g_store.path, g_store.nextId, none))
        return 0;
    g_store.records.clear();
    return 1;
}

__declspec(dllexport) int DB_DataGetAllRecord(int32_t* count, VKOBI_ConnectRecord* records) {
    if (!count)
        return 0;
    guard::Lock hold(g_lock);
    if (!g_store.open)
        return 0;
    const size_t stored = g_store.records.size();
    if (!records) {
        *count = static_cast<int32_t>(stored);
        return 1;
    }
    if (*count < 0)
        return 0;
    size_t n = static_cast<size_t>(*count) < stored ? static_cast<size_t>(*count) : stored;
    if (n)
        std::memcpy(records, g_store.records.data(), n * sizeof(VKOBI_ConnectRecord));
    *count = static_cast<int32_t>(n);
    return 1;
}

} // extern "C"
