// The thirteen exported functions of the library.
#include <windows.h>
