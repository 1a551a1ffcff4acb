/*
 * Child process that reports IsAdministrator through its exit code: 1 when it holds, 0 otherwise.
 */
#include "install/app/install_app.h"

int wmain() {
    return IsAdministrator() ? 1 : 0;
}
