// Bracket of one parse for the list append cache (see lists.cpp): appends
// during a parse find the tail of long lists without walking them.
#pragma once

void LISTOBJ_BeginParse();
void LISTOBJ_EndParse();
