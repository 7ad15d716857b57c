// Stand-in for the questionnaire conversion until it is built: nothing is converted.
#include "librvd/librvd.h"

extern "C" int ConvertRvdEnqueteTag(NoteData*, const char*, int) { return 0; }
