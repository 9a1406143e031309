// main() of the program Roriravidev.
#include "platform/os/StandardOutput.h"
#include "shell/start/ProgramMain.h"

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    return RunRoriravidev(argc, argv);
}
