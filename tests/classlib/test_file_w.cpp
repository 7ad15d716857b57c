// The file cases again in the UTF-16 build: names and lines cross to and from the ANSI
// code page there.
#include "classlib/test_file.cpp"
