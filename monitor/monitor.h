// Tillet, the read-only flag monitor: per monitored root a watcher thread that learns the states of
// the files of its working copies (the old entries files, or libsvn's records for today's working
// copies) and the modes of their folders, keeps them in a cache file, and makes a file read-only
// when its entry changes. This folder holds that machinery as a library; the program around it
// (single instance, windows, settings) builds on it.
//
// May use: platform components
#pragma once

#include "monitor/monitors.h"
