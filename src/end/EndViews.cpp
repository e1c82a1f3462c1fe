/*
 * Passes the registration of the end screens on to the ceremony's own function.
 */
#include "end/EndViews.h"

void RegisterCeremonyViews();

void RegisterEndViews() { RegisterCeremonyViews(); }
