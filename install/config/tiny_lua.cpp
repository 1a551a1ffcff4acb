#include "install/config/tiny_lua.h"

#include "common/ordinal_text.h"
#include "common/paths.h"
#include "common/text.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The scripts are product data on a removable medium. A script that loops for ever or grows without
// bound must not hang or exhaust the installer: each state gets an instruction budget and a memory cap
// far above what a plain list of assignments (or the writer's rewrite of such a file) needs.
constexpr int kHookEvery = 1000;
constexpr long long kReadInstructionBudget = 20'000'000;
constexpr long long kWriteInstructionBudget = 200'000'000;
constexpr size_t kMemoryCap = size_t{64} * 1024 * 1024;

struct StateLimits {
    size_t used = 0;
    long long instructionsLeft = 0;
};

void* LimitedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* limits = static_cast<StateLimits*>(ud);
    const size_t old = ptr ? oldSize : 0;
    if (newSize == 0) {
        free(ptr);
        limits->used -= old;
        return nullptr;
    }
    if (newSize > old && limits->used - old + newSize > kMemoryCap)
        return nullptr; // Lua turns this into a memory error inside the protected call
    void* grown = realloc(ptr, newSize);
    if (grown)
        limits->used = limits->used - old + newSize;
    return grown;
}

void CountInstructions(lua_State* L, lua_Debug*) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    auto* limits = static_cast<StateLimits*>(ud);
    limits->instructionsLeft -= kHookEvery;
    if (limits->instructionsLeft < 0)
        luaL_error(L, "script ran too long");
}

int Panic(lua_State*) {
    abort(); // unreachable: every call that may raise an error runs protected
}

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using StatePtr = std::unique_ptr<lua_State, StateCloser>;

StatePtr NewState(StateLimits& limits, long long budget) {
    limits.instructionsLeft = budget;
    StatePtr L(lua_newstate(LimitedAlloc, &limits));
    if (L) {
        lua_atpanic(L.get(), Panic);
        lua_sethook(L.get(), CountInstructions, LUA_MASKCOUNT, kHookEvery);
    }
    return L;
}

// Text chunks only: Lua 5.2 does not verify precompiled chunks, and a damaged one can crash the
// interpreter.
bool LoadAndRun(lua_State* L, const char* file) {
    return luaL_loadfilex(L, file, "t") == LUA_OK && lua_pcall(L, 0, LUA_MULTRET, 0) == LUA_OK;
}

struct ReadRequest {
    const char* name;
    char* buffer;
    size_t* length;
    int status;
};

// Runs protected, so that even a memory error while converting a number ends as a status.
int ReadGlobalProtected(lua_State* L) {
    auto* req = static_cast<ReadRequest*>(lua_touserdata(L, 1));
    lua_getglobal(L, req->name);
    size_t size = 0;
    const char* value = lua_tolstring(L, -1, &size); // numbers come back in their Lua string form
    if (!value) {
        req->status = kLuaNoValue;
    } else if (!req->length) {
        req->status = kLuaTooLong;
    } else if (req->buffer && size <= *req->length) {
        memcpy(req->buffer, value, size);
        req->buffer[size] = '\0';
        *req->length = size;
        req->status = kLuaReadOk;
    } else {
        *req->length = size;
        req->status = kLuaTooLong;
    }
    return 0;
}

struct SetterCall {
    const char* key;
    const char* value;
    const char* file;
};

// setconfigsvalue(file, key, value), protected as a whole like the reads.
int CallSetterProtected(lua_State* L) {
    auto* call = static_cast<SetterCall*>(lua_touserdata(L, 1));
    lua_getglobal(L, "setconfigsvalue");
    if (!lua_isfunction(L, -1))
        return luaL_error(L, "the script defines no function setconfigsvalue");
    lua_pushstring(L, call->file);
    lua_pushstring(L, call->key);
    lua_pushstring(L, call->value);
    lua_call(L, 3, 0);
    return 0;
}

// Result of WriteConfigValue: 0 written, 1 no state, 3 the writer script failed, 6 setconfigsvalue
// raised an error (missing, or it could not store the value).
enum LuaWriteStatus { kLuaWriteOk = 0, kLuaWriteNoState = 1, kLuaWriterFailed = 3, kLuaSetterFailed = 6 };

// `error` receives the interpreter's message when the writer script or the setter failed.
int RunConfigWriter(const char* writer, const char* file, const char* key, const char* value,
                    std::string& error) {
    StateLimits limits;
    StatePtr L = NewState(limits, kWriteInstructionBudget);
    if (!L)
        return kLuaWriteNoState;
    luaL_openlibs(L.get());
    if (!LoadAndRun(L.get(), writer)) {
        const char* message = lua_tostring(L.get(), -1);
        error = message ? message : "(no message)";
        return kLuaWriterFailed;
    }
    SetterCall call{key, value, file};
    lua_pushcfunction(L.get(), CallSetterProtected);
    lua_pushlightuserdata(L.get(), &call);
    if (lua_pcall(L.get(), 1, 0, 0) != LUA_OK) {
        const char* message = lua_tostring(L.get(), -1);
        error = message ? message : "(no message)";
        return kLuaSetterFailed;
    }
    return kLuaWriteOk;
}

int WriteConfigValue(const char* writer, const char* file, const char* key, const char* value) {
    std::string error;
    const int status = RunConfigWriter(writer, file, key, value, error);
    if (status == kLuaWriterFailed)
        printf("LUA_CALL_SCRIPT_FAIL");
    else if (status == kLuaSetterFailed)
        printf("error is %s.\n", error.c_str());
    return status;
}

