/*
 * Chooses byte 4 of the vendor command from the reported version: NT 5.0 gives 0x01, and NT 5.1
 * gives 0x18.
 */
#include "mediaswitch/vendor_command.h"

namespace mediaswitch {

uint8_t vendor_cdb_byte4(const OSVERSIONINFOA& version) {
    const bool nt_minor_zero = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5 &&
                               version.dwMinorVersion == 0;
    return nt_minor_zero ? 0x01 : 0x18;
}

} // namespace mediaswitch
