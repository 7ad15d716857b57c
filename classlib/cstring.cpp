#include "classlib/cstring.h"
