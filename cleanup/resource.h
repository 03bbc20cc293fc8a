// Resource ids of Brask.
#pragma once

// The wizard sheet has no resource of its own; drivers know it by this id.
#define IDD_BRASK_WIZARD 102
#define IDD_FIRST_PAGE 103
#define IDD_SECOND_PAGE 104
#define IDR_MAINFRAME 128

#define IDC_FOLDER 1000
#define IDC_BROWSE 1002
#define IDC_OPERATION 1003
#define IDC_LOG 1004

namespace brask {
// Registers the pages' templates (again: a later registration replaces the earlier).
void RegisterTemplates();
} // namespace brask
