// main() of the program Roriravidev.
#include "app/ProgramMain.h"

int main(int argc, char** argv)
{
    return RunRoriravidev(argc, argv);
}
