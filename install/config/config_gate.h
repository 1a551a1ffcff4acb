// The configuration gate: before the wizard opens, in every run mode, the configuration script must
// load and the values that decide where anything is written must be present and sane. A product
// checker run before shipping calls the same function, so it knows nothing of windows or messages.
#pragma once

#include <string>
#include <vector>

struct ConfigProblem {
    std::wstring file;    // the script, full path
    int line = 0;         // line of the script the interpreter named, 0 when none
    std::wstring key;     // the configuration key concerned, empty for the script as a whole
    std::wstring message; // what is wrong, in English
};

// The keys the gate checks, in the order it reports them.
extern const wchar_t* const kGatedConfigKeys[6];

// Problems of the configuration script at `scriptPath` (wide path); empty when it passes.
std::vector<ConfigProblem> CheckConfigurationScript(const std::wstring& scriptPath);
// The same for install's own configuration (.\configs\configs.lua beside the program).
std::vector<ConfigProblem> CheckConfiguration();

// One line per problem: "<file>, line <n>: <key>: <message>" (parts left out when unknown).
std::wstring DescribeConfigProblems(const std::vector<ConfigProblem>& problems);
