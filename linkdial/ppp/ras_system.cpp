// The binding of the shipped library: rasapi32.dll, loaded on first use and kept for the process.
// A function the library cannot resolve answers as RAS does when it is not installed.
#include "linkdial/ppp/ras_api.h"

namespace ras {
namespace {

constexpr DWORD kErrorRasUnavailable = 711; // the remote access service could not start

using DialFn = DWORD(WINAPI*)(void*, LPCWSTR, DialParams*, DWORD, void*, HConn*);
using HangUpFn = DWORD(WINAPI*)(HConn);
using StatusFn = DWORD(WINAPI*)(HConn, ConnStatus*);
using NotifyFn = DWORD(WINAPI*)(HConn, HANDLE, DWORD);
using ValidateFn = DWORD(WINAPI*)(LPCWSTR, LPCWSTR);
using GetEntryFn = DWORD(WINAPI*)(LPCWSTR, LPCWSTR, Entry*, DWORD*, BYTE*, DWORD*);
using SetEntryFn = DWORD(WINAPI*)(LPCWSTR, LPCWSTR, const Entry*, DWORD, BYTE*, DWORD);
using SetDialParamsFn = DWORD(WINAPI*)(LPCWSTR, DialParams*, BOOL);
using EnumFn = DWORD(WINAPI*)(Conn*, DWORD*, DWORD*);
using ProjectionFn = DWORD(WINAPI*)(HConn, DWORD, void*, DWORD*);
using LinkStatsFn = DWORD(WINAPI*)(HConn, DWORD, LinkStats*);
using ErrorStringFn = DWORD(WINAPI*)(UINT, LPWSTR, DWORD);

// With a null module, meaning LoadLibraryW failed, this yields nullptr without calling
// GetProcAddress, so every wrapper then answers kErrorRasUnavailable. The cast through void* turns
// the untyped FARPROC into the typed pointer.
template <typename F> F Resolve(HMODULE lib, const char* name) {
    return lib ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(lib, name))) : nullptr;
}

class SystemRas : public Api {
public:
    // All entry points are resolved once, here, and each may be null on its own. A name missing
    // from the loaded library disables only its own method: the others still reach RAS.
    SystemRas() : lib_(::LoadLibraryW(L"rasapi32.dll")) {
        dial_ = Resolve<DialFn>(lib_, "RasDialW");
        hangUp_ = Resolve<HangUpFn>(lib_, "RasHangUpW");
        status_ = Resolve<StatusFn>(lib_, "RasGetConnectStatusW");
        notify_ = Resolve<NotifyFn>(lib_, "RasConnectionNotificationW");
        validate_ = Resolve<ValidateFn>(lib_, "RasValidateEntryNameW");
        getEntry_ = Resolve<GetEntryFn>(lib_, "RasGetEntryPropertiesW");
        setEntry_ = Resolve<SetEntryFn>(lib_, "RasSetEntryPropertiesW");
        setDialParams_ = Resolve<SetDialParamsFn>(lib_, "RasSetEntryDialParamsW");
        enum_ = Resolve<EnumFn>(lib_, "RasEnumConnectionsW");
        projection_ = Resolve<ProjectionFn>(lib_, "RasGetProjectionInfoW");
        linkStats_ = Resolve<LinkStatsFn>(lib_, "RasGetLinkStatistics");
        errorString_ = Resolve<ErrorStringFn>(lib_, "RasGetErrorStringW");
    }
    // Kept for the life of the process: RAS may still call the dial notifier from its own threads.

    DWORD Dial(const wchar_t* pb, DialParams* p, DialFunc f, HConn* c) override {
        // Null extensions mean default dial options. Notifier type 0 tells RAS that f is a
        // RasDialFunc-style callback, called with progress for the connection written to *c.
        return dial_ ? dial_(nullptr, pb, p, 0, reinterpret_cast<void*>(f), c) : kErrorRasUnavailable;
    }
    // Each wrapper below has the same shape: forward unchanged when the pointer resolved,
    // otherwise report 711 without touching the out-parameters.
    DWORD HangUp(HConn c) override { return hangUp_ ? hangUp_(c) : kErrorRasUnavailable; }
    DWORD GetConnectStatus(HConn c, ConnStatus* s) override {
        return status_ ? status_(c, s) : kErrorRasUnavailable;
    }
    DWORD ConnectionNotification(HConn c, HANDLE e, DWORD f) override {
        return notify_ ? notify_(c, e, f) : kErrorRasUnavailable;
    }
    DWORD ValidateEntryName(const wchar_t* pb, const wchar_t* n) override {
        return validate_ ? validate_(pb, n) : kErrorRasUnavailable;
    }
    DWORD GetEntryProperties(const wchar_t* pb, const wchar_t* n, Entry* e, DWORD* size) override {
        // The two trailing nulls skip the device-specific configuration, so only the entry is
        // read. *size is in/out: on a buffer that is too small, RAS writes the size it needs
        // there.
        return getEntry_ ? getEntry_(pb, n, e, size, nullptr, nullptr) : kErrorRasUnavailable;
    }
    DWORD SetEntryProperties(const wchar_t* pb, const wchar_t* n, const Entry* e, DWORD size) override {
        // Null device information with size 0 leaves the entry's device-specific configuration out
        // of the write.
        return setEntry_ ? setEntry_(pb, n, e, size, nullptr, 0) : kErrorRasUnavailable;
    }
    DWORD SetEntryDialParams(const wchar_t* pb, DialParams* p, BOOL remove) override {
        // remove is passed straight through as RAS's flag for removing the stored password instead
        // of saving it.
        return setDialParams_ ? setDialParams_(pb, p, remove) : kErrorRasUnavailable;
    }
    DWORD EnumConnections(Conn* c, DWORD* bytes, DWORD* count) override {
        // *bytes carries the buffer size in and the needed size out; *count receives the number of
        // connections written.
        return enum_ ? enum_(c, bytes, count) : kErrorRasUnavailable;
    }
    DWORD GetProjectionInfo(HConn c, DWORD proj, void* out, DWORD* size) override {
        return projection_ ? projection_(c, proj, out, size) : kErrorRasUnavailable;
    }
    DWORD GetLinkStatistics(HConn c, DWORD sub, LinkStats* s) override {
        return linkStats_ ? linkStats_(c, sub, s) : kErrorRasUnavailable;
    }
    DWORD GetErrorString(UINT e, wchar_t* text, DWORD chars) override {
        return errorString_ ? errorString_(e, text, chars) : kErrorRasUnavailable;
    }

private:
    // May be null when the load failed. Nothing ever frees it, in line with the object never being
    // destroyed.
    HMODULE lib_;
    DialFn dial_;
    HangUpFn hangUp_;
    StatusFn status_;
    NotifyFn notify_;
    ValidateFn validate_;
    GetEntryFn getEntry_;
    SetEntryFn setEntry_;
    SetDialParamsFn setDialParams_;
    EnumFn enum_;
    ProjectionFn projection_;
    LinkStatsFn linkStats_;
    ErrorStringFn errorString_;
};

} // namespace

// The function-local static is built once and thread-safe on first use, so the library loads the
// first time any caller needs RAS. Every later call returns that same object.
Api& DefaultApi() {
    // Built once, never destroyed: RAS threads and the link monitor may outlive static destruction.
    static Api* api = new SystemRas();
    return *api;
}

} // namespace ras
