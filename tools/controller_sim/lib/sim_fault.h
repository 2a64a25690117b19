// The simulated controller's fault modes: whole ways of misbehaving, by name,
// for failure tests and for trying the viewer by hand (zcontroller-sim --fault).
#pragma once

class CControllerSim;

struct SIM_FAULT
{
    const char* pszName;
    const char* pszWhat;  // one line for --help
    void (*pfnApply)(CControllerSim& sim);
};

// The table, ending with a null name.
const SIM_FAULT* SimFaults();
// The entry of that name; null if there is none.
const SIM_FAULT* SimFindFault(const char* pszName);
