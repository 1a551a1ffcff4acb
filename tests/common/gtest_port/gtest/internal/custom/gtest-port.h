// googletest's port customisation for the win32 thread model of MinGW-w64, whose C++ library has no
// std::mutex or std::condition_variable: the one class of googletest that needs them, Notification,
// is given here on a Win32 event. (Found before googletest's own empty customisation header because
// tests/CMakeLists.txt puts this folder first on the include path of the googletest libraries.)
#ifndef COMPANION_TESTS_GTEST_CUSTOM_PORT_H
#define COMPANION_TESTS_GTEST_CUSTOM_PORT_H

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets threads wait until a controlling thread says go.
class Notification {
public:
    Notification() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() {
        if (event_)
            ::CloseHandle(event_);
    }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { ::SetEvent(event_); }
    void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

} // namespace internal
} // namespace testing

#endif
