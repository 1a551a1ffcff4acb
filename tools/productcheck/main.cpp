// productcheck PRODUCT_DIR [PAYLOAD_ROOT[=SHOWN_AS]...]: the checks of a product folder (laid out like
// sample/) that need install.exe's own code: the configuration gate, the script bridge with its limits, the
// list splitter and the destination rule. Every problem is one UTF-8 line on standard output,
//   <file>:<line>: error: <message>     or     <file>:<line>: warning: <message>
// with <file> relative to the product folder ("/" separated) and ":<line>" left out when no line
// applies. The payload roots are the folders whose contents make up the installed copy (the plain data
// folder and the archives' source folders); named programs are looked for in them.
// Exit code: 0 no error, 1 at least one error, 2 bad command line.
#include "common/paths.h"
#include "common/scope_guards.h"
#include "install/config/config_gate.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "install/engine/destination_rule.h"
#include "common/text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every key install.exe reads from configs.lua.
const char* const kConfigKeys[] = {"Current_Language",
                                   "SoftwareName",
                                   "DefaultInstallDir",
                                   "AppSubPath",
                                   "AppSubPathList",
                                   "GUID",
                                   "KEY",
                                   "AppVersion",
                                   "VKOFlag",
                                   "Publisher",
                                   "LinkIconPath",
                                   "AppFileName",
                                   "AppLinkName",
                                   "PowerOnLoadDisplayName",
                                   "PowerOnLoadFileName",
                                   "PowerOnLoadOldDisplayName",
                                   "VKOapkinstallName",
                                   "VKOapkInstallParams",
                                   "VKOapkUninstallParams",
                                   "AfterLoadApps",
                                   "KillAppParams",
                                   "DriverAppNameX86",
                                   "DriverAppNameX64",
                                   "DriverInstallParams",
                                   "DriverUninstallParams",
                                   "EjectDiskAppX86",
                                   "EjectDiskAppX64",
                                   "EjectDiskAppParams",
                                   "BackupFilesName",
                                   "TitleTextColor",
                                   "TextBGColor",
                                   "LabelTextHighColor",
                                   "ButtonTextHighColor",
                                   "TextNormalColor"};

// The five colour settings; each must read as a list of exactly three numbers from 0 to 255, which
// IsColour checks.
const char* const kColourKeys[] = {"TitleTextColor", "TextBGColor", "LabelTextHighColor",
                                   "ButtonTextHighColor", "TextNormalColor"};

// Lists the install steps walk side by side: the second needs one element per element of the first.
const std::pair<const char*, const char*> kPairedLists[] = {
    {"PowerOnLoadDisplayName", "PowerOnLoadFileName"}, {"DriverAppNameX86", "DriverInstallParams"},
    {"DriverAppNameX86", "DriverUninstallParams"},     {"DriverAppNameX64", "DriverInstallParams"},
    {"DriverAppNameX64", "DriverUninstallParams"},     {"EjectDiskAppX86", "EjectDiskAppParams"},
    {"EjectDiskAppX64", "EjectDiskAppParams"}};

// Passed to ReadGlobalStrings for configs.lua; a value over it comes back as kLuaTooLong and is
// reported as longer than 1023 bytes.
constexpr size_t kMaxValueBytes = 1023; // what GetConfigs returns
// Per-text limit for the language scripts; a text over it gets a failing status and is reported
// the same way as a missing one.
constexpr size_t kMaxTextBytes = 64 * 1024;

// Errors and warnings are kept apart so Finish can print every error before any warning, each list
// in the order found.
struct Report {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    void Add(bool error, const std::wstring& file, int line, const std::wstring& message) {
        std::string text = text::WideToUtf8(file);
        if (line > 0)
            text += ":" + std::to_string(line);
        text += error ? ": error: " : ": warning: ";
        text += text::WideToUtf8(message);
        (error ? errors : warnings).push_back(text);
    }
};

