// Writes a few trace lines whose exact form the trace-line test checks.
#include "common/trace_line.h"

#include <string>

int wmain() {
    TraceLine(L"[probe]%d-%s\n", 42, L"text");
    const std::wstring fits(1019 - 7, L'f'); // "[probe]" + 1012 characters: exactly the limit
    TraceLine(L"[probe]%s", fits.c_str());
    const std::wstring longer(3000, L'x');
    TraceLine(L"[probe]%s", longer.c_str());
    TraceLine(L"");
    return 0;
}
