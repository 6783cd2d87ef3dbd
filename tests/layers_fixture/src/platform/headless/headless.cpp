// Fixture: the headless backend knows its own header and the shared platform.
#include "platform/backend.h"
#include "platform/headless/headless.h"
