// The process-wide registry of the neighbouring subsystems' services.
#include "session/seams/VxNeighbourServices.h"

TNeighbourServices& NeighbourServices()
{
    static TNeighbourServices services;
    return services;
}
