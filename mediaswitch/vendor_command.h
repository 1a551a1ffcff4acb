// The vendor SCSI command that makes the device leave its storage mode: the block sent with it and
// the one byte of its command that depends on the system version.
#pragma once

#include "mediaswitch/storage_requests.h"

#include <cstring>

namespace mediaswitch {

constexpr uint32_t kVendorDataLength = 32; // the device answers into a buffer of this size, never read
constexpr uint32_t kVendorTimeoutSeconds = 10;

// Byte 4 of the command: 0x01 on NT systems whose minor version is 0 (major 5 or more), 0x18 on all others.
uint8_t vendor_cdb_byte4(const OSVERSIONINFOA& version);

// The block for a process whose pointers are `Pointer` wide; `data_buffer` is the address of the
// 32-byte answer buffer. Zeroed, then filled: target 1, a 10-byte command 85 01 01 01 X 01 01 01 01 01,
// 24 bytes of sense data into the buffer behind the request, 32 bytes of data from the device, 10 s.
template <typename Pointer>
PassThroughBlock<Pointer> make_vendor_block(Pointer data_buffer, uint8_t cdb_byte4) {
    PassThroughBlock<Pointer> block;
    std::memset(&block, 0, sizeof(block));
    auto& sptd = block.sptd;
    sptd.Length = sizeof(sptd);
    sptd.ScsiStatus = 0;
    sptd.PathId = 0;
    sptd.TargetId = 1;
    sptd.Lun = 0;
    sptd.CdbLength = 10;
    sptd.SenseInfoLength = 24;
    sptd.DataIn = 1; // data from the device
    sptd.DataTransferLength = kVendorDataLength;
    sptd.TimeOutValue = kVendorTimeoutSeconds;
    sptd.DataBuffer = data_buffer;
    sptd.SenseInfoOffset = offsetof(PassThroughBlock<Pointer>, ucSenseBuf);
    const uint8_t cdb[10] = {0x85, 0x01, 0x01, 0x01, cdb_byte4, 0x01, 0x01, 0x01, 0x01, 0x01};
    std::memcpy(sptd.Cdb, cdb, sizeof(cdb));
    return block;
}

} // namespace mediaswitch
