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

// Status bar panes of the frame.
inline constexpr int ID_INDICATOR_DATA = 130;      // profile and data width
inline constexpr int ID_INDICATOR_POSITION = 131;  // cursor position

// Site map commands (toolbar 135 of its frame and its keys).
inline constexpr int ID_MAP_MOVE_RIGHT = 32783;
inline constexpr int ID_MAP_MOVE_UP = 32784;
inline constexpr int ID_MAP_MOVE_DOWN = 32785;
inline constexpr int ID_MAP_ZOOM_IN = 32786;
inline constexpr int ID_MAP_ZOOM_OUT = 32787;
inline constexpr int ID_MAP_MOVE_LEFT = 32788;
inline constexpr int ID_MAP_DEFAULT_VIEW = 32789;
inline constexpr int ID_MAP_ZOOM_FIELD = 32799;
inline constexpr int ID_MAP_SHOW_SCALES = 32801;
inline constexpr int ID_MAP_FIT_HORIZONTAL = 32804;
inline constexpr int ID_MAP_FIT_VERTICAL = 32805;
inline constexpr int ID_MAP_SHOW_GRID = 32813;
inline constexpr int ID_MAP_COORD_MODE = 32816;
