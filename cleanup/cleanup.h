// Brask, the working-copy cleanup wizard: a two-page wizard whose Next walks a working copy and
// deletes what Subversion reports as unversioned. It never links the provider; everything it
// knows of Subversion it asks of the Vexor client component.
//
// May use: platform components
#pragma once
