#include "model/CorvantaLib.h"

void LoadEnvOptions()
{
}

void SaveEnvOptions()
{
}
