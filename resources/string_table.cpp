// The module's string table. Add a text by adding a row; numbers must be unique
// (a test checks), the order of rows does not matter.
#include "resources/string_table.h"

const STRINGRESOURCE moduleStringTable[] = {
    // TrueType faces of the default font substitution table, in its order.
    {52, u"Arial"},
    {53, u"Arial Bold"},
    {54, u"Arial Bold Italic"},
    {55, u"Arial Italic"},
    {56, u"Arial Narrow"},
    {57, u"Arial Narrow Bold"},
    {58, u"Arial Narrow Bold Italic"},
    {59, u"Arial Narrow Italic"},
    {60, u"Book Antiqua"},
    {61, u"Book Antiqua Bold"},
    {62, u"Book Antiqua Bold Italic"},
    {63, u"Book Antiqua Italic"},
    {64, u"Bookman Old Style"},
    {65, u"Bookman Old Style Bold"},
    {66, u"Bookman Old Style Bold Italic"},
    {67, u"Bookman Old Style Italic"},
    {68, u"Century Gothic"},
    {69, u"Century Gothic Bold"},
    {70, u"Century Gothic Bold Italic"},
    {71, u"Century Gothic Italic"},
    {72, u"Century Schoolbook"},
    {73, u"Century Schoolbook Bold"},
    {74, u"Century Schoolbook Bold Italic"},
    {75, u"Century Schoolbook Italic"},
    {76, u"Courier New"},
    {77, u"Courier New Bold"},
    {78, u"Courier New Bold Italic"},
    {79, u"Courier New Italic"},
    {80, u"Monotype Corsiva"},
    {81, u"Monotype Sorts"},
    {82, u"Times New Roman"},
    {83, u"Times New Roman Bold"},
    {84, u"Times New Roman Bold Italic"},
    {85, u"Times New Roman Italic"},
    {86, u"Symbol"},

    // The first entry of every paper-source list.
    {100, u"Automatically Select"},

    // Reasons the job check gives the spooler for refusing a job.
    {300, u"Invalid driver extra size."},
    {301, u"Invalid duplex value."},
    {302, u"Invalid color value."},
    {303, u"Invalid resolution."},
    {304, u"Invalid number of copies."},
    {305, u"Invalid scale factor."},
    {306, u"Invalid orientation."},
    {307, u"Invalid DEVMODE structure."},
    {308, u"Paper size not supported on the device"},
    {309, u"Paper not loaded in the device"},
    {310, u"Trying to print color on b/w printer."},
    {311, u"Paper not in the requested tray"},
    {312, u"Paper not in the <Manual Feed> tray"},
    {313, u"Conflicting printer feature selection"},
    {314, u"Couldn't load printer description file"},
    {315, u"Memory allocation failed"},
    {316, u"%s not loaded in tray %s"},
    {317, u"Invalid custom paper size"},
};

const DWORD cModuleStringTable = sizeof(moduleStringTable) / sizeof(moduleStringTable[0]);
