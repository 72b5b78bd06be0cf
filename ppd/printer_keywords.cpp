// Printer-description keywords: device flags, protocols, fonts, resolutions, memory.
#include "ppd/handlers.h"

// Placeholders until the handlers are written; each accepts and ignores its entry.
PSUI_HANDLER(NullProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ColorDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ColorMatchDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(HalfToneDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(StapleDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(JogDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MediaDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(TraySwitchDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(MiserDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(PSPolicyDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(NupDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(OutputBinDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(BookletDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(VormelDocDeviceProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ProtocolsProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(NickNameProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(LanguageLevelProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(LanguageEncodingProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(LanguageVersionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(TTRasterizerProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ExitServerProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(PasswordProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(JobTimeoutProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(WaitTimeoutProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(PrintPsErrorProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(LsOrientationProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(FontProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ResolutionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(SetResolutionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ScreenAngleProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ScreenFreqProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ResScreenAngleProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(ResScreenFreqProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(FreeVmProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(InstalledMemProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
PSUI_HANDLER(VmOptionProc) { (void)ppd; (void)pParser; return PPDERR_NONE; }
