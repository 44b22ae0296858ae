// The app tests run under the program's own application object, so that an
// exception escaping a handler goes the program's way.
#include "foundation/LumoraApplication.h"

#include <memory>

std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<LumoraApplication>(argc, argv);
}