// True only for an existing entry that is not a folder; a missing path, or one whose attributes
// can't be read, counts as no file.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Report form of a path: every backslash becomes "/", so "Bin\x\a.dll" becomes "Bin/x/a.dll".
std::wstring Slashed(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// Line of the first top-level assignment of `name` in a script, 0 when there is none.
int AssignmentLine(const std::wstring& script, const std::string& name) {
    // Reads the script as raw bytes, one line at a time, numbering from 1. A line counts when,
    // after leading blanks and tabs, it starts with the name and the next non-blank character is a
    // single "=". So "GUID = x" and "  GUID=x" match, while "GUID == x", "GUIDS = x" and "local
    // GUID = x" do not. A file that can't be opened gives 0.
    std::ifstream in(script.c_str(), std::ios::binary);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line.compare(p, name.size(), name) != 0)
            continue;
        p = line.find_first_not_of(" \t", p + name.size());
        if (p != std::string::npos && line[p] == '=' && (p + 1 >= line.size() || line[p + 1] != '='))
            return number;
    }
    return 0;
}

// The first ":<digits>:" of an interpreter message is the line it names.
int LineOfMessage(const std::string& message) {
    // Visits each ':' and reads the digits after it. The first run of at least one digit that is
    // itself followed by ':' is the line: "C:\p\configs.lua:7: x" skips the drive colon and gives
    // 7. With no such pair the result is 0.
    for (size_t p = message.find(':'); p != std::string::npos; p = message.find(':', p + 1)) {
        size_t q = p + 1;
        while (q < message.size() && message[q] >= '0' && message[q] <= '9')
            ++q;
        if (q > p + 1 && q < message.size() && message[q] == ':')
            return std::atoi(message.substr(p + 1, q - p - 1).c_str());
    }
    return 0;
}

// The interpreter's text without its "<file>:<line>: " prefix (the report has its own).
std::string WithoutPlace(const std::string& message) {
    // Finds the same ":<digits>:" as LineOfMessage and returns what follows it, dropping one
    // space, so "a.lua:7: bad token" becomes "bad token". At least one character must follow the
    // second ':'; otherwise the whole message comes back unchanged.
    for (size_t p = message.find(':'); p != std::string::npos; p = message.find(':', p + 1)) {
        size_t q = p + 1;
        while (q < message.size() && message[q] >= '0' && message[q] <= '9')
            ++q;
        if (q > p + 1 && q + 1 < message.size() && message[q] == ':')
            return message.substr(q + 1 + (message[q + 1] == ' ' ? 1 : 0));
    }
    return message;
}

// Runs every product check in one pass and collects the results in report_. Values read from
// configs.lua by CheckConfiguration stay in values_ for the later checks.
class Checker {
public:
    // A payload root given as "FOLDER=NAME" is reported under NAME (a staged folder stands for the
    // product's own).
    Checker(std::wstring product, const std::vector<std::wstring>& payloadRoots)
        : product_(std::move(product)) {
        // Each argument splits at its first '='. Without one, the whole text is the root and it is
        // shown by the usual product-relative rule.
        for (const std::wstring& root : payloadRoots) {
            const size_t eq = root.find(L'=');
            roots_.push_back(root.substr(0, eq));
            if (eq != std::wstring::npos)
                rootNames_.emplace_back(root.substr(0, eq), root.substr(eq + 1));
        }
        // With the trailing backslash, joined paths and the prefix test in Shown work on whole
        // folder names: "C:\p\" does not match "C:\pq\...".
        if (!product_.empty() && product_.back() != L'\\')
            product_ += L'\\';
        configScript_ = product_ + L"configs\\configs.lua";
    }

    // The order matters. CheckConfiguration fills values_, which CheckLanguages reads for
    // Current_Language and CheckWriter compares against; with values_ empty, both skip those
    // parts.
    void Run() {
        CheckConfiguration();
        CheckLanguages();
        CheckWriter();
    }

