#include "student/ui/d2dControlListBox.h"

// The two list boxes the program uses.
template class d2dControlListBox<std::wstring>;
template class d2dControlListBox<long>;
