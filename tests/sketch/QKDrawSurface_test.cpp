#include "sketch/QKDrawSurface.h"
#include <gtest/gtest.h>
