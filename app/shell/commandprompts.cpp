/*
 * Holds the table of command prompts, keyed by command id, and the lookups that the menus,
 * toolbars and status bar use. CommandPrompt searches the table first. If the id is not there, it
 * falls back to one shared text for the ids of the Window menu's window list. CommandStatusText
 * and CommandToolTip split whatever CommandPrompt returns at its first line break: the part before
 * goes to the message pane, the part after becomes the tooltip.
 */
#include "app/shell/commandprompts.h"

#include "app/shell/commandids.h"

#include <algorithm>

// The table is built once, on the first call, and kept for the rest of the run. A prompt without a
// line break serves as both the status text and the tooltip. Entries written with a doubled
// backslash show a single backslash.
const std::vector<std::pair<int, const char*>>& CommandPromptTable()
{
    // The texts quoted in the document's and the site map's tables keep their own wording
    // (and spelling); the library's commands carry the usual ones.
    static const std::vector<std::pair<int, const char*>> table = {
        // File
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {ID_ADD_PROJECT, "Add project file to present project"},
        {ID_FILE_PAGE_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_DIRECT, "Print the active document using current options\nQuick Print"},
        {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
        {ID_FILE_MRU_FILE1, "Open this document"},
        {ID_FILE_MRU_FILE2, "Open this document"},
        {ID_FILE_MRU_FILE3, "Open this document"},
        {ID_FILE_MRU_FILE4, "Open this document"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        // File > Export
        {ID_EXPORT_DXF, "Export to DXF"},
        {ID_EXPORT_ASCII, "Export to ASCII"},
        {ID_EXPORT_TRACKFOLD, "Export to Trackfold"},
        // View
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
        {ID_VIEW_MARKER_LIST, "Show or hide the marker list\nMarker list"},
        {ID_SITE_MAP, "Show or hide the site map\nSite Map"},
        {ID_PROJECT_MANAGER, "Project Manager\nProject Manager"},
        // Profile
        {ID_EDIT_FILTER_LIST, "Edit the list of filters applied to the GPR profiles"},
        {ID_TOGGLE_FILTERS, "Filter enable\\disable\nFilter enable\\disable"},
        {ID_MIGRATION, "Switch the migration of the displayed traces on or off\nMigration"},
        {ID_SURFACE_MARKERS, "Show\\hide sufrace markers\nShow\\hide sufrace markers"},
        // Tools
        {ID_CHANGE_PALETTE, "Edit the colour palette of the radargrams\nChange Palette"},
        {ID_OPTIONS, "Change the program's settings\nOptions"},
        {ID_CONVERT_BL_TO_GPS, "Convert the baseline project into a GPS project\nConvert project BL to GPS"},
        // Window
        {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
        {ID_WINDOW_TILE_VERT, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
        // Help
        {ID_HELP_USER_MANUAL, "Open the user manual\nUser Manual"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        // The data view's toolbar; a marker tool's tooltip is the name of its marker type.
        {ID_MARKER_TOOL1, "Insert markers of type 1\nMarker 1"},
        {ID_MARKER_TOOL2, "Insert markers of type 2\nMarker 2"},
        {ID_MARKER_TOOL3, "Insert markers of type 3\nMarker 3"},
        {ID_MARKER_TOOL4, "Insert markers of type 4\nMarker 4"},
        {ID_MARKER_TOOL5, "Insert markers of type 5\nMarker 5"},
        {ID_MARKER_TOOL6, "Insert markers of type 6\nMarker 6"},
        {ID_MARKER_TOOL7, "Insert markers of type 7\nMarker 7"},
        {ID_INSERT_HYPERBOLA, "Insert hyperbola\nInsert hyperbola"},
        {ID_CHANGE_CHANNEL, "Show the other channel of the profiles\nChange channel"},
        {ID_CONTRAST_SLIDER, "Change the contrast of the radargrams\nContrast"},
        // The site map's toolbar and keys.
        {ID_MAP_MOVE_RIGHT, "Move right\nRight"},
        {ID_MAP_MOVE_UP, "Move up\nUpward"},
        {ID_MAP_MOVE_DOWN, "Move down\nDownward"},
        {ID_MAP_ZOOM_IN, "Zoom in\nZoom in"},
        {ID_MAP_ZOOM_OUT, "Zoom out\nZoom out"},
        {ID_MAP_MOVE_LEFT, "Move left\nLeft"},
        {ID_MAP_DEFAULT_VIEW, "Default view\nDefault"},
        {ID_MAP_ZOOM_FIELD, "Zoom of the site map\nZoom"},
        {ID_MAP_SHOW_SCALES, "Show/hide scales\nShow/hide scales"},
        {ID_MAP_FIT_HORIZONTAL, "Horizontal fit\nHorizontal fit"},
        {ID_MAP_FIT_VERTICAL, "Vertical fit\nVertical fit"},
        {ID_MAP_SHOW_GRID, "Show/hide grid\nShow/hide grid"},
        {ID_MAP_COORD_MODE, "UTM coord/Lat:Long\nUTM coord/Lat:Long"},
    };
    // Returned by reference, so callers see the same vector every time, and no copy is made per
    // lookup.
    return table;
}

QString CommandPrompt(int id)
{
    const auto& table = CommandPromptTable();
    // A linear search in table order. If an id appeared twice, the first entry would win.
    const auto it = std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.first == id; });
    if (it != table.end())
        return QString::fromUtf8(it->second);
    // The Window menu's list of windows: one prompt for every entry.
    if (id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFF)
        return QStringLiteral("Activate this window");
    // An unknown id gives an empty string. Both splitters below pass it on as empty.
    return QString();
}

QString CommandStatusText(int id)
{
    const QString prompt = CommandPrompt(id);
    // With no line break, indexOf gives -1, and left(-1) returns the whole string: "Export to DXF"
    // stays whole. "Save the active document\nSave" gives "Save the active document".
    return prompt.left(prompt.indexOf(QLatin1Char('\n')));
}

QString CommandToolTip(int id)
{
    const QString prompt = CommandPrompt(id);
    // With no line break, indexOf's -1 plus one makes mid(0), which is the whole prompt. Otherwise
    // the result is everything after the first break: "Zoom in\nZoom in" gives "Zoom in".
    return prompt.mid(prompt.indexOf(QLatin1Char('\n')) + 1);
}
