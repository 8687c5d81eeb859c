#include "export/ImageLibrary.h"
