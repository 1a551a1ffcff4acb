/*
 * Checks install's configuration script before anything is written. The script is run once to read
 * six global strings, and each status becomes at most one problem. Values that were read and are
 * non-empty are then checked for shape. Two checks span keys: AppSubPath must be one of the
 * AppSubPathList names, and DefaultInstallDir joined with AppSubPath must pass the destination
 * rules. Problems gather in a Gate in the order found, each tagged with the script path, and
 * DescribeConfigProblems turns them into text.
 */
#include "install/config/config_gate.h"

#include "common/paths.h"
#include "install/config/tiny_lua.h"
#include "install/engine/destination_rule.h"
#include "common/text.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

// Order matters: CheckConfigurationScript reads values[0] to values[5] by these positions.
const wchar_t* const kGatedConfigKeys[6] = {L"SoftwareName",      L"AppSubPath", L"AppSubPathList",
                                            L"DefaultInstallDir", L"GUID",       L"KEY"};

namespace {

// What GetConfigs can return: longer values are read as missing by every caller.
constexpr size_t kMaxValueBytes = 1023;

// The first ":<digits>:" of an interpreter message is the line of the chunk it names.
int LineOf(const std::string& message) {
    // Example: for "C:\p\configs.lua:12: unexpected symbol", the colon after C is followed by a
    // backslash and is skipped; the next is followed by "12:", so the result is 12. A message with
    // no such pair gives 0.
    for (size_t p = message.find(':'); p != std::string::npos; p = message.find(':', p + 1)) {
        size_t q = p + 1;
        while (q < message.size() && std::isdigit(static_cast<unsigned char>(message[q])))
            ++q;
        if (q > p + 1 && q < message.size() && message[q] == ':')
            return std::atoi(message.substr(p + 1, q - p - 1).c_str());
    }
    return 0;
}

bool HasControlCharacter(const std::wstring& text) {
    for (wchar_t c : text)
        if (c < 0x20)
            return true;
    return false;
}

// A registry path below HKEY_LOCAL_MACHINE: elements separated by single backslashes.
bool IsRegistryPath(const std::wstring& key) {
    if (key.empty() || key.front() == L'\\' || key.back() == L'\\' || HasControlCharacter(key))
        return false;
    // Example: "Software\Vendor\App" passes, while "\Software", "Software\" and "Software\\App"
    // fail, as does any key of 256 characters or more.
    return key.find(L"\\\\") == std::wstring::npos && key.size() < 256;
}

// A folder name made and looked for as it is written: a plain name that the file system keeps as it is
// (no trailing dot or blank) and the command interpreter can be given.
bool IsFolderName(const std::wstring& name) {
    // Windows drops a trailing dot or blank from a name it creates, so such a name would not be
    // found again as written.
    return paths::IsPlainName(name) && name.back() != L'.' && name.back() != L' ' &&
           !paths::HasCommandUnsafeCharacter(name);
}

class Gate {
public:
    explicit Gate(const std::wstring& file) : file_(file) {}

