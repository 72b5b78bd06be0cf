// Bracket of one parse for the side index of long lists (see lists.cpp):
// appends and lookups during a parse don't walk long lists.
#pragma once

namespace psui::ppd {

void LISTOBJ_BeginParse();
void LISTOBJ_EndParse();

}  // namespace psui::ppd
