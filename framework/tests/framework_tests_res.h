#pragma once
// Templates of the framework tests.
#define IDD_TEST_DIALOG 100
#define IDD_PAGE_ONE 101
#define IDD_PAGE_TWO 102
#define IDD_LIST 103
#define IDD_MISSING 199

// IDD_TEST_DIALOG
#define IDC_TEST_EDIT 1001
#define IDC_TEST_BUTTON 1002
// IDD_PAGE_ONE, IDD_PAGE_TWO
#define IDC_PAGE_EDIT 1011
// IDD_LIST
#define IDC_LIST_ITEMS 1021
