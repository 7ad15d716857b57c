#pragma once
// The picture library: mapped files, buffers, images, PNG reading and writing.
#include "picture/dib.h"
#include "picture/filemap.h"
#include "picture/image.h"
#include "picture/membuffer.h"
#include "picture/picturetype.h"
