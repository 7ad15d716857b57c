#include "teacher/app/log.h"
