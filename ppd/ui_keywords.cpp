// UI features, groups, order dependencies, constraints and extensions.
#include "ppd/handlers.h"

// Placeholders until the handlers are written; each accepts and ignores its entry.
PSUI_HANDLER(CommonUiDefaultProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(CommonUiOptionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(OpenGroupProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(CloseGroupProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(OpenUiProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(CloseUiProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(OrderDepProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(UiConstraintsProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ExtensionsProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
