#pragma once
// The layout of a pixel: bits per pixel, red, green, blue and alpha masks, alpha bits and a
// reserved word that stays 0. Images describe their pixels with it and the graphics manager
// describes its texture formats with the same record.

#include "render/manager/qwGraphicsManager.h"

using qwPixelFormat = qwFormatDescription;
