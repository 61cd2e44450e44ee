// The menus as one table, and what the main loop derives from it.
#include "shell/menu_table.h"

#include "common/records.h"
#include "geos/chgicon.h"
#include "geos/chgpath.h"
#include "geos/dirname.h"
#include "geos/filelist.h"
#include "geos/folders.h"
#include "geos/hasdirnm.h"
#include "settings/colors.h"
#include "settings/menutext.h"
#include "settings/optcmds.h"
#include "settings/settings.h"
#include "tokens/geospath.h"
#include "tokens/iconinput.h"
#include "tokens/iconlist.h"
#include "tokens/iconlist_text.h"
#include "tokens/iconpix.h"
#include "tokens/rename.h"
#include "tokens/tdb.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace {

// ---------------------------------------------------------------------------- when enabled
bool folder_has_no_descriptor() {
    // Asked again on every pass of the command loop through set_item_enables, so a change of
    // folder shows in the menu without further work.
    return !HASDIRNM(strs.current_dir.view());
}

bool icons_listed() {
    return nums.icon_count > 0;
}

// An icon chosen from the list or typed in by hand, and files marked.
bool icon_and_files_chosen() {
    return (nums.selected_icon_index > 0 || nums.selected_icon_index == -999) &&
           nums.selected_count > 0;
}

// An icon chosen from the list (one typed in by hand is in no database).
bool icon_chosen_from_the_list() {
    return nums.selected_icon_index > 0;
}

// Enables the save item. change_colors sets the flag, and start_language clears it once the
// start-up options are in place.
bool settings_changed() {
    return opt.settings_changed;
}

// ---------------------------------------------------------------------------- the commands
// No token database: the Setup menu opens at "GeoWorks Path" instead.
void open_at_geoworks_path(MenuCall& call);

void change_path(MenuCall&) {
    PD_CLOSE();
    CHGPATH();
}

// Passes on the caller's save buffer and the highlight position, which are valid only for this
// call.
void change_drive(MenuCall& call) {
    CHGDRIVE(call.textbox_save, call.highlight_row, call.pulldown_column);
}

void select_files(MenuCall&) {
    // The entry limit is taken when a new list is to be built, and kept while it stands.
    static int16 limit = file_list_limit;
    // The pull-down goes first. A nonzero status from FOLDWALK skips the selection, leaving limit
    // as it was.
    PD_CLOSE();
    int16 status = 0;
    FOLDWALK(1024, status);
    if (status == 0) {
        // In file mode the limit is file_list_limit, otherwise the number of folders. While a list
        // stands, a change of mode does not alter the limit.
        if (!opt.file_list_built) limit = opt.file_mode ? file_list_limit : nums.folder_count;
        SELFILES(limit);
    }
}

void create_descriptor(MenuCall& call) {
    int16 status = 0;
    MKDIRHERE(status);
    if (status == 0) {
        // Must come before chosen_item is set to 1: afterwards it would switch off item 1, which
        // has no enable function and so would not be switched on again by set_item_enables.
        ui.item_enabled[call.chosen_menu][call.chosen_item] = false;
        PD_CLOSE();
        // The item just run is about to be disabled, so the menu reopens at its first item. On
        // failure the menu and the choice stay as they are.
        call.chosen_item = 1;
        call.reopen_pulldown = true;
    }
}

void select_icon(MenuCall& call) {
    PD_CLOSE();
    SEL_ICON();
    call.reopen_pulldown = true;
}

void change_icon(MenuCall& call) {
    CHGICON();
    call.reopen_pulldown = true;
}

void read_token_database(MenuCall& call) {
    int16 result = 0;
    TDB_OPS(result);
    call.reopen_pulldown = true;
    // Result 1 means there is no token database. The reopen flag is already set, so only the place
    // the menu opens at changes here.
    if (result == 1) open_at_geoworks_path(call);
}

void token_database_options(MenuCall& call) {
    TDB_OPTS(call.highlight_row);
    call.reopen_pulldown = true;
}

void manual_icon(MenuCall& call) {
    MAN_ICON();
    call.reopen_pulldown = true;
}

void rename_icon(MenuCall& call) {
    int16 result = 0;
    TDB_RENAME(result);
    // Unlike read_token_database, this asks for a reopened pull-down only when the database is
    // absent.
    if (result == 1) {
        open_at_geoworks_path(call);
        call.reopen_pulldown = true;
    }
}

