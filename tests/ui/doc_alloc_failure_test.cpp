// Building the document sheet when the instance heap runs out at each point
// in turn: the build fails cleanly (no sheet, nothing touched through a null
// allocation) until there is room for everything, and then the sheet is whole.
#include <gtest/gtest.h>

#include "platform/memory/heap.h"
#include "tests/ui/doc_sheet_fixture.h"

namespace psui::test::ui::document {
namespace {

TEST(DocumentAllocFailure, EveryFailedBlockFailsTheBuild) {
    ScratchPrinter printer(DemoPpd());
    WORD whole = 0;
    {
        psui::ui::UiDataPtr ui(FillUiData(printer.handle(), nullptr));
        ASSERT_NE(ui, nullptr);
        COMPROPSHEETUI* sheet =
            PrepareDataForCommonUi(ui.get(), CPSUI_PDLGPAGE_DOCPROP, PackDocumentPropertyItems);
        ASSERT_NE(sheet, nullptr);
        whole = sheet->cOptItem;
    }
    bool built = false;
    for (long n = 0; n < 64 && !built; ++n) {
        SCOPED_TRACE(n);
        psui::ui::UiDataPtr ui(FillUiData(printer.handle(), nullptr));
        ASSERT_NE(ui, nullptr);
        psui::platform::heap::SetFailAfter(n);
        COMPROPSHEETUI* sheet =
            PrepareDataForCommonUi(ui.get(), CPSUI_PDLGPAGE_DOCPROP, PackDocumentPropertyItems);
        psui::platform::heap::SetFailAfter(-1);
        if (sheet != nullptr) {
            built = true;
            EXPECT_EQ(sheet->cOptItem, whole);
        }
    }
    EXPECT_TRUE(built);
}

}  // namespace
}  // namespace psui::test::ui::document
