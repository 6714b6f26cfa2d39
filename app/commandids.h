#pragma once

// Command ids of the menus, the toolbar and the accelerators; the numbers are the ones
// the program has always used, so logs and stored state keep their meaning.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_PAGE_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_OPTIONS = 32773;
inline constexpr int ID_VIEW_MARKER_LIST = 32776;
inline constexpr int ID_CHANGE_PALETTE = 32802;
inline constexpr int ID_HELP_USER_MANUAL = 32824;

// Data view commands (toolbar 146 of its frame).
inline constexpr int ID_MARKER_TOOL1 = 32792;
inline constexpr int ID_MARKER_TOOL2 = 32793;
inline constexpr int ID_MARKER_TOOL3 = 32794;
inline constexpr int ID_MARKER_TOOL4 = 32795;
inline constexpr int ID_MARKER_TOOL5 = 32796;
inline constexpr int ID_MARKER_TOOL6 = 32811;
inline constexpr int ID_MARKER_TOOL7 = 32812;
inline constexpr int ID_TOGGLE_FILTERS = 32797;
inline constexpr int ID_CONTRAST_SLIDER = 32800;
inline constexpr int ID_INSERT_HYPERBOLA = 32820;
inline constexpr int ID_CHANGE_CHANNEL = 1121;

// Status bar panes of the frame.
inline constexpr int ID_INDICATOR_DATA = 130;      // profile and data width
inline constexpr int ID_INDICATOR_POSITION = 131;  // cursor position
