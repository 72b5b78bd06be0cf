// Opening the printer sheet when the instance heap runs out at each point in
// turn: the entry answers -1 and releases the instance (nothing is used
// through a null allocation) until there is room for everything, and then
// the sheet is whole.
#include <gtest/gtest.h>

#include "platform/memory/heap.h"
#include "tests/platform/font_dir_fixture.h"
#include "tests/ui/printer_sheet_fixture.h"

namespace psui::test::printersheet {
namespace {

TEST(PrinterAllocFailure, EveryFailedBlockFailsTheSheet) {
    FontDir fonts({kDejaVuSans, kLiberationSans});
    PSUI_REQUIRE_FONTS(fonts);
    psui::test::ui::document::ScopedEnv acp("PSUI_ACP", "1252");
    ScratchPrinter printer(PrinterSheetPpd());
    WORD whole = 0;
    {
        OpenedSheet sheet(printer.handle());
        ASSERT_EQ(sheet.opened(), 1);
        whole = sheet.count();
    }
    bool built = false;
    for (long n = 0; n < 1000 && !built; ++n) {
        SCOPED_TRACE(n);
        psui::platform::heap::SetFailAfter(n);
        OpenedSheet sheet(printer.handle());
        psui::platform::heap::SetFailAfter(-1);
        if (sheet.opened() == 1) {
            built = true;
            EXPECT_EQ(sheet.count(), whole);
        } else {
            EXPECT_EQ(sheet.opened(), -1);
            EXPECT_EQ(sheet.info().UserData, 0u) << "no instance left behind";
        }
    }
    EXPECT_TRUE(built);
}

}  // namespace
}  // namespace psui::test::printersheet
