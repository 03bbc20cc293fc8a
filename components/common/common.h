// What the components share below all three of them: libsvn's start-up and pools, checked input
// (paths, URLs, revisions), and Subversion's errors as HRESULTs and texts.
//
// May use: platform
#pragma once
