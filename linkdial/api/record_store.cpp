/*
 * Loads the record library at run time and wraps its exported functions so that each call runs
 * under the store's lock and turns the library's non-zero-means-success answer into a bool. Load
 * always begins with Unload, so loading again closes the previous database before the old module
 * is released.
 */
#include "linkdial/api/record_store.h"

namespace {
// GetProcAddress yields a generic function pointer; the cast through void* turns it into the
// requested signature, and an export the module lacks comes back as a null pointer.
template <typename Fn> Fn Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
} // namespace

bool VKOCRecordStore::Load(const wchar_t* fileName) {
    Unload();
    module_.reset(::LoadLibraryW(fileName));
    // Unload has already cleared every function pointer, so after a failed load each wrapper
    // returns false.
    if (!module_)
        return false;
    const HMODULE m = module_.get();
    openDB_ = Resolve<RecbaseOpenDBFn>(m, "OpenDB");
    closeDB_ = Resolve<RecbaseCloseDBFn>(m, "CloseDB");
    addNewRecord_ = Resolve<RecbaseAddNewRecordFn>(m, "DB_DataAddNewRecord");
    deleteRecordByID_ = Resolve<RecbaseDeleteRecordByIDFn>(m, "DB_DataDeleteRecordByID");
    deleteAllRecord_ = Resolve<RecbaseDeleteAllRecordFn>(m, "DB_DataDeleteAllRecord");
    getAllRecord_ = Resolve<RecbaseGetAllRecordFn>(m, "DB_DataGetAllRecord");
    // True even when some exports were absent; only the wrappers for those exports fail.
    return true;
}

void VKOCRecordStore::Unload() {
    // CloseDB runs before the module is released because its code lives in that module.
    if (closeDB_) {
        VKOCLockGuard hold(lock_);
        closeDB_();
    }
    module_.reset();
    openDB_ = nullptr;
    closeDB_ = nullptr;
    addNewRecord_ = nullptr;
    deleteRecordByID_ = nullptr;
    deleteAllRecord_ = nullptr;
    getAllRecord_ = nullptr;
}

bool VKOCRecordStore::OpenDB(const char* path) {
    VKOCLockGuard hold(lock_);
    // The null check comes first, so an unresolved function is never called.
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
