#include "tests/install_engine/engine_fixture.h"
