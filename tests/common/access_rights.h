// What a standard user may do to a file or folder of an installed copy, read from its security
// descriptors as Windows applies them: the object's own entries and, unless its rules are protected,
// the inheritable entries of every folder above it that reach it. Windows copies those into each object
// below; Wine keeps them only on the folder they were set on, so the reading walks up and finds them
// there (on Windows it finds the copies too, which changes nothing).
#pragma once

#include <windows.h>

#include <string>

namespace accesstest {

// Rights that the groups every standard user is in (Everyone, Users, Authenticated Users, Interactive)
// get on `path`, generic rights mapped to file rights, deny entries applied in order.
ACCESS_MASK StandardUserRights(const std::wstring& path);

// How a standard user could change or replace `relative` (a path below `root`, which ends with a
// backslash), empty when he cannot: write, delete or rewrite the rules of the object itself, delete it
// through a folder above it, rename a folder between it and the root, or rewrite such a folder's rules.
std::string HowReplaceable(const std::wstring& root, const std::wstring& relative);

} // namespace accesstest
