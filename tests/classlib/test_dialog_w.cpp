// The dialog tests again, in the UTF-16 build.
#include "test_dialog.cpp"
