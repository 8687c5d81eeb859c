#include "dialogs/About.h"
