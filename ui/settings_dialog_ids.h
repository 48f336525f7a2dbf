#pragma once
// The control identifiers of the settings dialog DIALOG_1, shared by the resource script and the
// dialog's code. Plain defines, so that the resource compiler reads them too.

#define IDC_SLOT_LIST 1102
#define IDC_NEXT 1016
#define IDC_PREVIOUS 1018
#define IDC_CLEAR 1014
#define IDC_RESULT 1015
#define IDC_EXPLORER 1011
#define IDC_HELP_BUTTON 1019
#define IDC_RUN_NOW 1017
#define IDC_RESTORE 1012

// Edit fields.
#define IDC_BACKUP 1001
#define IDC_STORE 1002
#define IDC_HOUR 1003
#define IDC_MINUTE 1004
#define IDC_TITLE 1005
#define IDC_COMMENT 1006
#define IDC_WILDNAME 1007

// Schedule radios, update radios, flag boxes.
#define IDC_DAILY 1033
#define IDC_WEEKDAYS 1034
#define IDC_ONCE 1035
#define IDC_NEWER_ONLY 1031
#define IDC_OVERWRITE_ALL 1032
// The seven day boxes, Sunday to Saturday in a row: the code addresses them as IDC_SUNDAY + day.
#define IDC_SUNDAY 1042
#define IDC_MONDAY 1043
#define IDC_TUESDAY 1044
#define IDC_WEDNESDAY 1045
#define IDC_THURSDAY 1046
#define IDC_FRIDAY 1047
#define IDC_SATURDAY 1048
#define IDC_HOLD 1049
#define IDC_RUN_AT_END 1050
#define IDC_SHUTDOWN 1051
