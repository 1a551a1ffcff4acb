// Bridge to the product's Lua scripts: one configuration value at a time, and a value written back
// through the writer script. Every call builds, runs and closes its own interpreter state, so the UI
// and the worker thread may both read.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Result of ReadGlobalString.
enum LuaReadStatus {
    kLuaReadOk = 0,       // value copied, zero-terminated
    kLuaNoState = 1,      // no interpreter state
    kLuaScriptFailed = 2, // the script could not be loaded or raised an error
    kLuaNoValue = 4,      // missing, or neither a string nor a number
    kLuaTooLong = 5,      // longer than *length (or no buffer); *length = the value's byte length
};

// Sizes of the buffers keys, paths and values cross into Lua in, terminator included. Whatever does
// not fit is refused, never cut.
constexpr size_t kKeyBufferBytes = 256;
constexpr size_t kTextScriptBufferBytes = 256; // path of a localize script
constexpr size_t kWriteFileBufferBytes = 1024;
constexpr size_t kWriteValueBufferBytes = 1024;
// True when the converted text and its terminator fit a buffer of that many bytes.
bool FitsInBuffer(const std::string& converted, size_t bufferBytes);

// Runs `file` (ANSI code page path) with no libraries opened and reads global `name` (UTF-8).
// `buffer` must hold *length + 1 zero-filled bytes.
int ReadGlobalString(const char* file, const char* name, char* buffer, size_t* length);

// One run of `file` (ANSI code page path, no libraries, the same limits as ReadGlobalString) that
// reads every name in `names`: statuses[i] is a LuaReadStatus for names[i] and values[i] its UTF-8 text
// when the status is kLuaReadOk (values longer than maxBytes give kLuaTooLong). When the script cannot
// be loaded or run, every status is kLuaScriptFailed and `error` holds the interpreter's message
// ("<file>:<line>: <text>" for syntax and run-time errors).
void ReadGlobalStrings(const char* file, const std::vector<std::string>& names, size_t maxBytes,
                       std::vector<int>& statuses, std::vector<std::string>& values, std::string& error);

// Value of configuration key `key` in .\configs\configs.lua: its length in wide characters, or -1 on
// any failure, in which case `out` is left unchanged.
int GetConfigs(std::wstring& out, const std::wstring& key);

// The value of configuration key `key`, empty when it has none or cannot be read; a comma-list value
// split into its elements (as text::SplitString does).
std::wstring ConfigValue(const std::wstring& key);
std::vector<std::wstring> ConfigList(const std::wstring& key);

// Calls setconfigsvalue(file, key, value) of .\scripts\setconfigvalue.lua. TRUE when the writer
// script loaded and ran.
BOOL SaveConfigValue(const std::wstring& key, const std::wstring& value, const std::wstring& file);

// One call of setconfigsvalue(file, key, value) of the writer script `writerScript` (wide paths), as
// SaveConfigValue makes it. False with the interpreter's message in `error` when the script could not
// be loaded or run or the setter raised an error. For the product checker.
bool CheckConfigWriter(const std::wstring& writerScript, const std::wstring& file, const std::string& key,
                       const std::string& value, std::string& error);

// Folder of install.exe, ending with a backslash.
const std::wstring& ProgramFolder();
// Script paths derived from the program folder (ANSI code page, as Lua opens files).
const std::string& ConfigScriptPath();
const std::string& WriterScriptPath();

// Tests point the bridge at another program folder (scripts under it as in a setup folder).
void SetProgramFolderForTesting(const std::wstring& folder);
