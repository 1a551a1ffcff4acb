#include "install/engine/install_engine.h"

InstallEngine::InstallEngine() = default;
InstallEngine::~InstallEngine() = default;
