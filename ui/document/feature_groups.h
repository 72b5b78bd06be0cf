// The *OpenGroup headings of a PPD's document features. The PPD image keeps
// no groups, so they are read from the text of the printer's PPD file.
#pragma once

#include "ui/framework/uidata.h"

// One entry per document feature (by index, cGroups of them): the heading of
// the group it is opened in, a text in the instance heap, or null outside
// any group; the features of one group share the pointer. Null when the file
// can't be read, has no such group, or memory runs out.
PWSTR* ReadFeatureGroupHeadings(UIDATA* pUiData);
