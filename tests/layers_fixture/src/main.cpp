// The layer check's fixture: each folder of src/ with includes that keep to
// its layer. tests/layers_test.sh plants one forbidden include at a time.
#include "shell/main_loop.h"
