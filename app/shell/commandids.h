#pragma once

// Command ids of the menus, the toolbar and the accelerators: the ids of the Windows
// resources, by which the prompts, the command handlers and the update handlers find
// each command, and the numbers the status-bar prompts and the tests name.

// File
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PAGE_SETUP = 57606;  // "P&rint Setup..."
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
// The recent-file entries; the first one is also the placeholder "Recent File".
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_FILE_MRU_FILE2 = 57617;
inline constexpr int ID_FILE_MRU_FILE3 = 57618;
inline constexpr int ID_FILE_MRU_FILE4 = 57619;
inline constexpr int kRecentFileCount = 4;
inline constexpr int ID_ADD_PROJECT = 32790;

// Edit commands of the accelerator table; nothing in the program handles them.
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;

// Export
inline constexpr int ID_EXPORT_DXF = 32798;
inline constexpr int ID_EXPORT_ASCII = 32807;
inline constexpr int ID_EXPORT_TRACKFOLD = 32818;

// View
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_MARKER_LIST = 32776;
inline constexpr int ID_SITE_MAP = 32781;
inline constexpr int ID_PROJECT_MANAGER = 32806;

// Profile
inline constexpr int ID_EDIT_FILTER_LIST = 32803;
inline constexpr int ID_TOGGLE_FILTERS = 32797;
inline constexpr int ID_MIGRATION = 32815;
inline constexpr int ID_SURFACE_MARKERS = 32819;

// Tools
inline constexpr int ID_OPTIONS = 32773;
inline constexpr int ID_CHANGE_PALETTE = 32802;
inline constexpr int ID_CONVERT_BL_TO_GPS = 32822;

// Window
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_WINDOW_TILE_VERT = 57652;  // the menu's "&Tile"
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
// The window list of the Window menu: entry i has this id plus i.
inline constexpr int AFX_IDM_FIRST_MDICHILD = 0xFF00;

// Help
inline constexpr int ID_HELP_USER_MANUAL = 32824;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;

// Data view commands (toolbar 146 of its frame and its keys).
inline constexpr int ID_MARKER_TOOL1 = 32792;
inline constexpr int ID_MARKER_TOOL2 = 32793;
inline constexpr int ID_MARKER_TOOL3 = 32794;
inline constexpr int ID_MARKER_TOOL4 = 32795;
inline constexpr int ID_MARKER_TOOL5 = 32796;
inline constexpr int ID_MARKER_TOOL6 = 32811;
inline constexpr int ID_MARKER_TOOL7 = 32812;
inline constexpr int ID_CONTRAST_SLIDER = 32800;
inline constexpr int ID_INSERT_HYPERBOLA = 32820;
inline constexpr int ID_CHANGE_CHANNEL = 1121;
inline constexpr int ID_COMMAND32808 = 32808;  // Ctrl+G, no menu entry

// Status bar panes of the frame, in order: the message pane, profile and data width, cursor
// position, and the three lock keys.
inline constexpr int ID_SEPARATOR = 0;  // the message pane
inline constexpr int ID_INDICATOR_DATA = 130;      // profile and data width
inline constexpr int ID_INDICATOR_POSITION = 131;  // cursor position
inline constexpr int ID_INDICATOR_CAPS = 0xE701;
inline constexpr int ID_INDICATOR_NUM = 0xE702;
inline constexpr int ID_INDICATOR_SCRL = 0xE703;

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