    // Prints all errors, then all warnings, then the totals line. Returns 1 when any error was
    // added and 0 otherwise, so warnings alone still give 0.
    int Finish() const {
        for (const std::string& line : report_.errors)
            std::printf("%s\n", line.c_str());
        for (const std::string& line : report_.warnings)
            std::printf("%s\n", line.c_str());
        std::printf("%u error(s), %u warning(s)\n", static_cast<unsigned>(report_.errors.size()),
                    static_cast<unsigned>(report_.warnings.size()));
        return report_.errors.empty() ? 0 : 1;
    }

private:
    // Product-relative name for the report.
    std::wstring Shown(const std::wstring& path) const {
        // A root given with a name is shown by that name only when the path is that root itself,
        // compared case-insensitively. Otherwise a path under the product folder loses that
        // prefix: product "C:\p\" and "C:\p\configs\configs.lua" give "configs/configs.lua". Any
        // other path is shown whole, with slashes.
        for (const auto& named : rootNames_)
            if (_wcsicmp(path.c_str(), named.first.c_str()) == 0)
                return named.second;
        if (path.size() > product_.size() && _wcsnicmp(path.c_str(), product_.c_str(), product_.size()) == 0)
            return Slashed(path.substr(product_.size()));
        return Slashed(path);
    }

    void Error(const std::wstring& file, int line, const std::wstring& message) {
        report_.Add(true, Shown(file), line, message);
    }
    void Warning(const std::wstring& file, int line, const std::wstring& message) {
        report_.Add(false, Shown(file), line, message);
    }
    // Re-reads configs.lua on each call to find the key's assignment line; 0 when none is found.
    int ConfigLine(const char* key) const { return AssignmentLine(configScript_, key); }

    // True only for keys whose value ReadGlobalStrings returned as a text within the limit.
    bool HasValue(const char* key) const { return values_.count(key) != 0; }
    // Splits the stored UTF-8 value on commas as a wide string. A key without a value gives an
    // empty list, so loops over List simply do nothing.
    std::vector<std::wstring> List(const char* key) const {
        std::vector<std::wstring> out;
        auto it = values_.find(key);
        if (it != values_.end())
            text::SplitString(text::Utf8ToWide(it->second), L',', out, true);
        return out;
    }

