// The process-wide registry of the neighbouring subsystems' services.
#include "shell/VxNeighbourServices.h"

TNeighbourServices& NeighbourServices()
{
    static TNeighbourServices services;
    return services;
}
