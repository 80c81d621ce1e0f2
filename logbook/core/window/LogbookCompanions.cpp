#include "logbook/core/window/LogbookCompanions.h"

namespace kw {

LogbookCompanions DefaultCompanions() {
    LogbookCompanions companions;
    return companions;
}

} // namespace kw
