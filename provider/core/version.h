// The provider library's product version, shown in the output banner and on the About page.
#pragma once

#define ORBEL_VERSION_MAJOR 1
#define ORBEL_VERSION_MINOR 0
#define ORBEL_VERSION_BUILD 0
#define ORBEL_VERSION_REVISION 0
// kVersionPrerelease, kVersionPrivateBuild, kVersionSpecialBuild (orbel_app.h).
#define ORBEL_VERSION_FLAGS 0
