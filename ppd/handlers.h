// Keyword handlers named by the keyword table. Each interprets one entry the
// dispatcher has already shape-checked and returns an entry code.
#pragma once

#include "ppd/parser.h"

#define PSUI_HANDLER(name) DWORD name(PPDOBJ* ppd, PARSEROBJ* pParser)

// Printer-description keywords (printer_keywords.cpp)
PSUI_HANDLER(NullProc);
PSUI_HANDLER(ColorDeviceProc);
PSUI_HANDLER(ColorMatchDeviceProc);
PSUI_HANDLER(HalfToneDeviceProc);
PSUI_HANDLER(StapleDeviceProc);
PSUI_HANDLER(JogDeviceProc);
PSUI_HANDLER(MediaDeviceProc);
PSUI_HANDLER(TraySwitchDeviceProc);
PSUI_HANDLER(MiserDeviceProc);
PSUI_HANDLER(PSPolicyDeviceProc);
PSUI_HANDLER(NupDeviceProc);
PSUI_HANDLER(OutputBinDeviceProc);
PSUI_HANDLER(BookletDeviceProc);
PSUI_HANDLER(VormelDocDeviceProc);
PSUI_HANDLER(ProtocolsProc);
PSUI_HANDLER(NickNameProc);
PSUI_HANDLER(LanguageLevelProc);
PSUI_HANDLER(LanguageEncodingProc);
PSUI_HANDLER(LanguageVersionProc);
PSUI_HANDLER(TTRasterizerProc);
PSUI_HANDLER(ExitServerProc);
PSUI_HANDLER(PasswordProc);
PSUI_HANDLER(JobTimeoutProc);
PSUI_HANDLER(WaitTimeoutProc);
PSUI_HANDLER(PrintPsErrorProc);
PSUI_HANDLER(LsOrientationProc);
PSUI_HANDLER(FontProc);
PSUI_HANDLER(ResolutionProc);
PSUI_HANDLER(SetResolutionProc);
PSUI_HANDLER(ScreenAngleProc);
PSUI_HANDLER(ScreenFreqProc);
PSUI_HANDLER(ResScreenAngleProc);
PSUI_HANDLER(ResScreenFreqProc);
PSUI_HANDLER(FreeVmProc);
PSUI_HANDLER(InstalledMemProc);
PSUI_HANDLER(VmOptionProc);

// UI features, groups and constraints (ui_keywords.cpp)
PSUI_HANDLER(CommonUiDefaultProc);
// Shared by the Collate, Duplex and ManualFeed rows, so it can't assume one fixed keyword.
PSUI_HANDLER(CommonUiOptionProc);
PSUI_HANDLER(OpenGroupProc);
PSUI_HANDLER(CloseGroupProc);
// Also reached for JCLOpenUI, whose alias resolves to the OpenUI row.
PSUI_HANDLER(OpenUiProc);
// Also reached for JCLCloseUI, through the alias of the CloseUI row.
PSUI_HANDLER(CloseUiProc);
PSUI_HANDLER(OrderDepProc);
PSUI_HANDLER(UiConstraintsProc);
PSUI_HANDLER(ExtensionsProc);

// Paper and media keywords (paper_keywords.cpp)
PSUI_HANDLER(CustomPageSizeProc);
PSUI_HANDLER(ParamCustomPageProc);
PSUI_HANDLER(MaxMediaWidthProc);
PSUI_HANDLER(MaxMediaHeightProc);
PSUI_HANDLER(HwMarginsProc);
PSUI_HANDLER(PageSizeProc);
PSUI_HANDLER(PageRegionProc);
PSUI_HANDLER(ImageableAreaProc);
PSUI_HANDLER(PaperDimensionProc);
PSUI_HANDLER(InputSlotProc);
PSUI_HANDLER(OutputBinProc);
PSUI_HANDLER(MonitorProc);
PSUI_HANDLER(AdvStapleProc);
PSUI_HANDLER(JogProc);
PSUI_HANDLER(MediaProc);
PSUI_HANDLER(TraySwitchProc);
PSUI_HANDLER(MiserProc);
// Serves HalftoneType300; the 600 and 1200 keywords have handlers of their own.
PSUI_HANDLER(HalftoneProc);
PSUI_HANDLER(Halftone600Proc);
PSUI_HANDLER(Halftone1200Proc);
// Serves ColorRenderDict300, in the same pattern as the halftone handlers.
PSUI_HANDLER(ColorRenderDictProc);
PSUI_HANDLER(ColorRenderDict600Proc);
PSUI_HANDLER(ColorRenderDict1200Proc);
PSUI_HANDLER(CRDRGBSourceProc);
PSUI_HANDLER(ICCColorMatchProc);
PSUI_HANDLER(ICCRGBSourceProc);
PSUI_HANDLER(ColorSimulationProc);
PSUI_HANDLER(RequiresPageRgnProc);
