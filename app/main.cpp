// Stays minimal until the application object lands.
#include "services/base/qwDiagnostics.h"

int main()
{
    qw::DebugOutput("Brickfall: the application object is not built yet; nothing to run.\n");
    return 0;
}
