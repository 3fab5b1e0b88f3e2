/*
 * Leaves Qt's own choice of platform and fonts as it is.
 */
#include "platform/display_defaults.h"

namespace quarnel {

void setDisplayDefaults() {}

}  // namespace quarnel