void switch_language(MenuCall& call) {
    // The words are swapped before the bar is redrawn, so DRW_MBAR draws the new language.
    // LANGSWAP gets menu_word as its source of texts.
    LANGSWAP(menu_word);
    PD_CLOSE();
    DRW_MBAR();
    call.reopen_pulldown = true;
}

// Besides being the command, this function's address identifies its row: place_of(geoworks_path)
// finds menu 4, item 2. Replacing it in the table with a lambda would make that lookup give 0/0.
void geoworks_path(MenuCall& call) {
    int16 result = 0;
    GEOS_PTH(result);
    if (result == 1) call.reopen_pulldown = true;
}

void picture_parameters(MenuCall& call) {
    int16 result = 0;
    PIX_PARM(result);
    if (result == 1) call.reopen_pulldown = true;
}

void file_sorting_options(MenuCall& call) {
    // The Files menu calls the same dialog with 1 and does not ask for a reopened pull-down.
    SORTOPTS(2);
    call.reopen_pulldown = true;
}

void change_colors(MenuCall& call) {
    PD_CLOSE();
    int16 result = 0;
    COLORDLG(result);
    call.reopen_pulldown = true;
    // Makes "Save these parameters as Default" available on the next pass of the loop.
    if (result != 0) opt.settings_changed = true;
}

void save_settings(MenuCall& call) {
    int16 status = 0;
    INI_SAVE(status);
    // As in create_descriptor, success moves to item 1, since the save item is enabled only while
    // settings are unsaved. A failed save leaves the choice where it was.
    if (status == 0) {
        PD_CLOSE();
        call.chosen_item = 1;
        call.reopen_pulldown = true;
    }
}

// ---------------------------------------------------------------------------- the table
struct MenuTitle {
    // Matched by number in menu_word, so the order of the titles does not matter there.
    int16 menu_number;
    std::string_view english, german;
};

constexpr MenuTitle titles[] = {
    {1, "Path/Drive", "Pfad/Laufwerk"},
    {2, "Folders/Files", "Dateien"},
    {3, "Icons", "Icons"},
    {4, "Setup", "Voreinstellung"},
};

// Code page 437: 0x84 a-umlaut, 0x8E A-umlaut. "GLYPHER" in "Exit GLYPHER" is the program's
// name.
const MenuCommand commands[] = {
    {1, 1, "Change Path", "Pfad \x8Endern", 1, nullptr, change_path},
    {1, 2, "Change Drive", "Laufwerk \x8Endern", 1, nullptr, change_drive},
    {1, 3, "Exit GLYPHER", "Exit GLYPHER", 1, nullptr, nullptr},

    {2, 1, "Select Folders/Files", "Dateien Selektieren", 1, nullptr, select_files},
    {2, 2, "Select Options", "Selektier-Optionen", 1, nullptr, [](MenuCall&) { SELOPTS(); }},
    {2, 3, "Sort Options", "Sortier-Optionen", 1, nullptr, [](MenuCall&) { SORTOPTS(1); }},
    {2, 4, "Folder/File Type Options", "Datei-Typ-Optionen", 1, nullptr,
     [](MenuCall&) { TYPEOPTS(); }},
    {2, 5, "Create @DIRNAME.000", "@DIRNAME.000 anlegen", 1, folder_has_no_descriptor,
     create_descriptor},

    {3, 1, "Select an Icon", "Icon Ausw\x84hlen", 1, icons_listed, select_icon},
    {3, 2, "Change Icon in File(s)", "Icon in Datei(en) \x84ndern", 1, icon_and_files_chosen,
     change_icon},
    {3, 3, "Read Token Database", "Token Database einlesen", 1, nullptr, read_token_database},
    {3, 4, "TokenDatabase/Icon Options", "TokenDatabase/Icon-Optionen", 1, nullptr,
     token_database_options},
    {3, 5, "Manual Icon Input", "Icon per Hand eingeben", 1, nullptr, manual_icon},
    {3, 6, "Rename Icon in Token Database", "Icon in TokenDatabase umbenennen", 1,
     icon_chosen_from_the_list, rename_icon},
    {3, 7, "Dump Icon List to ICONLIST.TXT", "ICONLIST.TXT anlegen", 1, icons_listed,
     [](MenuCall&) { DUMP_ICL(); }},
    {3, 8, "Create IconPictures", "IconBilder erzeugen", 1, icons_listed,
     [](MenuCall&) { ICON_PIX(); }},

    {4, 1, "Deutsch benutzen", "Use English", 1, nullptr, switch_language},
    {4, 2, "GeoWorks Path", "GeoWorks-Pfad", 1, nullptr, geoworks_path},
    {4, 3, "Picture Parameters", "Bilder Parameter", 1, nullptr, picture_parameters},
    {4, 4, "TokenDatabase/Icon Options", "TokenDatabase/Icon-Optionen", 1, nullptr,
     token_database_options},
    {4, 5, "File Sorting Options", "Datei Sortier-Optionen", 1, nullptr, file_sorting_options},
    {4, 6, "Change Glypher's Colors", "\x8Endere Glypher's Farben", 1, nullptr, change_colors},
    {4, 7, "Save these parameters as Default", "Parameter Speichern", 1, settings_changed,
     save_settings},
};