    void CheckConfiguration() {
        // The gate first: the rules install.exe applies before its wizard opens.
        const std::vector<ConfigProblem> gate = CheckConfigurationScript(configScript_);
        // A gate problem without a key is treated as the script failing to run. scriptRuns then
        // turns false and every later configuration check is skipped.
        bool scriptRuns = true;
        for (const ConfigProblem& p : gate) {
            if (p.key.empty()) {
                scriptRuns = false;
                // The interpreter's text names the script and line again; the report has them already.
                std::wstring message = p.message;
                // Text before the script path is kept, and from the path on WithoutPlace drops the
                // place: "load failed: C:\p\configs\configs.lua:7: unexpected symbol" becomes
                // "load failed: unexpected symbol".
                const size_t named = message.find(p.file + L":");
                if (named != std::wstring::npos)
                    message = message.substr(0, named) +
                              text::Utf8ToWide(WithoutPlace(text::WideToUtf8(message.substr(named))));
                Error(p.file, p.line, message);
                continue;
            }
            // A keyed problem without a line is placed at the key's first assignment, or reported
            // without a line when none is found.
            int line = p.line;
            if (line == 0)
                line = AssignmentLine(configScript_, text::WideToUtf8(p.key));
            Error(p.file, line, p.key + L": " + p.message);
        }
        if (!scriptRuns)
            return;

        // names, statuses and raw are parallel: statuses[i] and raw[i] belong to names[i]. names
        // keeps the order of kConfigKeys, so kConfigKeys[i] below is the same key.
        std::vector<std::string> names(std::begin(kConfigKeys), std::end(kConfigKeys));
        std::vector<int> statuses;
        std::vector<std::string> raw;
        std::string error;
        // The reader takes a narrow path, hence AnsiPath. An error here means the script failed as
        // a whole; it is reported at the line the message names, and no key is checked further.
        ReadGlobalStrings(paths::AnsiPath(configScript_).c_str(), names, kMaxValueBytes, statuses, raw,
                          error);
        if (!error.empty()) {
            Error(configScript_, LineOfMessage(error), text::Utf8ToWide(WithoutPlace(error)));
            return;
        }
        // Keys the gate checks itself are not reported a second time when they fail to read.
        std::set<std::wstring> gated(std::begin(kGatedConfigKeys), std::end(kGatedConfigKeys));
        for (size_t i = 0; i < names.size(); ++i) {
            const std::wstring key = text::Utf8ToWide(names[i]);
            if (statuses[i] == kLuaReadOk) {
                values_[names[i]] = raw[i];
                continue;
            }
            if (gated.count(key))
                continue; // the gate has said it
            // kLuaTooLong means the text passed kMaxValueBytes; any other failing status is
            // reported as missing.
            if (statuses[i] == kLuaTooLong)
                Error(configScript_, ConfigLine(kConfigKeys[i]), key + L": longer than 1023 bytes");
            else
                Error(configScript_, ConfigLine(kConfigKeys[i]), key + L": missing (it must be a text)");
        }

        // Compared only when both keys read as text. DriverAppNameX86 "a.exe,b.exe" with
        // DriverInstallParams "/i" gives "DriverInstallParams: 1 element(s), but DriverAppNameX86
        // has 2", reported at the second key's line.
        for (const auto& pair : kPairedLists) {
            if (!HasValue(pair.first) || !HasValue(pair.second))
                continue;
            const size_t a = List(pair.first).size();
            const size_t b = List(pair.second).size();
            if (a != b)
                Error(configScript_, ConfigLine(pair.second),
                      text::Utf8ToWide(pair.second) + L": " + std::to_wstring(b) + L" element(s), but " +
                          text::Utf8ToWide(pair.first) + L" has " + std::to_wstring(a));
        }

        // The error quotes the whole stored value, not the part that failed.
        for (const char* key : kColourKeys) {
            if (HasValue(key) && !IsColour(List(key)))
                Error(configScript_, ConfigLine(key),
                      text::Utf8ToWide(key) + L": \"" + text::Utf8ToWide(values_[key]) +
                          L"\" is not a colour (three numbers 0-255: red,green,blue)");
        }

        // Both rely on values_, so they run only after the script ran and read without error.
        CheckNamedFiles();
        CheckInstalledPaths();
    }

