// A gate in front of an object that other threads reach at any time (the manager, the core): each use
// enters and leaves it, and the owner retires it before the object goes. Once retired the gate admits
// no new use, and the owner waits on an event, not by looking again and again, until the last use has
// left. Shared by both layers of the library.
#pragma once

#include <windows.h>

#include "common/scope_guards.h"
#include "linkdial/api/lock.h"

class VKOCUseGate {
public:
    VKOCUseGate();
    VKOCUseGate(const VKOCUseGate&) = delete;
    VKOCUseGate& operator=(const VKOCUseGate&) = delete;

    // Begins a use; false once the gate is retired. A gate without its event admits nothing: a use it
    // could not wait for would leave the owner two bad choices, polling or not waiting at all.
    bool Enter();
    // Ends a use that Enter admitted.
    void Leave();
    // Admits no new use from now on; the uses in progress go on until they leave.
    void Retire();
    bool Retired() const;
    // Waits until the gate is retired and its last use has left; false when ms ran out first.
    bool WaitUntilUnused(DWORD ms) const;

private:
    int uses_ = 0;         // under the gates' lock
    bool retired_ = false; // under the gates' lock
    guard::Event unused_;  // manual reset; set once retired with no use left
};