// Gives the first row that runs the function, so it identifies a place only for a function used
// once. token_database_options stands in two rows, 3/4 and 4/4, and would be found at 3/4.
const MenuCommand* find_by_run(void (*run)(MenuCall&)) {
    for (const MenuCommand& c : commands)
        if (c.run == run) return &c;
    return nullptr;
}

// Looking the place up keeps callers right when rows are renumbered; 0/0 means that no row runs
// the function.
MenuPlace place_of(void (*run)(MenuCall&)) {
    const MenuCommand* c = find_by_run(run);
    return c ? MenuPlace{c->menu_number, c->item} : MenuPlace{0, 0};
}

// Declared ahead of the commands because they call it, while it needs the table that names them.
// It does not set reopen_pulldown; that is left to the caller.
void open_at_geoworks_path(MenuCall& call) {
    const MenuPlace path = place_of(geoworks_path);
    PD_CLOSE();
    // TITLE_OFF runs while current_menu still holds the old menu, TITLE_ON once the new one is
    // set; keep the assignments between them.
    TITLE_OFF();
    menu.current_menu = static_cast<int8_t>(path.menu_number);
    scr.current_item[path.menu_number] = path.item;
    TITLE_ON();
    // These are references to the loop's own choice, which command_loop passes to the next MAINMNU
    // call unless a title was clicked.
    call.chosen_menu = path.menu_number;
    call.chosen_item = path.item;
}

std::string_view in_language(int language, std::string_view english, std::string_view german) {
    return language == lang_english  ? english
           : language == lang_german ? german
                                     : std::string_view("");
}

} // namespace

std::span<const MenuCommand> menu_commands() {
    return commands;
}

// A null result differs from a row whose run is null: the loop ignores the first and ends the
// program on the second.
const MenuCommand* find_menu_command(int menu_number, int item) {
    for (const MenuCommand& c : commands)
        if (c.menu_number == menu_number && c.item == item) return &c;
    return nullptr;
}

// The views point at string literals and stay valid for the whole run. For example, (1, 4, 2)
// gives "GeoWorks Path" and (2, 2, 0) gives "Dateien". Item 4/1 names the language to change to,
// so its English text is "Deutsch benutzen".
std::string_view menu_word(int language, int menu_number, int entry) {
    if (entry == 0) {
        for (const MenuTitle& t : titles)
            if (t.menu_number == menu_number) return in_language(language, t.english, t.german);
        return "";
    }
    const MenuCommand* c = find_menu_command(menu_number, entry);
    return c ? in_language(language, c->english, c->german) : std::string_view("");
}

// Start-up makes this item current for the duration of its own TDB_OPS call, then restores the
// previous one.
MenuPlace read_token_database_place() {
    return place_of(read_token_database);
}

MenuPlace geoworks_path_place() {
    return place_of(geoworks_path);
}

int16 menu_help_page(int menu_number, int item) {
    const MenuCommand* c = find_menu_command(menu_number, item);
    return c ? c->help_page : 1;
}

// Called at the top of every command loop pass, before a pull-down is reopened, so the menu
// reflects what the last command changed. dispatch checks the same flags. The bounds test keeps a
// row with too large a number from writing outside item_enabled.
void set_item_enables() {
    for (const MenuCommand& c : commands)
        if (c.enabled && c.menu_number <= max_menus && c.item <= max_items)
            ui.item_enabled[c.menu_number][c.item] = c.enabled();
}
