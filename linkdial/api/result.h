// Translation of core result codes into export result codes: a fixed table, unknown codes become 1.
#pragma once

int TranslateCoreResult(int coreResult);
