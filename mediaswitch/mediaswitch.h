/* mediaswitch.dll: notices when one of a set of USB devices is plugged in and switches such a device out
 * of its storage mode (a virtual CD-ROM) by ejecting its USB-attached volumes.
 *
 * Devices are named by their HwID: the device instance ID without its last component, for example
 * USB\VID_1234&PID_ABCD, or USB\VID_1234&PID_ABCD&MI_02 for an interface of a composite device.
 * All strings are NUL-terminated 8-bit strings in the system's ANSI code page. The exports use the C
 * calling convention and undecorated names on every target.
 */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the watch thread with the matched HwID, spelled as the system reports it. The string
 * belongs to the library and is valid only during the call. */
typedef void (*found_callback)(const char* hwid);

/* The longest identifier list start_check accepts, in characters. */
#define MEDIASWITCH_MAX_LIST_LENGTH 254

/* Starts a watch thread over `list` (HwIDs separated by single ';', matched ignoring case) and returns
 * its handle, which the caller owns. The thread polls the present USB devices every 3 seconds and, on
 * the second match counted since it started, prints "find :<HwID>" on standard output, calls the
 * registered callback and ends with exit code 0. If no callback is registered at that moment the match
 * is kept and reported as soon as a later pass matches again with a callback registered.
 *
 * A null list, or one longer than MEDIASWITCH_MAX_LIST_LENGTH characters, is refused: no thread is
 * started, the result is null and the last error is ERROR_INVALID_PARAMETER. (A truncated list could
 * name a device the host never meant, so it is not cut short.) The result is also null when the thread
 * cannot be created. */
void* start_check(const char* list);

/* Sets the callback a watch thread calls when it reports; returns `callback`. */
found_callback register_callback(found_callback callback);

/* Ejects the USB-attached volumes of every present device whose HwID is `hwid` (the whole string is one
 * identifier), each with the storage eject request and, if that did not switch the device, the vendor
 * command. Blocks until all requests are done (up to 10 seconds per volume); failures are silent. */
void eject(const char* hwid);

#ifdef __cplusplus
}
#endif
