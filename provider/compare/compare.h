// The compare part: what the compare, merge and history tools need of the repository and the disk
// (DiffFile, GetInfo, NormalizeUrl, ListDirectory, CollectFiles), the tools themselves, conflict
// resolution and the history and difference dialogs.
//
// May use: platform components provider/core provider/session provider/operations
#pragma once
