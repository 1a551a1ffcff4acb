// Storage device requests and the structures they exchange, as the storage and SCSI port drivers expect
// them. Declared here rather than taken from a system header so that every byte we send is visible and
// checked: the layouts below are asserted for both the 32-bit and the 64-bit process form.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace mediaswitch {

constexpr DWORD control_code(DWORD device_type, DWORD function, DWORD method, DWORD access) {
    return (device_type << 16) | (access << 14) | (function << 2) | method;
}

constexpr DWORD kMassStorageDevice = 0x2D; // storage class driver requests
constexpr DWORD kControllerDevice = 0x04;  // SCSI port driver requests
constexpr DWORD kMethodBuffered = 0;
constexpr DWORD kAnyAccess = 0;
constexpr DWORD kReadAccess = 1;
constexpr DWORD kReadWriteAccess = 3;

constexpr DWORD kIoctlStorageGetDeviceNumber =
    control_code(kMassStorageDevice, 0x0420, kMethodBuffered, kAnyAccess);
constexpr DWORD kIoctlStorageQueryProperty =
    control_code(kMassStorageDevice, 0x0500, kMethodBuffered, kAnyAccess);
constexpr DWORD kIoctlStorageEjectMedia =
    control_code(kMassStorageDevice, 0x0202, kMethodBuffered, kReadAccess);
constexpr DWORD kIoctlScsiPassThroughDirect =
    control_code(kControllerDevice, 0x0405, kMethodBuffered, kReadWriteAccess);
static_assert(kIoctlStorageGetDeviceNumber == 0x002D1080, "storage device number request");
static_assert(kIoctlStorageQueryProperty == 0x002D1400, "storage property request");
static_assert(kIoctlStorageEjectMedia == 0x002D4808, "storage eject request");
static_assert(kIoctlScsiPassThroughDirect == 0x0004D014, "SCSI pass-through request");

// Answer of the device-number request. Only DeviceNumber is compared between a volume and a disk.
struct StorageDeviceNumber {
    uint32_t DeviceType;
    uint32_t DeviceNumber;
    uint32_t PartitionNumber;
};
static_assert(sizeof(StorageDeviceNumber) == 12, "device number answer");

// Property query: the standard query (0) of the device property (0).
struct StoragePropertyQuery {
    uint32_t PropertyId;
    uint32_t QueryType;
    uint8_t AdditionalParameters[1];
};
static_assert(sizeof(StoragePropertyQuery) == 12, "property query");

// Fixed head of the device descriptor the property query answers with; the strings and raw properties
// that follow it are never read.
struct StorageDeviceDescriptorHead {
    uint32_t Version;
    uint32_t Size;
    uint8_t DeviceType;
    uint8_t DeviceTypeModifier;
    uint8_t RemovableMedia;
    uint8_t CommandQueueing;
    uint32_t VendorIdOffset;
    uint32_t ProductIdOffset;
    uint32_t ProductRevisionOffset;
    uint32_t SerialNumberOffset;
    uint32_t BusType;
    uint32_t RawPropertiesLength;
};
static_assert(offsetof(StorageDeviceDescriptorHead, BusType) == 28, "bus type of the device descriptor");
constexpr uint32_t kBusTypeUsb = 7;
constexpr DWORD kDeviceDescriptorBufferSize = 551;

// SCSI pass-through request with the caller's data buffer, in the form of a process whose pointers are
// `Pointer` wide. The 64-bit form aligns the pointer to 8 bytes, as the 64-bit driver reads it.
template <typename Pointer> struct ScsiPassThroughDirect {
    uint16_t Length;
    uint8_t ScsiStatus;
    uint8_t PathId;
    uint8_t TargetId;
    uint8_t Lun;
    uint8_t CdbLength;
    uint8_t SenseInfoLength;
    uint8_t DataIn;
    uint32_t DataTransferLength;
    uint32_t TimeOutValue;
    alignas(sizeof(Pointer)) Pointer DataBuffer;
    uint32_t SenseInfoOffset;
    uint8_t Cdb[16];
};

// The block sent with the vendor command: the request, a filler and the sense buffer it points at.
template <typename Pointer> struct PassThroughBlock {
    ScsiPassThroughDirect<Pointer> sptd;
    uint32_t Filler;
    uint8_t ucSenseBuf[32];
};

using PassThroughBlock32 = PassThroughBlock<uint32_t>;
using PassThroughBlock64 = PassThroughBlock<uint64_t>;

static_assert(sizeof(ScsiPassThroughDirect<uint32_t>) == 44, "32-bit pass-through request");
static_assert(offsetof(ScsiPassThroughDirect<uint32_t>, DataTransferLength) == 12, "32-bit layout");
static_assert(offsetof(ScsiPassThroughDirect<uint32_t>, TimeOutValue) == 16, "32-bit layout");
static_assert(offsetof(ScsiPassThroughDirect<uint32_t>, DataBuffer) == 20, "32-bit layout");
static_assert(offsetof(ScsiPassThroughDirect<uint32_t>, SenseInfoOffset) == 24, "32-bit layout");
static_assert(offsetof(ScsiPassThroughDirect<uint32_t>, Cdb) == 28, "32-bit layout");
static_assert(offsetof(PassThroughBlock32, Filler) == 44, "32-bit block");
static_assert(offsetof(PassThroughBlock32, ucSenseBuf) == 48, "32-bit block");
static_assert(sizeof(PassThroughBlock32) == 80, "32-bit block");

static_assert(sizeof(ScsiPassThroughDirect<uint64_t>) == 56, "64-bit pass-through request");
static_assert(offsetof(ScsiPassThroughDirect<uint64_t>, DataBuffer) == 24, "64-bit layout");
static_assert(offsetof(ScsiPassThroughDirect<uint64_t>, SenseInfoOffset) == 32, "64-bit layout");
static_assert(offsetof(ScsiPassThroughDirect<uint64_t>, Cdb) == 36, "64-bit layout");
static_assert(offsetof(PassThroughBlock64, Filler) == 56, "64-bit block");
static_assert(offsetof(PassThroughBlock64, ucSenseBuf) == 60, "64-bit block");
static_assert(sizeof(PassThroughBlock64) == 96, "64-bit block");

// The form this process sends.
#ifdef _WIN64
using NativePassThroughBlock = PassThroughBlock64;
#else
using NativePassThroughBlock = PassThroughBlock32;
#endif
static_assert(sizeof(NativePassThroughBlock) == (sizeof(void*) == 8 ? 96 : 80), "block of this process");

} // namespace mediaswitch
