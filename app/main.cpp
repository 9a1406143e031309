// main() of the program Roriravidev.
#include "shell/start/ProgramMain.h"

int main(int argc, char** argv)
{
    return RunRoriravidev(argc, argv);
}