std::wstring ModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return DriveAndFolderOf(path);
}

struct BridgePaths {
    std::wstring programFolder;
    std::string writerScript;
    std::string configScript;

    explicit BridgePaths(const std::wstring& folder)
        : programFolder(folder), writerScript(paths::AnsiPath(folder + L".\\scripts\\setconfigvalue.lua")),
          configScript(paths::AnsiPath(folder + L".\\configs\\configs.lua")) {}
};

BridgePaths& Paths() {
    static BridgePaths paths(ModuleFolder());
    return paths;
}

} // namespace

int ReadGlobalString(const char* file, const char* name, char* buffer, size_t* length) {
    StateLimits limits;
    StatePtr L = NewState(limits, kReadInstructionBudget);
    if (!L)
        return kLuaNoState;
    if (!LoadAndRun(L.get(), file))
        return kLuaScriptFailed;
    ReadRequest req{name, buffer, length, kLuaNoValue};
    lua_pushcfunction(L.get(), ReadGlobalProtected);
    lua_pushlightuserdata(L.get(), &req);
    if (lua_pcall(L.get(), 1, 0, 0) != LUA_OK)
        return kLuaScriptFailed;
    return req.status;
}

void ReadGlobalStrings(const char* file, const std::vector<std::string>& names, size_t maxBytes,
                       std::vector<int>& statuses, std::vector<std::string>& values, std::string& error) {
    statuses.assign(names.size(), kLuaScriptFailed);
    values.assign(names.size(), std::string());
    error.clear();
    StateLimits limits;
    StatePtr L = NewState(limits, kReadInstructionBudget);
    if (!L) {
        statuses.assign(names.size(), kLuaNoState);
        error = "no interpreter state";
        return;
    }
    if (luaL_loadfilex(L.get(), file, "t") != LUA_OK || lua_pcall(L.get(), 0, LUA_MULTRET, 0) != LUA_OK) {
        const char* message = lua_tostring(L.get(), -1);
        error = message ? message : "the script failed";
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        std::vector<char> buffer(maxBytes + 1, '\0');
        size_t length = maxBytes;
        ReadRequest req{names[i].c_str(), buffer.data(), &length, kLuaNoValue};
        lua_settop(L.get(), 0);
        lua_pushcfunction(L.get(), ReadGlobalProtected);
        lua_pushlightuserdata(L.get(), &req);
        if (lua_pcall(L.get(), 1, 0, 0) != LUA_OK) {
            statuses[i] = kLuaScriptFailed;
            continue;
        }
        statuses[i] = req.status;
        if (req.status == kLuaReadOk)
            values[i].assign(buffer.data(), length);
    }
}

bool FitsInBuffer(const std::string& converted, size_t bufferBytes) {
    return converted.size() < bufferBytes;
}

int GetConfigs(std::wstring& out, const std::wstring& key) {
    constexpr size_t kValueBytes = 1023;
    char buffer[kValueBytes + 1] = {};
    size_t length = kValueBytes;
    const std::string name = text::WideToUtf8(key);
    // A key cut to fit would name another global: it is simply not there.
    if (!FitsInBuffer(name, kKeyBufferBytes))
        return -1;
    if (ReadGlobalString(ConfigScriptPath().c_str(), name.c_str(), buffer, &length) != kLuaReadOk)
        return -1;
    out = text::Utf8ToWide(std::string(buffer, length));
    return static_cast<int>(out.size());
}

BOOL SaveConfigValue(const std::wstring& key, const std::wstring& value, const std::wstring& file) {
    const std::string ansiFile = paths::AnsiPath(file);
    const std::string utf8Key = text::WideToUtf8(key);
    const std::string utf8Value = text::WideToUtf8(value);
    // Cutting any of them would store a shortened value, under a wrong key or in a wrong file, and still
    // report success.
    if (!FitsInBuffer(ansiFile, kWriteFileBufferBytes) || !FitsInBuffer(utf8Key, kKeyBufferBytes) ||
        !FitsInBuffer(utf8Value, kWriteValueBufferBytes))
        return FALSE;
    return WriteConfigValue(WriterScriptPath().c_str(), ansiFile.c_str(), utf8Key.c_str(),
                            utf8Value.c_str()) == kLuaWriteOk;
}

std::wstring ConfigValue(const std::wstring& key) {
    std::wstring value;
    GetConfigs(value, key);
    return value;
}

std::vector<std::wstring> ConfigList(const std::wstring& key) {
    std::vector<std::wstring> items;
    text::SplitString(ConfigValue(key), L',', items, true);
    return items;
}

const std::wstring& ProgramFolder() {
    return Paths().programFolder;
}
const std::string& ConfigScriptPath() {
    return Paths().configScript;
}
const std::string& WriterScriptPath() {
    return Paths().writerScript;
}

void SetProgramFolderForTesting(const std::wstring& folder) {
    std::wstring withSlash = folder;
    if (withSlash.empty() || withSlash.back() != L'\\')
        withSlash += L'\\';
    Paths() = BridgePaths(withSlash);
}

bool CheckConfigWriter(const std::wstring& writerScript, const std::wstring& file, const std::string& key,
                       const std::string& value, std::string& error) {
    error.clear();
    const int status = RunConfigWriter(paths::AnsiPath(writerScript).c_str(), paths::AnsiPath(file).c_str(),
                                       key.c_str(), value.c_str(), error);
    if (status == kLuaWriteNoState)
        error = "no interpreter state";
    return status == kLuaWriteOk;
}
