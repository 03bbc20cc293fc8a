// Everything tests/support offers, for tests that want it all.
#pragma once

#include "tests/support/artifacts.h"
#include "tests/support/files.h"
#include "tests/support/runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/svn.h"
#include "tests/support/svnserve.h"
