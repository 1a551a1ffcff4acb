// The record store: the outside library "Recbase.dll" loaded from the application path, its resolved
// functions (C convention, non-zero means success) and the lock under which every call into it is made.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/scope_guards.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/api/lock.h"

extern "C" {
typedef int(VKOBI_CALL* RecbaseOpenDBFn)(const char* path);
typedef int(VKOBI_CALL* RecbaseCloseDBFn)(void);
typedef int(VKOBI_CALL* RecbaseAddNewRecordFn)(VKOBI_ConnectRecord* record);
typedef int(VKOBI_CALL* RecbaseDeleteRecordByIDFn)(int32_t recordId);
typedef int(VKOBI_CALL* RecbaseDeleteAllRecordFn)(void);
typedef int(VKOBI_CALL* RecbaseGetAllRecordFn)(int32_t* count, VKOBI_ConnectRecord* records);
}

class VKOCRecordStore {
public:
    VKOCRecordStore() = default;
    ~VKOCRecordStore() { Unload(); }
    VKOCRecordStore(const VKOCRecordStore&) = delete;
    VKOCRecordStore& operator=(const VKOCRecordStore&) = delete;

    // Loads the library and resolves its functions; false when the library could not be loaded.
    bool Load(const wchar_t* fileName);
    // Calls CloseDB (under the lock) when it was resolved, unloads the library and forgets every function.
    void Unload();
    bool Loaded() const { return static_cast<bool>(module_); }

    // Each call is made under the record-store lock; a function that was not resolved counts as a
    // failed call (false).
    bool OpenDB(const char* path);
    bool AddNewRecord(VKOBI_ConnectRecord* record);
    bool DeleteRecordByID(int32_t recordId);
    bool DeleteAllRecord();
    bool GetAllRecord(int32_t* count, VKOBI_ConnectRecord* records);

    VKOCCriticalSection& Lock() { return lock_; }

private:
    guard::Module module_;
    VKOCCriticalSection lock_;
    RecbaseOpenDBFn openDB_ = nullptr;
    RecbaseCloseDBFn closeDB_ = nullptr;
    RecbaseAddNewRecordFn addNewRecord_ = nullptr;
    RecbaseDeleteRecordByIDFn deleteRecordByID_ = nullptr;
    RecbaseDeleteAllRecordFn deleteAllRecord_ = nullptr;
    RecbaseGetAllRecordFn getAllRecord_ = nullptr;
};
