// The windows here are tested with the program's rules for every number box
// (a click selects the text, typed values held to the range), as they run
// in the program.
#include "foundation/EditConventions.h"

#include <QApplication>
#include <memory>

std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv)
{
    auto application = std::make_unique<QApplication>(argc, argv);
    InstallEditConventions(*application);
    return application;
}
