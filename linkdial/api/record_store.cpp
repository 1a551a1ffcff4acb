#include "linkdial/api/record_store.h"

namespace {
template <typename Fn> Fn Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
} // namespace

bool VKOCRecordStore::Load(const wchar_t* fileName) {
    Unload();
    module_ = ::LoadLibraryW(fileName);
    if (!module_)
        return false;
    openDB_ = Resolve<RecbaseOpenDBFn>(module_, "OpenDB");
    closeDB_ = Resolve<RecbaseCloseDBFn>(module_, "CloseDB");
    addNewRecord_ = Resolve<RecbaseAddNewRecordFn>(module_, "DB_DataAddNewRecord");
    deleteRecordByID_ = Resolve<RecbaseDeleteRecordByIDFn>(module_, "DB_DataDeleteRecordByID");
    deleteAllRecord_ = Resolve<RecbaseDeleteAllRecordFn>(module_, "DB_DataDeleteAllRecord");
    getAllRecord_ = Resolve<RecbaseGetAllRecordFn>(module_, "DB_DataGetAllRecord");
    return true;
}

void VKOCRecordStore::Unload() {
    if (closeDB_) {
        VKOCLockGuard hold(lock_);
        closeDB_();
    }
    if (module_) {
        ::FreeLibrary(module_);
        module_ = nullptr;
    }
    openDB_ = nullptr;
    closeDB_ = nullptr;
    addNewRecord_ = nullptr;
    deleteRecordByID_ = nullptr;
    deleteAllRecord_ = nullptr;
    getAllRecord_ = nullptr;
}

bool VKOCRecordStore::OpenDB(const char* path) {
    VKOCLockGuard hold(lock_);
    return openDB_ && openDB_(path) != 0;
}

bool VKOCRecordStore::AddNewRecord(VKOBI_ConnectRecord* record) {
    VKOCLockGuard hold(lock_);
    return addNewRecord_ && addNewRecord_(record) != 0;
}

bool VKOCRecordStore::DeleteRecordByID(int32_t recordId) {
    VKOCLockGuard hold(lock_);
    return deleteRecordByID_ && deleteRecordByID_(recordId) != 0;
}

bool VKOCRecordStore::DeleteAllRecord() {
    VKOCLockGuard hold(lock_);
    return deleteAllRecord_ && deleteAllRecord_() != 0;
}

bool VKOCRecordStore::GetAllRecord(int32_t* count, VKOBI_ConnectRecord* records) {
    VKOCLockGuard hold(lock_);
    return getAllRecord_ && getAllRecord_(count, records) != 0;
}
