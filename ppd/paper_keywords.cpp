// Paper and media keywords: page sizes, slots, bins and media features.
#include "ppd/handlers.h"

// Placeholders until the handlers are written; each accepts and ignores its entry.
PSUI_HANDLER(CustomPageSizeProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ParamCustomPageProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MaxMediaWidthProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MaxMediaHeightProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(HwMarginsProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(PageSizeProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(PageRegionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ImageableAreaProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(PaperDimensionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(InputSlotProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(OutputBinProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MonitorProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(AdvStapleProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(JogProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MediaProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(TraySwitchProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MiserProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(HalftoneProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(Halftone600Proc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(Halftone1200Proc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ColorRenderDictProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ColorRenderDict600Proc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ColorRenderDict1200Proc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(CRDRGBSourceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ICCColorMatchProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ICCRGBSourceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ColorSimulationProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(RequiresPageRgnProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
