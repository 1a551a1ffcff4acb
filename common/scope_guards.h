// RAII owners for the Win32 resources the deliverables touch. Each releases its resource on every path;
// none throws. Kept deliberately tiny: get(), release(), reset() and a bool test.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <setupapi.h>

#include <utility>

namespace guard {

// Generic owner: Traits::invalid() is the empty value, Traits::close(h) releases a valid one.
template <typename Traits> class Owner {
public:
    using T = typename Traits::type;
    Owner() = default;
    explicit Owner(T h) : h_(h) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& o) noexcept : h_(o.release()) {}
    Owner& operator=(Owner&& o) noexcept {
        if (this != &o)
            reset(o.release());
        return *this;
    }
    T get() const { return h_; }
    T* out() {
        reset();
        return &h_;
    } // for APIs that return the resource through a pointer
    T release() { return std::exchange(h_, Traits::invalid()); }
    void reset(T h = Traits::invalid()) {
        if (h_ != Traits::invalid())
            Traits::close(h_);
        h_ = h;
    }
    explicit operator bool() const { return h_ != Traits::invalid(); }

private:
    T h_ = Traits::invalid();
};

struct HandleTraits { // CreateFile, CreateProcess, ...: INVALID_HANDLE_VALUE is the empty value
    using type = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};
struct KernelObjectTraits { // mutexes, events, threads, processes: NULL is the empty value
    using type = HANDLE;
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};
struct FindTraits {
    using type = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
    using type = HKEY;
    static HKEY invalid() { return nullptr; }
    static void close(HKEY h) { ::RegCloseKey(h); }
};
struct DevInfoTraits {
    using type = HDEVINFO;
    static HDEVINFO invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HDEVINFO h) { ::SetupDiDestroyDeviceInfoList(h); }
};
struct LocalMemTraits {
    using type = HLOCAL;
    static HLOCAL invalid() { return nullptr; }
    static void close(HLOCAL h) { ::LocalFree(h); }
};
struct GlobalMemTraits { // GlobalAlloc
    using type = HGLOBAL;
    static HGLOBAL invalid() { return nullptr; }
    static void close(HGLOBAL h) { ::GlobalFree(h); }
};
struct CoTaskMemTraits { // memory the shell and COM hand out (item ID lists, strings)
    using type = void*;
    static void* invalid() { return nullptr; }
    static void close(void* p) { ::CoTaskMemFree(p); }
};
struct ModuleTraits {
    using type = HMODULE;
    static HMODULE invalid() { return nullptr; }
    static void close(HMODULE h) { ::FreeLibrary(h); }
};
struct GdiObjectTraits {
    using type = HGDIOBJ;
    static HGDIOBJ invalid() { return nullptr; }
    static void close(HGDIOBJ h) { ::DeleteObject(h); }
};
struct MemDcTraits { // CreateCompatibleDC
    using type = HDC;
    static HDC invalid() { return nullptr; }
    static void close(HDC h) { ::DeleteDC(h); }
};
struct SidTraits { // AllocateAndInitializeSid
    using type = PSID;
    static PSID invalid() { return nullptr; }
    static void close(PSID h) { ::FreeSid(h); }
};

using Handle = Owner<HandleTraits>;
using KernelObject = Owner<KernelObjectTraits>;
using Find = Owner<FindTraits>;
using RegKey = Owner<RegKeyTraits>;
using DevInfo = Owner<DevInfoTraits>;
using LocalMem = Owner<LocalMemTraits>;
using GlobalMem = Owner<GlobalMemTraits>;
using CoTaskMem = Owner<CoTaskMemTraits>;
using Module = Owner<ModuleTraits>;
using GdiObject = Owner<GdiObjectTraits>;
using MemDc = Owner<MemDcTraits>;
using Sid = Owner<SidTraits>;

// Kernel objects named after what they hold, so a member says what it owns.
using Event = KernelObject;
using Thread = KernelObject;
using Process = KernelObject;
using Mutex = KernelObject;

// GDI objects of one kind each, so that a font member cannot be handed a region.
template <typename H> struct TypedGdiTraits {
    using type = H;
    static H invalid() { return nullptr; }
    static void close(H h) { ::DeleteObject(h); }
};
using Font = Owner<TypedGdiTraits<HFONT>>;
using Region = Owner<TypedGdiTraits<HRGN>>;
using Bitmap = Owner<TypedGdiTraits<HBITMAP>>;
using Brush = Owner<TypedGdiTraits<HBRUSH>>;
using Pen = Owner<TypedGdiTraits<HPEN>>;

// Runs a clean-up at scope end unless dismissed: for the odd release that has no owner type.
template <typename F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() {
        if (armed_)
            f_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void dismiss() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};
template <typename F> ScopeExit<F> scope_exit(F f) {
    return ScopeExit<F>(std::move(f));
}

// A DC from GetDC, given back with ReleaseDC to the window it came from.
class WindowDc {
public:
    explicit WindowDc(HWND wnd) : wnd_(wnd), dc_(::GetDC(wnd)) {}
    ~WindowDc() {
        if (dc_)
            ::ReleaseDC(wnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND wnd_;
    HDC dc_;
};

// An object selected into a DC for the scope; the previous one is selected back.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? ::SelectObject(dc, obj) : nullptr) {}
    ~Selected() {
        if (old_)
            ::SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// COM for the scope of the object; uninitialised only if this object initialised it.
class ComInit {
public:
    explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED)
        : ok_(SUCCEEDED(::CoInitializeEx(nullptr, model))) {}
    ~ComInit() {
        if (ok_)
            ::CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// A COM interface pointer released at scope end.
template <typename I> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    I** out() {
        reset();
        return &p_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    void reset() {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    I* p_ = nullptr;
};

// The thread impersonating its own process token (ImpersonateSelf) for the scope; reverted on every path.
class SelfImpersonation {
public:
    explicit SelfImpersonation(SECURITY_IMPERSONATION_LEVEL level = SecurityImpersonation)
        : active_(::ImpersonateSelf(level) != FALSE) {}
    ~SelfImpersonation() { revert(); }
    SelfImpersonation(const SelfImpersonation&) = delete;
    SelfImpersonation& operator=(const SelfImpersonation&) = delete;
    bool active() const { return active_; }
    // Ends the impersonation early; false if RevertToSelf failed.
    bool revert() {
        if (!active_)
            return true;
        active_ = false;
        return ::RevertToSelf() != FALSE;
    }

private:
    bool active_;
};

// A critical section with its own lifetime, and the lock held for a scope.
class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&cs_); }
    ~CriticalSection() { ::DeleteCriticalSection(&cs_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void enter() { ::EnterCriticalSection(&cs_); }
    void leave() { ::LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

class Lock {
public:
    explicit Lock(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
    ~Lock() { cs_.leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CriticalSection& cs_;
};

} // namespace guard
