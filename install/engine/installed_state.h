// What start-up and the wizard need to know about an installed copy, read from its uninstall record:
// HKEY_LOCAL_MACHINE \ <configuration "KEY"> \ <configuration "GUID">.
#pragma once

#include <string>

// Configuration values "KEY" (the parent key under HKEY_LOCAL_MACHINE) and "GUID" (the record's subkey).
// Empty when the configuration lacks them.
void GetUninstallRecordNames(std::wstring& key, std::wstring& guid);

// 1 if the record has a readable "AppVersion" (version = its text, or empty when it is too long for
// 255 characters), else 0 and version empty.
int IsAlreadyInstalled(std::wstring& version);

// "InstallLocation" of the record (with its trailing backslash): its length, or 0 when there is none or
// it has 256 characters or more (path left empty then).
int GetInstalledPath(std::wstring& path);

// "DisplayName" of the record: its length, or 0 as for GetInstalledPath.
int GetInstalledDisplayName(std::wstring& name);
