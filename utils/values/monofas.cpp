#include "utils/values/monofas.h"

// The value types are header-only; instantiating them here checks every member once.
template class fasor<1>;
template class fasor<2>;
template class fasor<3>;
template class fasor<4>;