    // Needs exactly three parts, each one to three decimal digits with a value of at most 255.
    // "0,128,255" passes; "256,0,0", "1,2" and "-1,0,0" fail. The three-digit cap also keeps
    // std::stoi in range.
    static bool IsColour(const std::vector<std::wstring>& parts) {
        if (parts.size() != 3)
            return false;
        for (const std::wstring& part : parts) {
            if (part.empty() || part.size() > 3 ||
                !std::all_of(part.begin(), part.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
                return false;
            if (std::stoi(part) > 255)
                return false;
        }
        return true;
    }

    // True when the relative path names a file, not a folder, under at least one payload root.
    // With no roots given, nothing is ever found.
    bool InPayload(const std::wstring& relative) const {
        for (const std::wstring& root : roots_)
            if (IsFile(paths::Join(root, relative)))
                return true;
        return false;
    }

    // Checks in order for an empty element, then a path that could leave the installed copy (any
    // "..", a "/", or a path with a root), then a path found in no payload root. Each gives one
    // error at the key's line.
    void RequireFile(const char* key, const std::wstring& relative) {
        if (relative.empty()) {
            Error(configScript_, ConfigLine(key), text::Utf8ToWide(key) + L": an element is empty");
            return;
        }
        if (relative.find(L"..") != std::wstring::npos || relative.find(L'/') != std::wstring::npos ||
            paths::RootLength(relative) != 0) {
            Error(configScript_, ConfigLine(key),
                  text::Utf8ToWide(key) + L": \"" + relative + L"\" is not a path inside the installed copy");
            return;
        }
        if (!InPayload(relative))
            Error(configScript_, ConfigLine(key),
                  text::Utf8ToWide(key) + L": \"" + relative + L"\" is not in the payload");
    }

    // Keys paired with "Bin\" hold plain file names looked for under Bin, so AppFileName "app.exe"
    // must exist as Bin\app.exe in some root. Keys with an empty prefix hold paths relative to the
    // installed copy and go to RequireFile as they are.
    void CheckNamedFiles() {
        const std::pair<const char*, const wchar_t*> inBin[] = {
            {"AppFileName", L"Bin\\"},       {"PowerOnLoadFileName", L"Bin\\"},
            {"VKOapkinstallName", L"Bin\\"}, {"AfterLoadApps", L"Bin\\"},
            {"LinkIconPath", L""},           {"DriverAppNameX86", L""},
            {"DriverAppNameX64", L""},       {"EjectDiskAppX86", L""},
            {"EjectDiskAppX64", L""}};
        for (const auto& item : inBin) {
            if (!HasValue(item.first))
                continue;
            for (const std::wstring& name : List(item.first)) {
                if (std::wstring(item.second).empty())
                    RequireFile(item.first, name);
                else if (!paths::IsPlainName(name))
                    Error(configScript_, ConfigLine(item.first),
                          text::Utf8ToWide(item.first) + L": \"" + name + L"\" is not a plain file name");
                else
                    RequireFile(item.first, item.second + name);
            }
        }
        // Eject parameters naming a batch file run that file from the installed copy.
        for (const std::wstring& parameter : List("EjectDiskAppParams")) {
            // Only elements ending in ".bat" (any case) with at least one character before it are
            // checked; other elements are not.
            if (parameter.size() > 4 && _wcsicmp(parameter.c_str() + parameter.size() - 4, L".bat") == 0)
                RequireFile("EjectDiskAppParams", parameter);
        }
    }

    // Every payload file lands at <default folder>\<relative path>; the steps handle MAX_PATH
    // characters, and a folder the destination rule still accepts may be longer than the default one.
    void CheckInstalledPaths() {
        // The installed folder is DefaultInstallDir joined with AppSubPath, so both must have read
        // as text.
        if (!HasValue("DefaultInstallDir") || !HasValue("AppSubPath"))
            return;
        const std::wstring folder = paths::Join(text::Utf8ToWide(values_["DefaultInstallDir"]),
                                                text::Utf8ToWide(values_["AppSubPath"]));
        // A relative path of at most longestSafe characters still fits in MAX_PATH - 1 under an
        // install folder of kMaxDestinationChars characters plus one separator. If
        // kMaxDestinationChars were 200, longestSafe would be 260 - 1 - 200 - 1 = 58.
        const size_t longestSafe = MAX_PATH - 1 - kMaxDestinationChars - 1;
        std::set<std::wstring> reported;
        for (const std::wstring& root : roots_) {
            std::vector<std::wstring> files;
            ListFiles(root, L"", files);
            const std::wstring shownRoot = Shown(root);
            for (const std::wstring& relative : files) {
                // Each relative path is checked once, under the first root that has it, so the
                // same file in two roots gives one report.
                if (!reported.insert(relative).second)
                    continue;
                // Length as installed is the folder, one backslash and the relative path. With a
                // 40-character folder, a 230-character path gives 271, which reaches MAX_PATH
                // (260) and is an error. A shorter path that still exceeds longestSafe only gets
                // the warning.
                const size_t length = folder.size() + 1 + relative.size();
                if (length >= MAX_PATH)
                    Error(shownRoot + L"/" + Slashed(relative), 0,
                          L"installed as \"" + folder + L"\\" + relative + L"\": " + std::to_wstring(length) +
                              L" characters, the install steps handle at most " +
                              std::to_wstring(MAX_PATH - 1));
                else if (relative.size() > longestSafe)
                    Warning(shownRoot + L"/" + Slashed(relative), 0,
                            L"path of " + std::to_wstring(relative.size()) +
                                L" characters: too long for an install folder of " +
                                std::to_wstring(kMaxDestinationChars) + L" characters, which the " +
                                L"wizard accepts (at most " + std::to_wstring(longestSafe) + L" fit)");
            }
        }
    }

    // Collects every file below root as a backslash-joined path relative to it, descending into
    // each folder. "." and ".." are skipped, and a folder that can't be listed adds nothing.
    static void ListFiles(const std::wstring& root, const std::wstring& relative,
                          std::vector<std::wstring>& out) {
        WIN32_FIND_DATAW data;
        const std::wstring pattern = paths::Join(root, relative.empty() ? L"*" : relative + L"\\*");
        guard::Find find(FindFirstFileW(pattern.c_str(), &data));
        if (!find)
            return;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = relative.empty() ? name : relative + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ListFiles(root, child, out);
            else
                out.push_back(child);
        } while (FindNextFileW(find.get(), &data));
    }

    void CheckLanguages() {
        const std::wstring folder = product_ + L"localize";
        std::vector<std::wstring> scripts;
        {
            WIN32_FIND_DATAW data;
            guard::Find find(FindFirstFileW((folder + L"\\*.lua").c_str(), &data));
            if (find) {
                do {
                    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                        scripts.push_back(data.cFileName);
                } while (FindNextFileW(find.get(), &data));
            }
        }
        // Sorted so the scripts are read and reported in the same order on every run.
        std::sort(scripts.begin(), scripts.end());
        // Reported on the folder itself, with no line.
        if (scripts.empty()) {
            Error(folder, 0, L"no language script (*.lua)");
            return;
        }
        // names holds the required texts, then the optional ones up to optionalEnd, then one name
        // per language code. Each script must therefore also define a global named after every
        // code: with en.lua and de.lua, each script needs "en" and "de".
        std::vector<std::string> names(std::begin(kLanguageScriptKeys), std::end(kLanguageScriptKeys));
        names.insert(names.end(), std::begin(kOptionalLanguageScriptKeys),
                     std::end(kOptionalLanguageScriptKeys));
        const size_t optionalEnd = names.size();
        std::set<std::wstring> codes;
        for (const std::wstring& script : scripts) {
            // The code is the file name without its four-character ".lua" ending, so "en.lua"
            // gives "en".
            const std::wstring code = script.substr(0, script.size() - 4);
            codes.insert(code);
            names.push_back(text::WideToUtf8(code));
        }
        // Current_Language must equal a script's code exactly, case included, since codes holds
        // the file names as found.
        if (HasValue("Current_Language") && !codes.count(text::Utf8ToWide(values_["Current_Language"])))
            Error(configScript_, ConfigLine("Current_Language"),
                  L"Current_Language: \"" + text::Utf8ToWide(values_["Current_Language"]) +
                      L"\" has no script in localize");

        for (const std::wstring& script : scripts) {
            const std::wstring path = folder + L"\\" + script;
            std::vector<int> statuses;
            std::vector<std::string> raw;
            std::string error;
            // Every script is read against the same name list. A script that fails as a whole is
            // reported once, at the line its message names, and its keys are not checked.
            ReadGlobalStrings(paths::AnsiPath(path).c_str(), names, kMaxTextBytes, statuses, raw, error);
            if (!error.empty()) {
                Error(path, LineOfMessage(error), text::Utf8ToWide(WithoutPlace(error)));
                continue;
            }
            for (size_t i = 0; i < names.size(); ++i) {
                if (statuses[i] == kLuaReadOk)
                    continue;
                // A missing optional text gives only a warning. Any failing status counts as
                // missing, including a text over kMaxTextBytes.
                if (i >= std::size(kLanguageScriptKeys) && i < optionalEnd) {
                    Warning(path, AssignmentLine(path, names[i]),
                            text::Utf8ToWide(names[i]) +
                                L": missing (it must be a text; without it the wizard shows its own)");
                    continue;
                }
                const bool languageName = i >= optionalEnd;
                Error(path, AssignmentLine(path, names[i]),
                      text::Utf8ToWide(names[i]) +
                          (languageName
                               ? L": the name of language \"" + text::Utf8ToWide(names[i]) + L"\" is missing"
                               : std::wstring(L": missing (it must be a text)")));
            }
        }
    }

    // The writer must define setconfigsvalue and store a value so that the configuration still reads
    // back: tried on a copy, never on the product's own file.
    void CheckWriter() {
        // A missing writer is an error, and the round trip below cannot run without it.
        const std::wstring writer = product_ + L"scripts\\setconfigvalue.lua";
        if (!IsFile(writer)) {
            Error(writer, 0, L"the configuration writer script is missing");
            return;
        }
        if (!HasValue("Current_Language"))
            return; // nothing to round-trip; the configuration errors say why
        // GetTempFileNameW creates a new empty file with the "pck" prefix in the temporary folder.
        // CopyFileW then overwrites it with configs.lua, so the writer only ever changes this
        // copy.
        wchar_t tempFolder[MAX_PATH + 1] = {};
        wchar_t copy[MAX_PATH + 1] = {};
        if (!GetTempPathW(MAX_PATH, tempFolder) || !GetTempFileNameW(tempFolder, L"pck", 0, copy) ||
            !CopyFileW(configScript_.c_str(), copy, FALSE)) {
            Error(writer, 0, L"no temporary copy of the configuration could be made to try the writer");
            return;
        }
        // The probe holds a non-ASCII character as UTF-8 bytes and double quotes. The writer must
        // keep those bytes and write the quotes so the value still parses and reads back equal.
        const std::string probe = "round-trip \xC3\xA9 \"check\"";
        std::string error;
        // When the writer fails, its own error is reported at the line its ":<line>:" place names.
        if (!CheckConfigWriter(writer, copy, "Current_Language", probe, error)) {
            Error(writer, LineOfMessage(error), text::Utf8ToWide(WithoutPlace(error)));
        } else {
            // The copy is read back with the same keys and limit as configs.lua. Current_Language
            // must now equal the probe, and every other key that had a value before must read back
            // byte for byte the same; keys that had none are not compared. The loop stops at the
            // first mismatch.
            std::vector<std::string> names(std::begin(kConfigKeys), std::end(kConfigKeys));
            std::vector<int> statuses;
            std::vector<std::string> raw;
            std::string readError;
            ReadGlobalStrings(paths::AnsiPath(copy).c_str(), names, kMaxValueBytes, statuses, raw, readError);
            bool kept = readError.empty();
            for (size_t i = 0; kept && i < names.size(); ++i) {
                if (names[i] == "Current_Language")
                    kept = statuses[i] == kLuaReadOk && raw[i] == probe;
                else if (values_.count(names[i]))
                    kept = statuses[i] == kLuaReadOk && raw[i] == values_[names[i]];
            }
            if (!kept)
                Error(writer, AssignmentLine(writer, "setconfigsvalue"),
                      L"setconfigsvalue did not store Current_Language so that the configuration reads it "
                      L"back with every other value unchanged");
        }
        // Reached on both branches, so the copy is removed whether the writer passed or not.
        DeleteFileW(copy);
    }

    // Ends in a backslash once the constructor has run, unless it was given empty.
    std::wstring product_;
    // Payload folders as given on the command line, with any "=NAME" part dropped.
    std::vector<std::wstring> roots_;
    // Only the roots given as FOLDER=NAME, as (folder, name) pairs.
    std::vector<std::pair<std::wstring, std::wstring>> rootNames_;
    std::wstring configScript_;
    // Key to raw UTF-8 value, filled by CheckConfiguration only for keys that read as text.
    std::map<std::string, std::string> values_;
    Report report_;
};

} // namespace

// The first argument is the product folder and each further one a payload root. Returns 2 for a
// missing product folder, otherwise Finish's 0 or 1.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: productcheck PRODUCT_DIR [PAYLOAD_ROOT[=SHOWN_AS]...]\n");
        return 2;
    }
    std::vector<std::wstring> roots;
    for (int i = 2; i < argc; ++i)
        roots.push_back(argv[i]);
    Checker checker(argv[1], roots);
    checker.Run();
    return checker.Finish();
}
