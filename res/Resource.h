// Resource and control IDs of the program, shared by the portable dialog logic, the Qt host and
// the Windows resource script. Plain #defines, so that the resource compiler reads this file too;
// IDOK and IDCANCEL are spelled exactly as the Windows headers spell them, which makes a second
// definition after (or before) those headers an identical, harmless one.
#pragma once

#define IDD_PATHMEND_DIALOG 102
#define IDR_MAINFRAME 128

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#define IDC_STATIC (-1)

#define IDC_SHORTCUT_LIST 1000
#define IDC_FOLDER_EDIT 1001
#define IDC_TREE_BUTTON 1002
#define IDC_LIST_BUTTON 1003
#define IDC_SUBFOLDERS_CHECK 1004
#define IDC_BEFORE_EDIT 1005
#define IDC_AFTER_EDIT 1006
#define IDC_EXPLORER_BUTTON 1007
#define IDC_COUNT_LABEL 1008
#define IDC_UPDATE_ON_LIST_CHECK 1009

// The edit of the error report's detail window.
#define IDC_ERROR_DETAIL_EDIT 4225