    void Add(const std::wstring& key, const std::wstring& message, int line = 0) {
        problems_.push_back(ConfigProblem{file_, line, key, message});
    }
    std::vector<ConfigProblem>& Problems() { return problems_; }

private:
    std::wstring file_;
    std::vector<ConfigProblem> problems_;
};

// A folder of that name counts as missing, so it is reported as a missing script.
bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::vector<ConfigProblem> CheckConfigurationScript(const std::wstring& scriptPath) {
    Gate gate(scriptPath);
    if (!FileExists(scriptPath)) {
        gate.Add(L"", L"the configuration script is missing");
        return gate.Problems();
    }
    std::vector<std::string> names;
    // Converted in key order, so statuses[i] and raw[i] belong to kGatedConfigKeys[i].
    for (const wchar_t* key : kGatedConfigKeys)
        names.push_back(text::WideToUtf8(key));
    std::vector<int> statuses;
    std::vector<std::string> raw;
    std::string error;
    ReadGlobalStrings(paths::AnsiPath(scriptPath).c_str(), names, kMaxValueBytes, statuses, raw, error);
    // A script that fails to run yields this single problem and no per-key ones.
    if (!error.empty()) {
        gate.Add(L"", L"the script cannot be run: " + text::Utf8ToWide(error), LineOf(error));
        return gate.Problems();
    }

    std::wstring values[6];
    bool present[6] = {};
    // A key counts as present only when it was read as text and is non-empty. Every later check
    // looks only at present keys and skips the checks that would need a missing one.
    for (size_t i = 0; i < 6; ++i) {
        const wchar_t* key = kGatedConfigKeys[i];
        if (statuses[i] == kLuaNoValue)
            gate.Add(key, L"missing (it must be a text)");
        else if (statuses[i] == kLuaTooLong)
            gate.Add(key, L"longer than 1023 bytes");
        else if (statuses[i] != kLuaReadOk)
            gate.Add(key, L"cannot be read");
        else if (raw[i].empty())
            gate.Add(key, L"empty");
        else {
            values[i] = text::Utf8ToWide(raw[i]);
            present[i] = true;
        }
    }
    const std::wstring& name = values[0];
    const std::wstring& sub = values[1];
    const std::wstring& list = values[2];
    const std::wstring& parent = values[3];
    const std::wstring& guid = values[4];
    const std::wstring& key = values[5];

    if (present[0] && !paths::IsPlainName(name))
        gate.Add(L"SoftwareName", L"\"" + name + L"\" is not a plain name (it names a folder as well)");
    std::vector<std::wstring> elements;
    if (present[2]) {
        text::SplitString(list, L',', elements, true);
        for (const std::wstring& e : elements) {
            // An element may be a relative path: every part between backslashes must pass
            // IsFolderName, so "Tools\Bin" is checked as "Tools", then "Bin". An empty element is
            // refused without a check.
            bool usable = !e.empty();
            size_t begin = 0;
            while (usable) {
                const size_t end = e.find(L'\\', begin);
                usable = IsFolderName(
                    e.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
                if (end == std::wstring::npos)
                    break;
                begin = end + 1;
            }
            if (!usable)
                gate.Add(L"AppSubPathList", L"element \"" + e + L"\" is not a folder name");
        }
    }
    // The list comparison is exact and case-sensitive, and runs only when AppSubPathList itself
    // was read.
    if (present[1]) {
        if (!IsFolderName(sub))
            gate.Add(L"AppSubPath", L"\"" + sub + L"\" is not a plain folder name");
        else if (present[2] && std::find(elements.begin(), elements.end(), sub) == elements.end())
            gate.Add(L"AppSubPath", L"\"" + sub + L"\" is not one of the names in AppSubPathList");
    }
    if (present[3]) {
        if (!paths::IsFullyQualified(parent)) {
            gate.Add(L"DefaultInstallDir", L"\"" + parent + L"\" is not a fully qualified folder");
        } else if (present[1] && IsFolderName(sub)) {
            const DestinationVerdict verdict = JudgeDestination(paths::Join(parent, sub), {sub});
            if (verdict != DestinationVerdict::Accepted)
                gate.Add(L"DefaultInstallDir", L"\"" + paths::Join(parent, sub) +
                                                   L"\" is refused as a destination: " +
                                                   DestinationVerdictName(verdict));
        }
    }
    if (present[4] && !paths::IsPlainName(guid))
        gate.Add(L"GUID", L"\"" + guid + L"\" is not a plain key name");
    if (present[5] && !IsRegistryPath(key))
        gate.Add(L"KEY", L"\"" + key + L"\" is not a registry path");
    return gate.Problems();
}

std::vector<ConfigProblem> CheckConfiguration() {
    return CheckConfigurationScript(ProgramFolder() + L"configs\\configs.lua");
}

std::wstring DescribeConfigProblems(const std::vector<ConfigProblem>& problems) {
    std::wstring text;
    for (const ConfigProblem& p : problems) {
        if (!text.empty())
            text += L"\n";
        text += p.file;
        if (p.line > 0)
            text += L", line " + std::to_wstring(p.line);
        text += L": ";
        if (!p.key.empty())
            text += p.key + L": ";
        text += p.message;
    }
    return text;
}
