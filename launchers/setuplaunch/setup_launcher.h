// Starts install.exe from the launcher's own folder, with an empty command line, and waits for it.
#pragma once

// One pass: nothing is run when another setup launcher is already running. Always returns 0.
int RunSetupLauncher();
